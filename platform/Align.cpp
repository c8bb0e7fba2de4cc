/*
 * Places child controls against the edges of their parent. TAlignLayout keeps a vector of entries,
 * each a layout item with its align, and the order of that vector is the stacking order.
 * SetControlAlign adds or moves an entry and realigns at once. setGeometry does all the placing:
 * it walks the entries once per align kind and shrinks a rectangle as each edge control takes its
 * thickness. An event filter on each managed widget reruns the placement when the widget is
 * resized, shown or hidden. The align is also kept in a widget property, so GetAlign can answer
 * for a control that no TAlignLayout manages.
 */
#include "Align.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace {
const char* const kAlignProperty = "velmoraAlign";
}

TAlignLayout::TAlignLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

TAlignLayout::~TAlignLayout() {
    for (auto& e : FEntries) delete e.Item;
}

int TAlignLayout::IndexOf(const QWidget* w) const {
    for (size_t i = 0; i < FEntries.size(); ++i)
        if (FEntries[i].Item->widget() == w) return static_cast<int>(i);
    return -1;
}

// Giving a control the align it already has returns at once, so its place in the stacking order is
// kept; a new control becomes a child of the parent and is watched by the event filter.
void TAlignLayout::SetControlAlign(QWidget* w, TAlign a) {
    int i = IndexOf(w);
    if (i >= 0) {
        if (FEntries[static_cast<size_t>(i)].Align == a) return;
        Entry e = FEntries[static_cast<size_t>(i)];
        FEntries.erase(FEntries.begin() + i);
        e.Align = a;
        FEntries.push_back(e);  // a control whose align changes goes last
    } else {
        addChildWidget(w);
        FEntries.push_back(Entry{new QWidgetItem(w), a});
        w->installEventFilter(this);
    }
    w->setProperty(kAlignProperty, static_cast<int>(a));
    AlignControls();
}

TAlign TAlignLayout::ControlAlign(const QWidget* w) const {
    int i = IndexOf(w);
    return i < 0 ? alNone : FEntries[static_cast<size_t>(i)].Align;
}

std::vector<QWidget*> TAlignLayout::Controls(TAlign a) const {
    std::vector<QWidget*> out;
    for (auto& e : FEntries)
        if (e.Align == a && e.Item->widget()) out.push_back(e.Item->widget());
    return out;
}

void TAlignLayout::EnableAlign() {
    // An unmatched call at a count of 0 does nothing, and only the call that brings the count back
    // to 0 realigns.
    if (FDisableCount > 0 && --FDisableCount == 0) AlignControls();
}

void TAlignLayout::AlignControls() {
    if (QWidget* p = parentWidget()) setGeometry(p->contentsRect());
}

void TAlignLayout::addItem(QLayoutItem* item) {
    // Widgets added through the plain QLayout interface keep their own geometry.
    FEntries.push_back(Entry{item, alNone});
    if (item->widget()) item->widget()->installEventFilter(this);
}

QLayoutItem* TAlignLayout::itemAt(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return FEntries[static_cast<size_t>(index)].Item;
}

QLayoutItem* TAlignLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = FEntries[static_cast<size_t>(index)].Item;
    FEntries.erase(FEntries.begin() + index);
    if (item->widget()) item->widget()->removeEventFilter(this);
    return item;
}

int TAlignLayout::count() const { return static_cast<int>(FEntries.size()); }

QSize TAlignLayout::sizeHint() const {
    if (QWidget* p = parentWidget()) return p->size();
    return QSize(0, 0);
}

QSize TAlignLayout::minimumSize() const { return QSize(0, 0); }

