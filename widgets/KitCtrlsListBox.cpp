// The list boxes of the kit: TKitCustomListBox and TKitCheckListBox (declared in KitCtrls.h).

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

#include "AppUtils.h"
#include "KitCtrls.h"
#include "Placemnt.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace {

// Item data roles for the stored object pointer, the check state and the per-item enabled flag;
// starting them above Qt::UserRole keeps them clear of Qt's own roles.
constexpr int kObjectRole = Qt::UserRole + 1;
constexpr int kStateRole = Qt::UserRole + 2;
constexpr int kEnabledRole = Qt::UserRole + 3;

// An item that sorts without regard to Windows-1252 letter case, as the list box does.
class TKitListItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    // The list widget calls this operator when it sorts; a negative AnsiCompareText result puts
    // this item first.
    bool operator<(const QListWidgetItem& other) const override {
        return AnsiCompareText(FromQString(text()), FromQString(other.text())) < 0;
    }
};

// The tab stop in pixels: a quarter of the width of '0' per TabWidth unit, rounded; 0 for none.
int TabStop(const QFontMetrics& fm, int tabWidth) {
    // A TabWidth below 1 turns tab expansion off, and TabbedText then treats the whole text as one
    // run. Example: with '0' 7 px wide and TabWidth 8, lround(7 * 8 / 4.0) gives a 14 px stop.
    if (tabWidth < 1) return 0;
    return static_cast<int>(std::lround(fm.horizontalAdvance(QLatin1Char('0')) * tabWidth / 4.0));
}

// Lays out text with tabs expanded to the next tab stop; draws it at (x, baseline) when p is given.
int TabbedText(QPainter* p, const QFontMetrics& fm, int x, int baseline, const QString& text, int tabStop) {
    // pos is the pen offset from x; the final pos is the laid-out width, so a null painter turns
    // this into a measuring call.
    int pos = 0;
    const QStringList parts = tabStop > 0 ? text.split(QLatin1Char('\t')) : QStringList{text};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Each tab moves to the next multiple of tabStop. With tabStop 14, pos 30 goes to 42, and
        // pos 28, already on a stop, also goes to 42.
        if (i > 0) pos = (pos / tabStop + 1) * tabStop;
        if (p) p->drawText(x + pos, baseline, parts[i]);
        pos += fm.horizontalAdvance(parts[i]);
    }
    return pos;
}

}  // namespace

// Hands painting and sizes of every item to its list box.
class TKitListDelegate : public QStyledItemDelegate {
public:
    explicit TKitListDelegate(TKitCustomListBox* list) : QStyledItemDelegate(list), FList(list) {}
    // Maps Qt's view state to TListDrawState. Focus counts only while the list itself has focus,
    // so the current item of an unfocused list gets no focus frame.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        TListDrawState state = 0;
        if (option.state & QStyle::State_Selected) state |= ldsSelected;
        if ((option.state & QStyle::State_HasFocus) && FList->hasFocus()) state |= ldsFocused;
        // save and restore keep the pen, brush and font that DrawItem sets from carrying over to
        // the next item.
        p->save();
        FList->DrawItem(*p, index.row(), option.rect, state);
        p->restore();
    }
    // With Columns > 0 the width is the viewport width shared out among the columns, never below
    // 1. Example: viewport 300 and 3 columns give (300 + 0) / 3 = 100. With AutoScroll and no
    // columns, the measured item width lets the horizontal scroll bar reach the widest item;
    // otherwise the width is 0.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        int w = 0;
        if (FList->Columns() > 0)
            w = std::max((FList->viewport()->width() + FList->Columns() - 3) / FList->Columns(), 1);
        else if (FList->AutoScroll())
            w = FList->GetItemWidth(index.row());
        return QSize(w, FList->GetItemHeight(index.row()));
    }

private:
    // The owning list box, which is also the delegate's QObject parent, so the delegate is
    // destroyed with it.
    TKitCustomListBox* FList;
};

// --- TKitListBoxStrings ------------------------------------------------------------------------

void TKitListBoxStrings::Check(int index) const {
    // Valid indexes run from 0 to Count() - 1. Any other index throws EListError naming that
    // index.
    if (index < 0 || index >= Count()) throw EListError(Fmt("List index out of bounds (%d)", index));
}

