/*
 * Keeps one Qt widget on the panel for each form control that has a window, and keeps the two in
 * step. WindowOf builds a widget on first need through Make, which picks the widget type from the
 * control's dynamic type and wires its signals back to the control. FWindows maps each control to
 * its window. FByWidget maps each focusable widget back to its control so that eventFilter can
 * turn focus changes into Entered and Exited calls on the control. Changed copies the control's
 * state into its widget, Show places it, and PlaceUnshown, AfterPaint, Entered and Exited decide
 * where windows whose objects are not shown go. Removed takes a window down while its signals may
 * still be running.
 */
#include "PageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include "PageForms.h"
#include "PageSubs.h"
#include "QtCanvas.h"
#include "platform/Win1252.h"

namespace {

// Where a window waits until its object is drawn, and where unshown windows stay while a
// control has the focus.
constexpr int OffViewTop = -400;
constexpr int OffViewLeft = -4000;

// An empty text gives no lines rather than one empty line; "a\n" gives "a" and "".
std::vector<std::string> SplitLines(const QString& text) {
    std::vector<std::string> lines;
    if (text.isEmpty()) return lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(FromQString(line));
    return lines;
}

QString JoinLines(const std::vector<std::string>& lines) {
    QStringList list;
    for (const auto& l : lines) list << ToQString(l);
    return list.join(QLatin1Char('\n'));
}

}  // namespace

// As the panel's child, this object is destroyed with the panel.
TPageControls::TPageControls(QWidget* panel, TSectionList& list) : QObject(panel), FPanel(panel), FList(list) {}

// The windows are the panel's children and go with it.
TPageControls::~TPageControls() = default;

QWidget* TPageControls::FindWindow(const TFormControlObj& control) const {
    // The map's key is non-const, hence the cast; the lookup never writes through it.
    auto it = FWindows.find(const_cast<TFormControlObj*>(&control));
    return it == FWindows.end() ? nullptr : it->second.data();
}

void TPageControls::CreateAll() {
    // Only controls that have a window get one; the others are skipped by WindowOf as well.
    for (const auto& c : FList.LiveControls)
        if (c->HasWindow()) WindowOf(*c);
}

QWidget* TPageControls::WindowOf(TFormControlObj& control) {
    if (!control.HasWindow()) return nullptr;
    if (QWidget* w = FindWindow(control)) return w;
    // The window is recorded in FWindows before Changed runs, because Changed finds it only
    // through that map. It starts at OffViewTop until Show gives it its place.
    QWidget* w = Make(control);
    w->setFont(ToQFont(control.ControlFont()));
    w->setGeometry(0, OffViewTop, control.Width, control.Height);
    FWindows[&control] = w;
    Changed(control);
    w->show();
    return w;
}