void TAlignLayout::setGeometry(const QRect& r) {
    QLayout::setGeometry(r);
    // The base call above runs even when placement is skipped, so the layout's recorded rectangle
    // stays current; FAligning stops the Resize events caused by the placement below from starting
    // a nested pass.
    if (FDisableCount > 0 || FAligning) return;
    FAligning = true;
    QRect area = AdjustClientRect ? AdjustClientRect(r) : r;
    // R and B are one past the area; for a 600x400 area, a 30-high alTop bar goes to 0,0,600,30
    // and T becomes 30, a 20-high alBottom bar goes to y 380 and B becomes 380, a 100-wide alLeft
    // panel gets 0,30,100,350 and alClient gets 100,30,500,350.
    int L = area.left(), T = area.top(), R = area.left() + area.width(), B = area.top() + area.height();
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (auto& e : FEntries) {
            QWidget* w = e.Item->widget();
            if (e.Align != a || !w || !IsShownInParent(w)) continue;
            // Clamped so that once edge controls use up the area, later controls get a size of 0
            // rather than a negative one.
            int W = std::max(0, R - L), H = std::max(0, B - T);
            switch (a) {
                case alTop: {
                    int h = w->height();
                    w->setGeometry(L, T, W, h);
                    // The edge moves by the height the control actually got, which can differ from
                    // h when its minimum or maximum size clamps the request.
                    T += w->height();
                    break;
                }
                case alBottom: {
                    int h = w->height();
                    w->setGeometry(L, B - h, W, h);
                    B -= w->height();
                    break;
                }
                case alLeft: {
                    int wd = w->width();
                    w->setGeometry(L, T, wd, H);
                    L += w->width();
                    break;
                }
                case alRight: {
                    int wd = w->width();
                    w->setGeometry(R - wd, T, wd, H);
                    R -= w->width();
                    break;
                }
                case alClient: w->setGeometry(L, T, W, H); break;
                default: break;
            }
        }
    }
    FAligning = false;
}

bool TAlignLayout::eventFilter(QObject* o, QEvent* e) {
    // A managed control that changes its thickness or is shown or hidden realigns its siblings.
    if (!FAligning && o->isWidgetType()) {
        auto* w = static_cast<QWidget*>(o);
        // Controls moved to another parent are skipped; ShowToParent and HideToParent come from
        // explicit show and hide calls.
        if (w->parentWidget() == parentWidget() && ControlAlign(w) != alNone &&
            (e->type() == QEvent::Resize || e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent))
            AlignControls();
    }
    return QLayout::eventFilter(o, e);
}

bool IsShownInParent(const QWidget* w) {
    // isHidden is also true for a child that was never shown, so the explicit show/hide attribute
    // tells the two cases apart.
    return !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

TAlignLayout* AlignLayoutOf(QWidget* parent, bool create) {
    if (!parent) return nullptr;
    // A parent with some other kind of layout gets none made even with create, so SetAlign on it
    // only sets the property.
    if (auto* l = qobject_cast<TAlignLayout*>(parent->layout())) return l;
    if (create && !parent->layout()) return new TAlignLayout(parent);
    return nullptr;
}

TAlign GetAlign(const QWidget* w) {
    if (!w) return alNone;
    if (TAlignLayout* l = AlignLayoutOf(w->parentWidget())) {
        TAlign a = l->ControlAlign(w);
        if (a != alNone) return a;
    }
    QVariant v = w->property(kAlignProperty);
    return v.isValid() ? static_cast<TAlign>(v.toInt()) : alNone;
}

void SetAlign(QWidget* w, TAlign a) {
    if (!w) return;
    w->setProperty(kAlignProperty, static_cast<int>(a));
    if (TAlignLayout* l = AlignLayoutOf(w->parentWidget(), true)) l->SetControlAlign(w, a);
}

void AlignControls(QWidget* parent) {
    if (TAlignLayout* l = AlignLayoutOf(parent)) l->AlignControls();
}
void DisableAlign(QWidget* parent) {
    // Creating the layout here lets a count be kept before any control is aligned; EnableAlign
    // creates none.
    if (TAlignLayout* l = AlignLayoutOf(parent, true)) l->DisableAlign();
}
void EnableAlign(QWidget* parent) {
    if (TAlignLayout* l = AlignLayoutOf(parent)) l->EnableAlign();
}