// The strings keep no copy of their own; count, text and objects all live in the owning widget's
// items.
int TKitListBoxStrings::Count() const { return FOwner->count(); }

std::string TKitListBoxStrings::Get(int index) const {
    Check(index);
    return FromQString(FOwner->item(index)->text());
}

void TKitListBoxStrings::Put(int index, const std::string& s) {
    Check(index);
    FOwner->item(index)->setText(ToQString(s));
    FOwner->Relayout();
}

// The pointer is stored as a plain integer in kObjectRole, so deleting or clearing items leaves
// the object it points to untouched.
void* TKitListBoxStrings::Objects(int index) const {
    Check(index);
    return reinterpret_cast<void*>(FOwner->item(index)->data(kObjectRole).value<quintptr>());
}

void TKitListBoxStrings::SetObjects(int index, void* data) {
    Check(index);
    FOwner->item(index)->setData(kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
}

int TKitListBoxStrings::Add(const std::string& s) { return AddObject(s, nullptr); }

// Returns the item's actual row, which can differ from the last row while sorting is enabled,
// because the widget then places new items in sorted position.
int TKitListBoxStrings::AddObject(const std::string& s, void* data) {
    QListWidgetItem* item = FOwner->NewItem(s);
    item->setData(kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
    FOwner->addItem(item);
    FOwner->Relayout();
    return FOwner->row(item);
}

// Unlike Check, this accepts index == Count(), which appends. The new item keeps the null object
// that InitItem gives it.
void TKitListBoxStrings::Insert(int index, const std::string& s) {
    if (index < 0 || index > Count()) throw EListError(Fmt("List index out of bounds (%d)", index));
    FOwner->insertItem(index, FOwner->NewItem(s));
    FOwner->Relayout();
}

// The horizontal scroll is reset because the removed item may have been the widest one.
void TKitListBoxStrings::Delete(int index) {
    Check(index);
    delete FOwner->takeItem(index);
    FOwner->horizontalScrollBar()->setValue(0);
    FOwner->Relayout();
}

void TKitListBoxStrings::Clear() {
    FOwner->clear();
    FOwner->horizontalScrollBar()->setValue(0);
}

// The higher row is taken out first so the lower row still names the same item. Example: a = 1, b
// = 4 takes rows 4 and 1, then inserts old 4 at row 1 and old 1 at row 4, leaving rows 2 and 3
// where they were. Whole items move, so objects and check states travel with their text.
void TKitListBoxStrings::Exchange(int a, int b) {
    Check(a);
    Check(b);
    if (a == b) return;
    const int lo = std::min(a, b), hi = std::max(a, b);
    QListWidgetItem* high = FOwner->takeItem(hi);
    QListWidgetItem* low = FOwner->takeItem(lo);
    FOwner->insertItem(lo, high);
    FOwner->insertItem(hi, low);
}

// to is checked against the full list but applied after removal. Moving row 0 to Count() - 1
// therefore appends the item.
void TKitListBoxStrings::Move(int from, int to) {
    Check(from);
    Check(to);
    if (from == to) return;
    QListWidgetItem* item = FOwner->takeItem(from);
    FOwner->insertItem(to, item);
}

// Finds the first item whose text matches s regardless of letter case, scanning linearly; returns
// -1 when none does.
int TKitListBoxStrings::IndexOf(const std::string& s) const {
    for (int i = 0; i < Count(); ++i)
        if (AnsiSameText(Get(i), s)) return i;
    return -1;
}

std::vector<std::string> TKitListBoxStrings::ToVector() const {
    std::vector<std::string> out;
    for (int i = 0; i < Count(); ++i) out.push_back(Get(i));
    return out;
}

// Calls nest, and only the outermost BeginUpdate/EndUpdate pair switches painting off and on.
void TKitListBoxStrings::BeginUpdate() {
    if (FUpdateCount++ == 0) FOwner->setUpdatesEnabled(false);
}

void TKitListBoxStrings::EndUpdate() {
    // An EndUpdate with no open BeginUpdate is ignored. Relayout does nothing while updates are
    // off, so the layout skipped during the batch is done once here.
    if (FUpdateCount == 0 || --FUpdateCount > 0) return;
    FOwner->setUpdatesEnabled(true);
    FOwner->Relayout();
    FOwner->viewport()->update();
}

// --- TKitCustomListBox -------------------------------------------------------------------------

TKitCustomListBox::TKitCustomListBox(QWidget* parent) : QListWidget(parent) {
    // UpdateSelectionMode applies the initial multi-select flags. OnClick then fires on every
    // selection change, including changes made through SetSelected.
    resize(121, 97);
    setFocusPolicy(Qt::StrongFocus);
    setUniformItemSizes(false);
    setItemDelegate(new TKitListDelegate(this));
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    UpdateSelectionMode();
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (OnClick) OnClick(this);
    });
}