QWidget* TPageControls::Make(TFormControlObj& control) {
    TFormControlObj* obj = &control;
    QWidget* focus = nullptr;
    QWidget* window = nullptr;
    // The first matching type wins. An unknown type gets a plain QWidget, which still takes focus
    // events through the filter.
    if (auto* edit = dynamic_cast<TEditFormControlObj*>(obj)) {
        auto* w = new QLineEdit(FPanel);
        if (edit->MaxLength > 0) w->setMaxLength(edit->MaxLength);
        if (edit->Password) w->setEchoMode(QLineEdit::Password);
        connect(w, &QLineEdit::textEdited, this, [edit](const QString& t) { edit->Text = FromQString(t); });
        // Return reaches the control as key code 13.
        connect(w, &QLineEdit::returnPressed, this, [edit] { edit->KeyDown(13); });
        window = focus = w;
    } else if (auto* button = dynamic_cast<TButtonFormControlObj*>(obj)) {
        auto* w = new QPushButton(ToQString(button->Value), FPanel);
        w->setAutoDefault(false);
        connect(w, &QPushButton::clicked, this, [button] { button->ButtonClick(); });
        window = focus = w;
    } else if (auto* check = dynamic_cast<TCheckBoxFormControlObj*>(obj)) {
        auto* w = new QCheckBox(FPanel);
        connect(w, &QCheckBox::clicked, this, [check](bool on) { check->Click(on); });
        window = focus = w;
    } else if (auto* radio = dynamic_cast<TRadioButtonFormControlObj*>(obj)) {
        // The panel is what the page places; the button inside it takes the focus. Buttons of
        // one name exclude each other through their form, never through Qt's grouping.
        auto* panel = new QWidget(FPanel);
        auto* w = new QRadioButton(panel);
        w->setAutoExclusive(false);
        w->setGeometry(0, 0, 13, 14);
        // Without auto-exclusion, a click on a checked button would clear it. Setting it checked
        // again keeps it on, and the form unchecks the others of its name.
        connect(w, &QRadioButton::clicked, this, [w, radio] {
            w->setChecked(true);
            radio->Click();
        });
        window = panel;
        focus = w;
    } else if (auto* combo = dynamic_cast<TComboFormControlObj*>(obj)) {
        auto* w = new QComboBox(FPanel);
        w->setEditable(false);
        for (const auto& t : combo->TheOptions) w->addItem(ToQString(t));
        // Only the new index is marked. An index of -1 (no item) or one beyond Count leaves every
        // entry false.
        connect(w, &QComboBox::currentIndexChanged, this, [combo](int i) {
            std::vector<bool> sel(combo->TheOptions.size(), false);
            if (i >= 0 && i < combo->Count()) sel[static_cast<size_t>(i)] = true;
            combo->SelectionChanged(i, sel);
        });
        window = focus = w;
    } else if (auto* list = dynamic_cast<TListBoxFormControlObj*>(obj)) {
        auto* w = new QListWidget(FPanel);
        w->setSelectionMode(list->Multiple ? QAbstractItemView::ExtendedSelection
                                           : QAbstractItemView::SingleSelection);
        for (const auto& t : list->TheOptions) w->addItem(ToQString(t));
        connect(w, &QListWidget::itemSelectionChanged, this, [w, list] {
            std::vector<bool> sel(list->TheOptions.size(), false);
            // Bounded by both the widget's count and the control's Count, so a mismatch between
            // them never reads past either.
            for (int i = 0; i < w->count() && i < list->Count(); ++i) sel[static_cast<size_t>(i)] = w->item(i)->isSelected();
            list->SelectionChanged(w->currentRow(), sel);
        });
        window = focus = w;
    } else if (auto* area = dynamic_cast<TTextAreaFormControlObj*>(obj)) {
        auto* w = new QPlainTextEdit(FPanel);
        w->setLineWrapMode(area->WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        w->setHorizontalScrollBarPolicy(area->WordWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
        w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Every change, including a typed character, sends the whole text again as lines.
        connect(w, &QPlainTextEdit::textChanged, this, [w, area] { area->TextChanged(SplitLines(w->toPlainText())); });
        window = focus = w;
    } else {
        window = focus = new QWidget(FPanel);
    }
    window->setObjectName(ToQString(control.Name));
    // The filter and the map use the focus widget, not the window. For a radio button this is the
    // inner button, not its panel.
    focus->installEventFilter(this);
    FByWidget[focus] = obj;
    return window;
}

// Writes the control's state into its widget. The blocker keeps the setters from raising the
// signals that Make connected, which would feed the values back into the control.
void TPageControls::Changed(TFormControlObj& control) {
    QWidget* w = FindWindow(control);
    if (!w) return;
    const QSignalBlocker block(w);
    if (auto* edit = dynamic_cast<TEditFormControlObj*>(&control)) {
        static_cast<QLineEdit*>(w)->setText(ToQString(edit->Text));
    } else if (auto* check = dynamic_cast<TCheckBoxFormControlObj*>(&control)) {
        static_cast<QCheckBox*>(w)->setChecked(check->Checked);
    } else if (auto* radio = dynamic_cast<TRadioButtonFormControlObj*>(&control)) {
        // The blocker on the panel does not cover its child, so the button gets its own.
        if (auto* b = w->findChild<QRadioButton*>()) {
            const QSignalBlocker blockButton(b);
            b->setChecked(radio->Checked);
        }
    } else if (auto* combo = dynamic_cast<TComboFormControlObj*>(&control)) {
        static_cast<QComboBox*>(w)->setCurrentIndex(combo->ItemIndex);
    } else if (auto* list = dynamic_cast<TListBoxFormControlObj*>(&control)) {
        auto* lw = static_cast<QListWidget*>(w);
        lw->clearSelection();
        // NoUpdate moves the current row without selecting it, so the selection comes only from
        // Selected below.
        if (list->ItemIndex >= 0 && list->ItemIndex < lw->count())
            lw->setCurrentRow(list->ItemIndex, QItemSelectionModel::NoUpdate);
        for (int i = 0; i < lw->count() && static_cast<size_t>(i) < list->Selected.size(); ++i)
            lw->item(i)->setSelected(list->Selected[static_cast<size_t>(i)]);
        // TopIndex is clamped into the list; for example, 9 with 4 items scrolls to item 3.
        if (lw->count() > 0) lw->scrollToItem(lw->item(std::clamp(list->TopIndex, 0, lw->count() - 1)), QAbstractItemView::PositionAtTop);
    } else if (auto* area = dynamic_cast<TTextAreaFormControlObj*>(&control)) {
        auto* pw = static_cast<QPlainTextEdit*>(w);
        pw->setPlainText(JoinLines(area->Lines));
        // After new text, the cursor goes back to the start.
        QTextCursor c = pw->textCursor();
        c.setPosition(0);
        pw->setTextCursor(c);
    }
}

void TPageControls::Removed(TFormControlObj& control) {
    auto it = FWindows.find(&control);
    if (it == FWindows.end()) return;
    // The QPointer is null when the widget is already gone; the map entries are still dropped.
    QPointer<QWidget> w = it->second;
    FWindows.erase(it);
    // All entries for the control go, so a later focus event never reaches a removed control.
    for (auto b = FByWidget.begin(); b != FByWidget.end();)
        b = b->second == &control ? FByWidget.erase(b) : std::next(b);
    if (!w) return;
    // The window may be the sender of the signal that led here: it leaves the panel now and is
    // freed when the event ends.
    w->hide();
    w->setParent(nullptr);
    // Disconnecting the window and its children stops the lambdas from firing with the control
    // pointer once the control is gone.
    w->disconnect(this);
    for (QObject* child : w->findChildren<QObject*>()) child->disconnect(this);
    w->removeEventFilter(this);
    for (QWidget* child : w->findChildren<QWidget*>()) child->removeEventFilter(this);
    w->deleteLater();
}

void TPageControls::Show(TFormControlObj& control, const TRect& rect) {
    QWidget* w = WindowOf(control);
    if (!w) return;
    const QRect r = ToQRect(rect);
    // The geometry is set only when it differs, so redrawing in place does not move the widget.
    if (w->geometry() != r) w->setGeometry(r);
    if (!w->isVisible()) w->show();
}

bool TPageControls::AControlHasFocus() const {
    const QWidget* f = FPanel->focusWidget();
    // True only for focus inside the panel on a widget registered by Make.
    if (!f || !FPanel->isAncestorOf(f)) return false;
    return FByWidget.count(const_cast<QWidget*>(f)) > 0;
}

void TPageControls::PlaceUnshown() {
    const bool focus = AControlHasFocus();
    // Windows of shown objects and windows already destroyed are left alone.
    for (auto& [obj, w] : FWindows) {
        if (!w || obj->ShowIt) continue;
        if (focus) {
            // Kept shown but moved far left, keeping its y, while a control has the focus; hidden
            // otherwise.
            w->move(OffViewLeft, w->y());
            w->show();
        } else {
            w->hide();
        }
    }
}

void TPageControls::AfterPaint() {
    // Runs PlaceUnshown once per pending request.
    if (!FPlacePending) return;
    FPlacePending = false;
    PlaceUnshown();
}

void TPageControls::Entered(TFormControlObj& control) {
    QWidget* w = FindWindow(control);
    // OnEnter gets the window's geometry; a control without a window still moves the others.
    if (w && OnEnter) OnEnter(control, w->geometry());
    for (auto& [obj, win] : FWindows) {
        if (!win || obj->ShowIt) continue;
        // Unlike PlaceUnshown, this does not test for focus; entering a control means one has it.
        win->move(OffViewLeft, win->y());
        win->show();
    }
}

void TPageControls::Exited(TFormControlObj&) { PlaceUnshown(); }

bool TPageControls::eventFilter(QObject* watched, QEvent* event) {
    // Only focus events on widgets in FByWidget reach the control. The event is never consumed and
    // goes on to the base filter.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        auto it = FByWidget.find(watched);
        if (it != FByWidget.end()) {
            TFormControlObj* obj = it->second;
            if (event->type() == QEvent::FocusIn)
                obj->Entered();
            else
                obj->Exited();
        }
    }
    return QObject::eventFilter(watched, event);
}