TKitCustomListBox::~TKitCustomListBox() = default;

QListWidgetItem* TKitCustomListBox::NewItem(const std::string& s) {
    // TKitListItem gives the item its case-insensitive sort order; InitItem then sets the item's
    // default role data.
    auto* item = new TKitListItem(ToQString(s));
    InitItem(item);
    return item;
}

void TKitCustomListBox::InitItem(QListWidgetItem* item) { item->setData(kObjectRole, QVariant::fromValue(quintptr(0))); }

void TKitCustomListBox::Relayout() {
    // Skipped while updates are disabled, as they are between BeginUpdate and EndUpdate.
    if (updatesEnabled()) doItemsLayout();
}

void TKitCustomListBox::SetAutoScroll(bool v) {
    if (FAutoScroll == v) return;
    FAutoScroll = v;
    horizontalScrollBar()->setValue(0);
    Relayout();
}

void TKitCustomListBox::EventsChanged() {
    horizontalScrollBar()->setValue(0);
    Relayout();
}

void TKitCustomListBox::SetColumns(int v) {
    // Negative counts clamp to 0, meaning one plain column. Any count above 0 turns on wrapping
    // and Adjust resizing so items flow into columns and are laid out again when the width
    // changes.
    v = std::max(v, 0);
    if (FColumns == v) return;
    FColumns = v;
    setWrapping(v > 0);
    setResizeMode(v > 0 ? QListView::Adjust : QListView::Fixed);
    Relayout();
}

void TKitCustomListBox::SetExtendedSelect(bool v) {
    FExtendedSelect = v;
    UpdateSelectionMode();
}

void TKitCustomListBox::SetMultiSelect(bool v) {
    FMultiSelect = v;
    UpdateSelectionMode();
}

void TKitCustomListBox::UpdateSelectionMode() {
    // Without MultiSelect the list is single-selection whatever ExtendedSelect says. With it,
    // ExtendedSelect chooses shift/ctrl range selection, and otherwise each click toggles an item.
    setSelectionMode(!FMultiSelect ? QAbstractItemView::SingleSelection
                     : FExtendedSelect ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::MultiSelection);
}

void TKitCustomListBox::SetGraySelection(bool v) {
    if (FGraySelection == v) return;
    FGraySelection = v;
    // Only a repaint is needed; the grey colours are chosen per paint in DrawItem.
    viewport()->update();
}

void TKitCustomListBox::SetItemHeight(int v) {
    // Heights of 0 or less are ignored, keeping the last valid height. lbStandard never uses this
    // value.
    if (v <= 0 || FItemHeight == v) return;
    FItemHeight = v;
    Relayout();
}

void TKitCustomListBox::SetSorted(bool v) {
    if (FSorted == v) return;
    FSorted = v;
    // Turning sorting on sorts the existing items once and keeps later insertions sorted. Turning
    // it off leaves the current order alone.
    setSortingEnabled(v);
    if (v) sortItems();
}

void TKitCustomListBox::SetStyle(TListBoxStyle v) {
    if (FStyle == v) return;
    FStyle = v;
    Relayout();
}

void TKitCustomListBox::SetTabWidth(int v) {
    v = std::max(v, 0);
    if (FTabWidth == v) return;
    FTabWidth = v;
    Relayout();
}

int TKitCustomListBox::TopIndex() const {
    // The row under viewport point (1, 1), or 0 when nothing is there, as in an empty list.
    const QModelIndex i = indexAt(QPoint(1, 1));
    return i.isValid() ? i.row() : 0;
}

void TKitCustomListBox::SetTopIndex(int i) {
    // An index with no item is ignored, because item() then returns null.
    if (QListWidgetItem* it = item(i)) scrollToItem(it, QAbstractItemView::PositionAtTop);
}

int TKitCustomListBox::SelCount() const { return static_cast<int>(selectedItems().size()); }

bool TKitCustomListBox::Selected(int index) const {
    if (index < 0 || index >= count()) throw EListError(Fmt("List index out of bounds (%d)", index));
    return item(index)->isSelected();
}

void TKitCustomListBox::SetSelected(int index, bool v) {
    if (index < 0 || index >= count()) throw EListError(Fmt("List index out of bounds (%d)", index));
    // In single-selection mode, selecting makes the index the current row, while deselecting
    // clears the current row whatever index is given.
    if (FMultiSelect)
        item(index)->setSelected(v);
    else
        setCurrentRow(v ? index : -1);
}

int TKitCustomListBox::ItemAtPos(const QPoint& pos, bool existing) const {
    // pos is in viewport coordinates and anything outside the viewport gives -1. On empty space,
    // existing chooses between -1 and count(), the slot after the last item.
    if (!viewport()->rect().contains(pos)) return -1;
    const QModelIndex i = indexAt(pos);
    if (i.isValid()) return i.row();
    return existing ? -1 : count();
}

QRect TKitCustomListBox::ItemRect(int index) const {
    // index == count() is accepted for the slot after the last item. That slot is the last item's
    // rect moved down one item height, or a viewport-wide row at the top when the list is empty.
    if (index < 0 || index > count()) return QRect();
    if (index < count()) return visualItemRect(item(index));
    if (count() == 0) return QRect(0, 0, viewport()->width(), GetItemHeight(0));
    const QRect last = visualItemRect(item(count() - 1));
    return last.translated(0, last.height());
}

int TKitCustomListBox::HorizontalExtent() const {
    // Reports the widest item only for an auto-scrolling single-column list; every other layout
    // gives 0.
    if (!FAutoScroll || FColumns > 0) return 0;
    int w = 0;
    for (int i = 0; i < count(); ++i) w = std::max(w, GetItemWidth(i));
    return w;
}

int TKitCustomListBox::GetItemHeight(int index) const {
    // lbStandard follows the font and ignores ItemHeight. For lbOwnerDrawVariable, OnMeasureItem
    // may change h in place, starting from ItemHeight.
    if (FStyle == lbStandard) return fontMetrics().height();
    int h = FItemHeight;
    if (FStyle == lbOwnerDrawVariable && OnMeasureItem)
        OnMeasureItem(const_cast<TKitCustomListBox*>(this), index, h);
    return h;
}

int TKitCustomListBox::GetItemWidth(int index) const {
    // The width handler is asked only when the list is owner-drawn and has both a width and a draw
    // handler. It starts from 0.
    if (OwnerDraw() && OnGetItemWidth && OnDrawItem) {
        int w = 0;
        OnGetItemWidth(const_cast<TKitCustomListBox*>(this), index, w);
        return w;
    }
    const QFontMetrics fm = fontMetrics();
    // The text is measured with tabs expanded and one extra 'x' as padding: "ab" is measured as
    // "abx".
    return TabbedText(nullptr, fm, 0, 0, item(index)->text() + QLatin1Char('x'), TabStop(fm, FTabWidth));
}

void TKitCustomListBox::DrawItem(QPainter& p, int index, const QRect& rect, TListDrawState state) {
    const QPalette& pal = palette();
    // Colours are chosen in this order: normal, then selected (grey when GraySelection is on and
    // the list lacks focus), then the disabled text colour on top.
    QColor back = pal.color(QPalette::Base), text = pal.color(QPalette::Text);
    if (state & ldsSelected) {
        if (FGraySelection && !hasFocus()) {
            // Grey, with the button text colour where the text colour would vanish in it.
            back = ToQColor(clBtnFace);
            if (text == back) text = ToQColor(clBtnText);
        } else {
            back = ToQColor(clHighlight);
            text = ToQColor(clHighlightText);
        }
    }
    // The delegate never sets ldsDisabled; the check list box adds it for disabled items.
    if (state & ldsDisabled) text = ToQColor((state & ldsSelected) ? clInactiveCaptionText : clGrayText);
    // Brush and pen are set before OnDrawItem, so an owner-draw handler starts with the chosen
    // colours.
    p.setBrush(back);
    p.setPen(text);
    if (OwnerDraw() && OnDrawItem) {
        OnDrawItem(this, index, p, rect, state);
    } else {
        p.fillRect(rect, back);
        DrawItemText(p, index, rect, state, text);
    }
    // The focus frame is drawn after the content, so it sits on top for owner-drawn and default
    // items alike.
    if (state & ldsFocused) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect;
        focus.backgroundColor = back;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void TKitCustomListBox::DrawItemText(QPainter& p, int index, const QRect& rect, TListDrawState, const QColor& textColor) {
    const QFontMetrics fm = fontMetrics();
    // The text is centred vertically by the height of "Wy", clamped at 0 so tall text starts at
    // the top. Example: a rect 20 high with text 14 high starts 3 px down.
    const int textHeight = fm.boundingRect(QStringLiteral("Wy")).height();
    const int top = rect.top() + std::max((rect.height() - textHeight) / 2, 0);
    p.setPen(textColor);
    p.setFont(font());
    const QString text = item(index)->text();
    // Right-to-left text is measured first so that it can end 2 px inside the right edge;
    // left-to-right text starts 2 px inside the left edge.
    if (isRightToLeft()) {
        const int w = TabbedText(nullptr, fm, 0, 0, text, TabStop(fm, FTabWidth));
        TabbedText(&p, fm, rect.right() - 2 - w, top + fm.ascent(), text, TabStop(fm, FTabWidth));
    } else {
        TabbedText(&p, fm, rect.left() + 2, top + fm.ascent(), text, TabStop(fm, FTabWidth));
    }
}

void TKitCustomListBox::focusInEvent(QFocusEvent* e) {
    QListWidget::focusInEvent(e);
    // Grey selection depends on focus, so gaining or losing focus repaints.
    if (FGraySelection) viewport()->update();
}

void TKitCustomListBox::focusOutEvent(QFocusEvent* e) {
    QListWidget::focusOutEvent(e);
    if (FGraySelection) viewport()->update();
}

void TKitCustomListBox::resizeEvent(QResizeEvent* e) {
    QListWidget::resizeEvent(e);
    // Column widths come from the viewport width in the delegate's sizeHint, so a resize must
    // relayout.
    if (FColumns > 0) Relayout();
}

void TKitCustomListBox::changeEvent(QEvent* e) {
    QListWidget::changeEvent(e);
    // Item heights and widths come from the font metrics.
    if (e->type() == QEvent::FontChange) Relayout();
}

void TKitCustomListBox::mouseDoubleClickEvent(QMouseEvent* e) {
    QListWidget::mouseDoubleClickEvent(e);
    if (OnDblClick) OnDblClick(this);
}

// --- TKitCheckListBox --------------------------------------------------------------------------

TKitCheckListBox::TKitCheckListBox(QWidget* parent) : TKitCustomListBox(parent), FIniLink(std::make_unique<TIniLink>()) {
    // Auto-scroll lets the check column count toward the scrollable width. The fixed owner-draw
    // style makes heights come from this class's GetItemHeight. The ini link's save and load hooks
    // run SaveStates and RestoreStates.
    SetAutoScroll(true);
    SetStyle(lbOwnerDrawFixed);
    FIniLink->OnSave = [this](TObject*) { SaveStates(); };
    FIniLink->OnLoad = [this](TObject*) { RestoreStates(); };
}

// The link is detached from its placement storage before it is destroyed.
TKitCheckListBox::~TKitCheckListBox() { FIniLink->SetStorage(nullptr); }

void TKitCheckListBox::InitItem(QListWidgetItem* item) {
    TKitCustomListBox::InitItem(item);
    // New items start unchecked and enabled.
    item->setData(kStateRole, int(cbUnchecked));
    item->setData(kEnabledRole, true);
}

QSize TKitCheckListBox::CheckSize() const {
    const QStyle* s = style();
    // Taking the larger of the check-box and radio indicator sizes keeps the item layout the same
    // whichever CheckKind is chosen.
    return QSize(std::max(s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this),
                          s->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, this)),
                 std::max(s->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this),
                          s->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, this)));
}

// Only affects how ToggleItem cycles; items that are already grayed stay grayed.
void TKitCheckListBox::SetAllowGrayed(bool v) { FAllowGrayed = v; }

void TKitCheckListBox::SetCheckKind(TCheckKind v) {
    if (FCheckKind == v) return;
    FCheckKind = v;
    // Switching to radio buttons cuts the list down to exactly one checked item.
    if (v == ckRadioButtons) MakeRadioConsistent();
    viewport()->update();
}

TCheckBoxState TKitCheckListBox::StoredState(int index) const {
    // The raw role value, without range check or radio mapping; a radio list can still hold grayed
    // values here.
    return static_cast<TCheckBoxState>(item(index)->data(kStateRole).toInt());
}

TCheckBoxState TKitCheckListBox::State(int index) const {
    if (index < 0 || index >= count()) throw EListError(Fmt("List index out of bounds (%d)", index));
    const TCheckBoxState s = StoredState(index);
    // In radio mode any stored state except checked reads as unchecked.
    return FCheckKind == ckRadioButtons && s != cbChecked ? cbUnchecked : s;
}

void TKitCheckListBox::SetState(int index, TCheckBoxState state) {
    if (index < 0 || index >= count()) throw EListError(Fmt("List index out of bounds (%d)", index));
    const bool radio = FCheckKind == ckRadioButtons;
    if (radio && state == cbGrayed) state = cbUnchecked;
    // old is compared in the radio view, so a stored grayed value in a radio list counts as
    // unchecked.
    const TCheckBoxState old = radio && StoredState(index) != cbChecked ? cbUnchecked : StoredState(index);
    if (old == state) return;
    if (radio) {
        // This request is dropped without an OnStateChange call.
        if (old == cbChecked) return;  // the checked radio item is unchecked only by checking another
        // Checking a radio item clears every other checked item. Example: with item 2 checked,
        // SetState(5, cbChecked) clears 2 and checks 5, and OnStateChange fires for 5 only.
        for (int j = count() - 1; j >= 0; --j)
            if (j != index && StoredState(j) == cbChecked) item(j)->setData(kStateRole, int(cbUnchecked));
    }
    item(index)->setData(kStateRole, int(state));
    viewport()->update();
    // Fires only after a real change, once the view is scheduled to repaint.
    if (OnStateChange) OnStateChange(this, index);
}

bool TKitCheckListBox::EnabledItem(int index) const {
    if (index < 0 || index >= count()) throw EListError(Fmt("List index out of bounds (%d)", index));
    return item(index)->data(kEnabledRole).toBool();
}

void TKitCheckListBox::SetEnabledItem(int index, bool v) {
    // EnabledItem's range check also guards this setter.
    if (EnabledItem(index) == v) return;
    item(index)->setData(kEnabledRole, v);
    viewport()->update();
}

int TKitCheckListBox::CheckedIndex() const {
    // Returns -1 outside radio mode or when nothing is checked; otherwise the first checked row.
    if (FCheckKind != ckRadioButtons) return -1;
    for (int i = 0; i < count(); ++i)
        if (StoredState(i) == cbChecked) return i;
    return -1;
}

void TKitCheckListBox::SetCheckedIndex(int index) {
    // Out-of-range indexes and non-radio lists are ignored, so -1 cannot clear the check.
    if (FCheckKind == ckRadioButtons && index >= 0 && index < count()) SetState(index, cbChecked);
}

void TKitCheckListBox::MakeRadioConsistent() {
    if (FCheckKind != ckRadioButtons || count() == 0) return;
    // Keeps the first checked item, or item 0 when none is checked. Example: states [grayed,
    // checked, checked] keep item 1 and clear items 0 and 2. The final SetState fires
    // OnStateChange only when the kept item was not already checked.
    const int keep = std::max(CheckedIndex(), 0);
    for (int i = 0; i < count(); ++i)
        if (i != keep && StoredState(i) != cbUnchecked) item(i)->setData(kStateRole, int(cbUnchecked));
    SetState(keep, cbChecked);
}

// Applies the radio rule once the list's contents are loaded.
void TKitCheckListBox::Loaded() { MakeRadioConsistent(); }

void TKitCheckListBox::ApplyState(TCheckBoxState state, bool enabledOnly) {
    // Radio lists are left alone. Every change goes through SetState, so OnStateChange fires for
    // each item that actually changes.
    if (FCheckKind == ckRadioButtons) return;
    for (int i = 0; i < count(); ++i)
        if (!enabledOnly || EnabledItem(i)) SetState(i, state);
}

void TKitCheckListBox::ToggleItem(int index) {
    // Invalid or disabled items are ignored.
    if (index < 0 || index >= count() || !EnabledItem(index)) return;
    switch (State(index)) {
        case cbUnchecked:
            // The cycle is unchecked, grayed, checked when AllowGrayed is on outside radio mode,
            // and unchecked, checked otherwise. For the checked radio item the uncheck is dropped
            // by SetState, but OnClickCheck still fires.
            SetState(index, FAllowGrayed && FCheckKind != ckRadioButtons ? cbGrayed : cbChecked);
            break;
        case cbChecked:
            SetState(index, cbUnchecked);
            break;
        case cbGrayed:
            SetState(index, cbChecked);
            break;
    }
    if (OnClickCheck) OnClickCheck(this);
}

QRect TKitCheckListBox::TextRect(const QRect& itemRect) const {
    // Removes the check column from the left side, or the right side for right-to-left.
    return isRightToLeft() ? itemRect.adjusted(0, 0, -CheckColumnWidth(), 0) : itemRect.adjusted(CheckColumnWidth(), 0, 0, 0);
}

int TKitCheckListBox::GetItemHeight(int index) const {
    // Owner-draw variable lists, and fixed ones with their own draw handler, keep the base rules.
    // Every other style takes the largest of font height, indicator height and ItemHeight, e.g.
    // 15, 13 and 16 give 16.
    if (Style() == lbOwnerDrawVariable || (Style() == lbOwnerDrawFixed && OnDrawItem))
        return TKitCustomListBox::GetItemHeight(index);
    return std::max({fontMetrics().height(), CheckSize().height(), ItemHeight()});
}

// Includes the check column so the auto-scroll extent covers it.
int TKitCheckListBox::GetItemWidth(int index) const { return TKitCustomListBox::GetItemWidth(index) + CheckColumnWidth(); }

void TKitCheckListBox::DrawItem(QPainter& p, int index, const QRect& rect, TListDrawState state) {
    const bool enabled = EnabledItem(index);
    if (!enabled) state |= ldsDisabled;
    const QRect column = isRightToLeft() ? QRect(rect.right() - CheckColumnWidth() + 1, rect.top(), CheckColumnWidth(), rect.height())
                                         : QRect(rect.left(), rect.top(), CheckColumnWidth(), rect.height());
    // The check column is always painted with the Base colour, so the selection highlight covers
    // only the text area.
    p.fillRect(column, palette().color(QPalette::Base));
    const QSize size = CheckSize();
    QStyleOptionButton opt;
    opt.initFrom(this);
    // Centres the indicator in the column: a 20 px column and a 13 px indicator start 3 px in.
    opt.rect = QRect(column.left() + (column.width() - size.width()) / 2, column.top() + (column.height() - size.height()) / 2,
                     size.width(), size.height());
    // Focus and hover are cleared so the indicator shows neither. It is enabled only when both the
    // item and the widget are enabled.
    opt.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    if (enabled && isEnabled())
        opt.state |= QStyle::State_Enabled;
    else
        opt.state &= ~QStyle::State_Enabled;
    const TCheckBoxState s = State(index);
    opt.state |= s == cbChecked ? QStyle::State_On : s == cbGrayed ? QStyle::State_NoChange : QStyle::State_Off;
    switch (FCheckKind) {
        case ckCheckBoxes:
            style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, this);
            break;
        case ckRadioButtons:
            style()->drawPrimitive(QStyle::PE_IndicatorRadioButton, &opt, &p, this);
            break;
        case ckCheckMarks:
            // The styles draw a bare check mark only inside menus: the mark is drawn here as a
            // menu draws it, grey when grayed or disabled.
            if (s != cbUnchecked) {
                // Inset 2 px, the tick runs from mid-left down to 40 % of the width at the bottom,
                // then up to the top-right.
                const QRectF r = QRectF(opt.rect).adjusted(2, 2, -2, -2);
                const QPointF tick[] = {{r.left(), r.center().y()},
                                        {r.left() + r.width() * 0.4, r.bottom()},
                                        {r.right(), r.top()}};
                const bool grey = s == cbGrayed || !(opt.state & QStyle::State_Enabled);
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(grey ? ToQColor(clGrayText) : palette().color(QPalette::Text), 2));
                p.drawPolyline(tick, 3);
                p.restore();
            }
            break;
    }
    // The text part is then drawn by the base class, carrying the disabled flag set above.
    TKitCustomListBox::DrawItem(p, index, TextRect(rect), state);
}

void TKitCheckListBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        const QPoint pos = e->position().toPoint();
        const int index = ItemAtPos(pos, true);
        if (index >= 0) {
            const QRect r = ItemRect(index);
            // A left click in the check column of an existing item toggles it. The base handler
            // still runs afterwards, so the click also selects the item.
            const bool inColumn = isRightToLeft() ? pos.x() > r.right() - CheckColumnWidth() : pos.x() < r.left() + CheckColumnWidth();
            if (inColumn) ToggleItem(index);
        }
    }
    TKitCustomListBox::mousePressEvent(e);
}

void TKitCheckListBox::keyPressEvent(QKeyEvent* e) {
    // Space without Ctrl or Alt toggles the current row and is consumed; with no current row,
    // ToggleItem's range check ignores it.
    if (e->key() == Qt::Key_Space && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        ToggleItem(currentRow());
        return;
    }
    if (e->text() == QLatin1String("+") || e->text() == QLatin1String("-")) {
        // '+' and '-' check or uncheck every enabled item (nothing in radio mode). OnClickCheck
        // fires even when nothing changed.
        ApplyState(e->text() == QLatin1String("+") ? cbChecked : cbUnchecked, true);
        if (OnClickCheck) OnClickCheck(this);
        return;
    }
    TKitCustomListBox::keyPressEvent(e);
}

TFormPlacement* TKitCheckListBox::IniStorage() const { return FIniLink->Storage(); }
void TKitCheckListBox::SetIniStorage(TFormPlacement* p) { FIniLink->SetStorage(p); }

void TKitCheckListBox::SaveStates() {
    const TIniObject ini = FIniLink->IniObject();
    // Needs valid ini storage and a non-empty objectName to build the section.
    if (!ini.Valid() || objectName().isEmpty()) return;
    const std::string section = FIniLink->RootSection() + AppUtils::GetDefaultSection(this);
    // Erasing the section first removes Item keys left over from an earlier, longer list.
    AppUtils::IniEraseSection(ini, section);
    AppUtils::IniWriteInteger(ini, section, "Count", count());
    // Each value is the integer of State(i), so a radio list never saves grayed.
    for (int i = 0; i < count(); ++i) AppUtils::IniWriteInteger(ini, section, "Item" + std::to_string(i), State(i));
}

void TKitCheckListBox::RestoreStates() {
    const TIniObject ini = FIniLink->IniObject();
    if (!ini.Valid() || objectName().isEmpty()) return;
    const std::string section = FIniLink->RootSection() + AppUtils::GetDefaultSection(this);
    // Restores only rows present both in the saved Count and in the current list.
    const int n = std::min(AppUtils::IniReadInteger(ini, section, "Count", 0), count());
    for (int i = 0; i < n; ++i) {
        const int v = AppUtils::IniReadInteger(ini, section, "Item" + std::to_string(i), cbUnchecked);
        // Values other than checked or grayed become unchecked.
        const TCheckBoxState s = v == cbChecked ? cbChecked : v == cbGrayed ? cbGrayed : cbUnchecked;
        SetState(i, s);
        // A radio list stops at the first checked item, which SetState has already made the only
        // checked one.
        if (FCheckKind == ckRadioButtons && s == cbChecked) break;
    }
}
