/*
 * Implements an owner-drawn grid whose cells are edited in place by a line edit, with an optional
 * floating pick list. TKitDrawGrid keeps one width per column and one height per row, so the
 * vector sizes are the column and row counts, and it turns mouse and key input into cell moves,
 * column sizing, fixed-cell button presses and opening or closing the editor. ShowEditor creates
 * one TKitInplaceEdit as the grid's child and reuses it. The editor fills itself through the
 * grid's virtual Get methods, each of which defaults a value and lets an On callback change it,
 * and it sends navigation keys back to the grid. The editor owns a parentless TPopupListbox that
 * reports a left-button release through OnCloseUp, and the editor answers by calling CloseUp.
 * HideEditor writes changed text back through SetEditText unless CancelEdit set FCancelling around
 * the call.
 */
#include "KitGrids.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

#include "AppUtils.h"
#include "KitCtrls.h"
#include "platform/Types.h"
#include "platform/Win1252.h"

namespace KitGrids {
// Negative counts count as zero and the row count is capped at MaxPickRows. For example, 20 items
// of height 15 give 8*15+4=124, 3 items give 49, and an empty list gives 4.
int PickListHeight(int itemCount, int itemHeight) {
    return std::min(MaxPickRows, std::max(0, itemCount)) * itemHeight + 4;
}
}  // namespace KitGrids

namespace {
int64_t MonotonicMs() {
    // A function-local static is started on the first call, so the values are milliseconds since
    // that first call.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
}  // namespace

// ---- TPopupListbox ----

TPopupListbox::TPopupListbox(QWidget* parent)
    : QListWidget(parent), Clock(MonotonicMs) {
    // The list floats over other windows but never takes keyboard focus, so focus stays in the
    // editor, which forwards keys to the list while it is open.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setUniformItemSizes(true);
    // The item height is never below 11 pixels. DropDown uses it for every item's size hint and
    // for the list height.
    FItemHeight = std::max(11, fontMetrics().height());
}

// Backspace clears the whole search, not just its last character. Control characters are ignored
// without touching the timer. With a gap under SearchResetMs the character extends the search: "b"
// then "r" searches "br", but a 5-second pause before "c" searches just "c". The first item from
// the top whose leading characters match under AnsiSameText becomes current. When no item matches,
// the current row stays as it was.
void TPopupListbox::SearchKey(int key, char ch) {
    if (key == Qt::Key_Backspace || key == Qt::Key_Escape) {
        FSearchText.clear();
        return;
    }
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 32) return;
    int64_t now = Clock();
    if (now - FLastKey > KitGrids::SearchResetMs) FSearchText.clear();
    FLastKey = now;
    // At MaxSearchLength further characters are dropped, but the search still runs again with the
    // text it has.
    if (static_cast<int>(FSearchText.size()) < KitGrids::MaxSearchLength) FSearchText += ch;
    for (int i = 0; i < count(); ++i) {
        std::string t = FromQString(item(i)->text());
        if (t.size() >= FSearchText.size() && AnsiSameText(t.substr(0, FSearchText.size()), FSearchText)) {
            setCurrentRow(i);
            break;
        }
    }
}

void TPopupListbox::keyPressEvent(QKeyEvent* e) {
    std::string text = FromQString(e->text());
    // Backspace, Escape and single printable characters feed the search. Escape also reaches
    // QListWidget, and every other key (arrows, paging) gets the list's normal handling.
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Escape || (text.size() == 1 && (unsigned char)text[0] >= 32)) {
        SearchKey(e->key(), text.empty() ? 0 : text[0]);
        if (e->key() != Qt::Key_Escape) return;
    }
    QListWidget::keyPressEvent(e);
}

void TPopupListbox::mouseReleaseEvent(QMouseEvent* e) {
    QListWidget::mouseReleaseEvent(e);
    // Accept is true only when the release lands inside the list, so a release elsewhere closes
    // the list without taking a value.
    if (e->button() == Qt::LeftButton && OnCloseUp) OnCloseUp(rect().contains(e->position().toPoint()));
}

// ---- TKitInplaceEdit ----

TKitInplaceEdit::TKitInplaceEdit(TKitDrawGrid* grid) : QLineEdit(grid), FGrid(grid) {
    // The button is as wide as a scroll bar.
    FButtonWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    setFrame(false);
    // textEdited fires only for user typing, not for setText, so UpdateContents does not report a
    // change, and CloseUp calls EditChanged itself.
    connect(this, &QLineEdit::textEdited, this, [this] { FGrid->EditChanged(); });
}

// The pick list has no parent, so Qt does not delete it along with the editor.
TKitInplaceEdit::~TKitInplaceEdit() { delete FPickList; }

QRect TKitInplaceEdit::ButtonRect() const {
    // Returns an empty rect for a plain edit, so every hit test against the button fails.
    if (FEditStyle == esSimple) return {};
    return QRect(width() - FButtonWidth, 0, FButtonWidth, height());
}

void TKitInplaceEdit::SetEditStyle(TEditStyle s) {
    if (s == FEditStyle) return;
    // An open list is closed without accepting before the style changes. The pick list is created
    // on first use and kept afterwards; ActiveList hides it for other styles.
    if (FListVisible) CloseUp(false);
    FEditStyle = s;
    if (s == esPickList && !FPickList) {
        FPickList = new TPopupListbox();
        FPickList->hide();
        FPickList->OnCloseUp = [this](bool accept) { CloseUp(accept); };
    }
    // The right text margin keeps the text out from under the button drawn in paintEvent.
    setTextMargins(0, 0, s == esSimple ? 0 : FButtonWidth, 0);
    update();
}

void TKitInplaceEdit::UpdateContents() {
    int col = FGrid->Col(), row = FGrid->Row();
    FAlignment = FGrid->GetEditAlign(col, row);
    setAlignment(FAlignment == taRightJustify ? Qt::AlignRight : FAlignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
    SetEditStyle(FGrid->GetEditStyle(col, row));
    // A limit of 0 or below from the grid means 32767 characters.
    setMaxLength(std::max(1, FGrid->GetEditLimit() > 0 ? FGrid->GetEditLimit() : 32767));
    setText(ToQString(FGrid->GetEditText(col, row)));
    // Clearing the modified flag means HideEditor writes back only text the user changed.
    setModified(false);
}

void TKitInplaceEdit::DropDown() {
    // Does nothing when the list is already open or the style is not a pick list. The items are
    // rebuilt from GetPicklist on every drop.
    if (FListVisible || !ActiveList()) return;
    TPopupListbox* list = FPickList;
    list->setFont(font());
    list->setPalette(palette());
    list->clear();
    TStringList items;
    FGrid->GetPicklist(FGrid->Col(), FGrid->Row(), items);
    // The list is at least as wide as the editor and widens to the widest item plus 8.
    int widest = width();
    QFontMetrics fm(list->font());
    for (int i = 0; i < items.Count(); ++i) {
        auto* it = new QListWidgetItem(ToQString(items[i]), list);
        it->setSizeHint(QSize(0, list->ItemHeight()));
        widest = std::max(widest, fm.horizontalAdvance(ToQString(items[i])) + 8);
        // Every item equal to the editor's text under AnsiSameText is made current in turn, so the
        // last such item wins.
        if (AnsiSameText(items[i], FromQString(text()))) list->setCurrentItem(it);
    }
    // With more than MaxPickRows items a scroll bar appears, so room is added for it.
    if (items.Count() > KitGrids::MaxPickRows) widest += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize size(widest, KitGrids::PickListHeight(items.Count(), list->ItemHeight()));
    QPoint below = mapToGlobal(QPoint(0, height()));
    QScreen* scr = screen();
    int screenBottom = scr ? scr->geometry().bottom() : (1 << 16);
    // The list flips above the editor when it would pass the screen bottom. For example, an editor
    // at global y 980 and height 20 with a 124-pixel list on a screen ending at 1079 gives
    // 1000+124 > 1079, so y becomes 980-124=856. Without a screen the large bottom keeps the list
    // below.
    if (below.y() + size.height() > screenBottom) below.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
    list->setGeometry(QRect(below, size));
    list->show();
    list->raise();
    FListVisible = true;
    update();
}

void TKitInplaceEdit::CloseUp(bool accept) {
    if (!FListVisible) return;
    // Drops any mouse grab, such as the one mousePressEvent takes on the button.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    QListWidgetItem* current = FPickList->currentItem();
    QString value = current ? current->text() : QString();
    FPickList->hide();
    FListVisible = false;
    update();
    // The value is taken only on accept, with a current item, and when it differs from the text.
    // setModified makes HideEditor write it back, and EditChanged is called because setText does
    // not emit textEdited.
    if (accept && current && FGrid->CanEditModify() && value != text()) {
        setText(value);
        setModified(true);
        FGrid->EditChanged();
    }
}

void TKitInplaceEdit::StopTracking() {
    // Releases the grab taken in mousePressEvent and repaints the button raised.
    if (FTracking) releaseMouse();
    FTracking = false;
    if (FPressed) {
        FPressed = false;
        update();
    }
}

void TKitInplaceEdit::paintEvent(QPaintEvent* e) {
    // The base class draws the text first, and the button is painted over the right strip kept
    // free by the text margin.
    QLineEdit::paintEvent(e);
    if (FEditStyle == esSimple) return;
    QPainter p(this);
    QRect r = ButtonRect();
    if (FEditStyle == esEllipsis) {
        p.fillRect(r, ToQColor(clBtnFace));
        if (!FPressed) {
            QRect edge = r;
            Frame3D(p, edge, clBtnHighlight, cl3DDkShadow, 1);
        }
        // Three 2x2 dots are centred with a spacing from 1 to 3. For example, a width of 17 gives
        // spacing (17-12)/2=2 and a total of 10, so the dots start 3 pixels in. Pressing shifts
        // the dots by one pixel and drops the raised frame.
        int spacing = std::clamp((r.width() - 12) / 2, 1, 3);
        int total = 3 * 2 + 2 * spacing;
        int x = r.left() + (r.width() - total) / 2 + (FPressed ? 1 : 0);
        int y = r.top() + (r.height() - 2) / 2 + (FPressed ? 1 : 0);
        for (int i = 0; i < 3; ++i) p.fillRect(x + i * (2 + spacing), y, 2, 2, Qt::black);
    } else {
        QStyleOptionComboBox opt;
        opt.initFrom(this);
        opt.rect = r;
        opt.subControls = QStyle::SC_ComboBoxArrow;
        // The arrow is drawn disabled when ActiveList is null and sunken while pressed.
        if (!ActiveList()) opt.state &= ~QStyle::State_Enabled;
        if (FPressed) opt.state |= QStyle::State_Sunken;
        p.fillRect(r, ToQColor(clBtnFace));
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &opt, &p, this);
    }
}

void TKitInplaceEdit::keyPressEvent(QKeyEvent* e) {
    const bool alt = e->modifiers() & Qt::AltModifier;
    // While the list is open: Alt+Up or Alt+Down toggles it, Return or Enter accepts, Escape
    // rejects, and every other key goes to the list.
    if (FEditStyle == esPickList) {
        if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && alt) {
            if (FListVisible)
                CloseUp(true);
            else
                DropDown();
            return;
        }
        if (FListVisible && !alt && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape)) {
            CloseUp(e->key() != Qt::Key_Escape);
            return;
        }
        if (FListVisible) {
            // The list's keys stay with the list, also those it has no use for.
            QApplication::sendEvent(FPickList, e);
            // Accepting the event stops it from propagating to the grid after the list has had it.
            e->accept();
            return;
        }
    }
    if (FEditStyle == esEllipsis && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        (e->modifiers() & Qt::ControlModifier)) {
        FGrid->EditButtonClick();
        return;
    }
    // Left and Right are not in this list, so they move the text cursor rather than the cell.
    switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Tab:
        // Grid keys: the grid moves, writes back or cancels.
        QApplication::sendEvent(FGrid, e);
        return;
    default: break;
    }
    std::string typed = FromQString(e->text());
    // Only single printable characters typed without Ctrl are offered to the grid, and a refused
    // one is dropped. Ctrl shortcuts pass through unchecked.
    if (typed.size() == 1 && (unsigned char)typed[0] >= 32 && !(e->modifiers() & Qt::ControlModifier)) {
        if (!FGrid->CanEditAcceptKey(typed[0])) return;
    }
    QLineEdit::keyPressEvent(e);
}

void TKitInplaceEdit::mousePressEvent(QMouseEvent* e) {
    // A left press on the button while the list is open closes the list without accepting.
    if (e->button() == Qt::LeftButton && ButtonRect().contains(e->position().toPoint())) {
        if (FEditStyle == esPickList && FListVisible) {
            CloseUp(false);
            return;
        }
        FTracking = true;
        FPressed = true;
        // Grabbing the mouse routes the following moves and the release here even outside the
        // editor. A pick list drops at the press, while an ellipsis fires only at the release.
        grabMouse();
        if (FEditStyle == esPickList) DropDown();
        update();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void TKitInplaceEdit::mouseMoveEvent(QMouseEvent* e) {
    if (!FTracking) return QLineEdit::mouseMoveEvent(e);
    QPoint pos = e->position().toPoint();
    // Dragging from the button into the open list ends tracking and sends a synthetic left press
    // to the list's viewport, so the list takes over the drag from that point.
    if (FListVisible && FPickList->geometry().contains(mapToGlobal(pos))) {
        StopTracking();
        QPoint inList = FPickList->mapFromGlobal(mapToGlobal(pos));
        QMouseEvent press(QEvent::MouseButtonPress, inList, FPickList->mapToGlobal(inList), Qt::LeftButton,
                          Qt::LeftButton, {});
        QApplication::sendEvent(FPickList->viewport(), &press);
        return;
    }
    bool inside = ButtonRect().contains(pos);
    // The button shows sunken only while the pointer is over it.
    if (inside != FPressed) {
        FPressed = inside;
        update();
    }
}

void TKitInplaceEdit::mouseReleaseEvent(QMouseEvent* e) {
    if (!FTracking) return QLineEdit::mouseReleaseEvent(e);
    // A click counts only for the ellipsis and only when the release is still over the button. A
    // pick-list release just ends tracking and leaves the list open.
    bool click = FPressed && FEditStyle == esEllipsis && ButtonRect().contains(e->position().toPoint());
    StopTracking();
    // Tracking stops first, so the grab is already released when the click handler runs.
    if (click) FGrid->EditButtonClick();
}

void TKitInplaceEdit::mouseDoubleClickEvent(QMouseEvent* e) {
    // Double-clicks on the button are swallowed so they do not select text.
    if (ButtonRect().contains(e->position().toPoint())) return;
    QLineEdit::mouseDoubleClickEvent(e);
}

void TKitInplaceEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // The list never takes focus, so losing focus normally closes it without accepting.
    if (FListVisible && QApplication::focusWidget() != FPickList) CloseUp(false);
}

void TKitInplaceEdit::resizeEvent(QResizeEvent* e) {
    QLineEdit::resizeEvent(e);
    // ButtonRect depends on the size, so the button is repainted after a resize.
    update();
}

// ---- TKitDrawGrid ----

TKitDrawGrid::TKitDrawGrid(QWidget* parent) : QWidget(parent), FIniLink(std::make_unique<TIniLink>()) {
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking delivers moves with no button held, which OnMouseMove reports.
    setMouseTracking(true);
    // The grid starts at 5x5. The defaults FCol=FRow=1 with one fixed column and row point at the
    // first editable cell.
    FColWidths.assign(5, FDefaultColWidth);
    FRowHeights.assign(5, FDefaultRowHeight);
    FIniLink->OnSave = [this](TObject*) { SaveLayout(); };
    FIniLink->OnLoad = [this](TObject*) { LoadLayout(); };
}

// The storage is detached before the link and its callbacks, which capture this, are destroyed.
TKitDrawGrid::~TKitDrawGrid() { FIniLink->SetStorage(nullptr); }

void TKitDrawGrid::SetColCount(int v) {
    // At least one column is kept, and new columns get the default width. The fixed count is cut
    // so that one column stays non-fixed, and the current column is clamped. For example, going
    // from 5 columns to 3 with FCol 4 leaves FCol at 2.
    FColWidths.resize(static_cast<size_t>(std::max(1, v)), FDefaultColWidth);
    FFixedCols = std::min(FFixedCols, ColCount() - 1);
    FCol = std::clamp(FCol, FFixedCols, ColCount() - 1);
    update();
}

void TKitDrawGrid::SetRowCount(int v) {
    FRowHeights.resize(static_cast<size_t>(std::max(1, v)), FDefaultRowHeight);
    FFixedRows = std::min(FFixedRows, RowCount() - 1);
    FRow = std::clamp(FRow, FFixedRows, RowCount() - 1);
    update();
}

void TKitDrawGrid::SetFixedCols(int v) {
    // At least one column stays non-fixed, and the current column moves out of the fixed area.
    FFixedCols = std::clamp(v, 0, ColCount() - 1);
    FCol = std::max(FCol, FFixedCols);
    update();
}

void TKitDrawGrid::SetFixedRows(int v) {
    FFixedRows = std::clamp(v, 0, RowCount() - 1);
    FRow = std::max(FRow, FFixedRows);
    update();
}

void TKitDrawGrid::SetColWidth(int c, int w) {
    // at() throws std::out_of_range for a bad index, and negative widths become 0.
    FColWidths.at(static_cast<size_t>(c)) = std::max(0, w);
    update();
}

void TKitDrawGrid::SetDefaultColWidth(int v) {
    FDefaultColWidth = v;
    // Resets every existing width, not only the widths of columns added later.
    std::fill(FColWidths.begin(), FColWidths.end(), v);
    update();
}

void TKitDrawGrid::SetDefaultRowHeight(int v) {
    FDefaultRowHeight = v;
    std::fill(FRowHeights.begin(), FRowHeights.end(), v);
    update();
}

void TKitDrawGrid::SetOptions(TGridOptions v) {
    FOptions = v;
    // Turning editing off hides the editor, which still writes back modified text.
    if (!(v & goEditing)) HideEditor();
    update();
}

void TKitDrawGrid::SetDefaultDrawing(bool v) {
    FDefaultDrawing = v;
    update();
}

void TKitDrawGrid::SetFixedButtons(bool v) {
    if (v == FFixedButtons) return;
    FFixedButtons = v;
    update();
}

QRect TKitDrawGrid::CellRect(int col, int row) const {
    int x = 0, y = 0;
    // The position sums the preceding sizes plus one grid line each, with no scroll offset. For
    // example, with widths of 64, heights of 18 and lines of 1, cell (2,1) is QRect(130,19,64,18).
    for (int c = 0; c < col; ++c) x += FColWidths[static_cast<size_t>(c)] + GridLineWidth();
    for (int r = 0; r < row; ++r) y += FRowHeights[static_cast<size_t>(r)] + GridLineWidth();
    return QRect(x, y, FColWidths.at(static_cast<size_t>(col)), FRowHeights.at(static_cast<size_t>(row)));
}

// Each cell's band includes the grid line after it, so a point on a line belongs to the cell left
// of or above it. For example, with a width of 64 and a line of 1, x=64 gives column 0 and x=65
// gives column 1. Points past the last cell give -1 and false.
bool TKitDrawGrid::MouseToCell(const QPoint& p, int& col, int& row) const {
    col = row = -1;
    int x = 0;
    for (int c = 0; c < ColCount(); ++c) {
        int w = FColWidths[static_cast<size_t>(c)] + GridLineWidth();
        if (p.x() >= x && p.x() < x + w) col = c;
        x += w;
    }
    int y = 0;
    for (int r = 0; r < RowCount(); ++r) {
        int h = FRowHeights[static_cast<size_t>(r)] + GridLineWidth();
        if (p.y() >= y && p.y() < y + h) row = r;
        y += h;
    }
    return col >= 0 && row >= 0;
}

void TKitDrawGrid::SetGridLineWidth(int v) {
    // A width of 0 makes cells abut, and paintEvent then skips the lines.
    FGridLineWidth = std::max(0, v);
    update();
}

bool TKitDrawGrid::SelectCell(int col, int row) {
    bool canSelect = true;
    if (OnSelectCell) OnSelectCell(this, col, row, canSelect);
    return canSelect;
}

void TKitDrawGrid::SetCell(int col, int row) {
    // Clamping keeps the target non-fixed, so an arrow key at an edge changes nothing. The same
    // cell returns before OnSelectCell is asked.
    col = std::clamp(col, FFixedCols, ColCount() - 1);
    row = std::clamp(row, FFixedRows, RowCount() - 1);
    if (col == FCol && row == FRow) return;
    if (!SelectCell(col, row)) return;
    // The editor is hidden, writing back its text, before the move. goAlwaysShowEditor reopens it
    // on the new cell.
    HideEditor();
    FCol = col;
    FRow = row;
    update();
    if (FOptions & goAlwaysShowEditor) ShowEditor();
}

bool TKitDrawGrid::EditorMode() const { return FEditor && FEditor->isVisible(); }

bool TKitDrawGrid::CanEditShow() {
    // OnShowEditor is consulted only when goEditing is set, so it can veto editing but never
    // enable it.
    bool allow = (FOptions & goEditing) != 0;
    if (allow && OnShowEditor) OnShowEditor(this, FCol, FRow, allow);
    return allow;
}

void TKitDrawGrid::ShowEditor() {
    if (EditorMode() || !CanEditShow()) return;
    if (!FEditor) FEditor = new TKitInplaceEdit(this);
    // The editor covers the cell itself, not the grid line after it.
    FEditor->setGeometry(CellRect(FCol, FRow));
    FEditor->UpdateContents();
    FEditor->show();
    FEditor->setFocus();
}

void TKitDrawGrid::HideEditor() {
    if (!EditorMode()) return;
    // Text is written back only when modified and not cancelling. An open list closes without
    // accepting, and focus returns to the grid.
    if (!FCancelling && FEditor->isModified()) SetEditText(FCol, FRow, FromQString(FEditor->text()));
    FEditor->CloseUp(false);
    FEditor->hide();
    setFocus();
    update();
}

void TKitDrawGrid::CancelEdit() {
    // The flag is set around HideEditor so the text is discarded. OnCancelEdit fires after the
    // editor is hidden.
    FCancelling = true;
    HideEditor();
    FCancelling = false;
    if (OnCancelEdit) OnCancelEdit(this);
}

bool TKitDrawGrid::CanEditAcceptKey(char key) {
    // Every key is accepted unless OnAcceptEditKey clears the flag.
    bool accept = true;
    if (OnAcceptEditKey) OnAcceptEditKey(this, key, accept);
    return accept;
}

int TKitDrawGrid::GetEditLimit() {
    // 0 means no limit, which UpdateContents turns into 32767.
    int limit = 0;
    if (OnGetEditLimit) OnGetEditLimit(this, limit);
    return limit;
}

void TKitDrawGrid::EditChanged() {
    if (OnEditChange) OnEditChange(this);
}

TAlignment TKitDrawGrid::GetEditAlign(int col, int row) {
    TAlignment a = taLeftJustify;
    if (OnGetEditAlign) OnGetEditAlign(this, col, row, a);
    return a;
}

TEditStyle TKitDrawGrid::GetEditStyle(int col, int row) {
    TEditStyle s = esSimple;
    if (OnGetEditStyle) OnGetEditStyle(this, col, row, s);
    return s;
}

void TKitDrawGrid::GetPicklist(int col, int row, TStringList& list) {
    if (OnGetPicklist) OnGetPicklist(this, col, row, list);
}

void TKitDrawGrid::EditButtonClick() {
    if (OnEditButtonClick) OnEditButtonClick(this);
}

std::string TKitDrawGrid::GetEditText(int col, int row) {
    std::string v;
    if (OnGetEditText) OnGetEditText(this, col, row, v);
    return v;
}

void TKitDrawGrid::SetEditText(int col, int row, const std::string& value) {
    if (OnSetEditText) OnSetEditText(this, col, row, value);
}

bool TKitDrawGrid::CheckButton(int col, int row) {
    // Cells outside the fixed rows and columns are never buttons, and fixed cells are enabled
    // unless OnCheckButton says otherwise.
    if (col >= FFixedCols && row >= FFixedRows) return false;
    bool enabled = true;
    if (OnCheckButton) OnCheckButton(this, col, row, enabled);
    return enabled;
}

void TKitDrawGrid::FixedCellClick(int col, int row) {
    if (OnFixedCellClick) OnFixedCellClick(this, col, row);
}

std::string TKitDrawGrid::LayoutSection() const {
    return FIniLink->RootSection() + AppUtils::GetDefaultSection(this);
}

void TKitDrawGrid::SaveLayout() {
    // Needs a valid ini object and a non-empty objectName. Only column widths are stored.
    if (!FIniLink->IniObject().Valid() || objectName().isEmpty()) return;
    AppUtils::SaveGridLayout(FColWidths, FIniLink->IniObject(), LayoutSection());
}

void TKitDrawGrid::LoadLayout() {
    // Restores only the column widths, then repaints.
    if (!FIniLink->IniObject().Valid() || objectName().isEmpty()) return;
    AppUtils::RestoreGridLayout(FColWidths, FIniLink->IniObject(), LayoutSection());
    update();
}

void TKitDrawGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(clWindow));
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < ColCount(); ++c) {
            QRect cell = CellRect(c, r);
            if (!cell.intersects(rect())) continue;
            // A cell is fixed when it lies in a fixed row or a fixed column. Only the current
            // non-fixed cell is selected, and it is focused only while the grid has focus.
            bool fixed = c < FFixedCols || r < FFixedRows;
            bool selected = !fixed && c == FCol && r == FRow;
            TGridDrawState state = (fixed ? unsigned(gdFixed) : 0u) |
                                   (selected ? unsigned(gdSelected) | (hasFocus() ? unsigned(gdFocused) : 0u) : 0u);
            bool pressed = FFixedButtons && FPressed && c == FPressCol && r == FPressRow;
            if (FDefaultDrawing) {
                // The background and pen are set before OnDrawCell, so the handler starts with
                // them.
                p.fillRect(cell, ToQColor(fixed ? clBtnFace : selected ? clHighlight : clWindow));
                p.setPen(ToQColor(selected ? clHighlightText : clWindowText));
            }
            // A pressed fixed button has its content shifted by the grid-line width so it looks
            // pushed in.
            QRect content = pressed ? cell.translated(GridLineWidth(), GridLineWidth()) : cell;
            if (OnDrawCell) {
                p.save();
                p.setClipRect(cell);
                // Canvas is valid only during the callback and is cleared afterwards.
                FCanvas = &p;
                OnDrawCell(this, c, r, content, state);
                FCanvas = nullptr;
                p.restore();
            }
            if (FDefaultDrawing && fixed) {
                QRect edge = cell;
                // The 3D edge is drawn after the handler, on top of its output, with the light and
                // dark colours swapped while pressed.
                Frame3D(p, edge, pressed ? clBtnShadow : clBtnHighlight, pressed ? clBtnHighlight : clBtnShadow, 1);
            }
        }
    if (GridLineWidth() == 0) return;
    p.setPen(ToQColor(clBtnFace));
    for (int c = 0; c < ColCount(); ++c) {
        QRect cell = CellRect(c, 0);
        // Each line sits in the gap just after a cell and spans the whole widget. Fixed columns
        // and rows use the goFixed options.
        if (FOptions & (c < FFixedCols ? goFixedVertLine : goVertLine))
            p.drawLine(cell.right() + 1, 0, cell.right() + 1, height());
    }
    for (int r = 0; r < RowCount(); ++r) {
        QRect cell = CellRect(0, r);
        if (FOptions & (r < FFixedRows ? goFixedHorzLine : goHorzLine))
            p.drawLine(0, cell.bottom() + 1, width(), cell.bottom() + 1);
    }
}

void TKitDrawGrid::GridMouseDown(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    QPoint pos = e->position().toPoint();
    int col, row;
    if (!MouseToCell(pos, col, row)) return;
    // A press within 2 pixels of a column's right border in a fixed row starts sizing.
    // FSizingStart is set so that width = x - start: for example, width 64, press at 65 gives
    // start 1, and a move to 100 gives width 99.
    if ((FOptions & goColSizing) && row < FFixedRows) {
        QRect cell = CellRect(col, row);
        if (std::abs(pos.x() - (cell.right() + 1)) <= 2) {
            FSizingCol = col;
            FSizingStart = pos.x() - FColWidths[static_cast<size_t>(col)];
            return;
        }
    }
    setFocus(Qt::MouseFocusReason);
    // Fixed cells act as buttons only when enabled. Otherwise presses on fixed cells are ignored.
    if (FFixedButtons && (col < FFixedCols || row < FFixedRows)) {
        if (CheckButton(col, row)) {
            FPressCol = col;
            FPressRow = row;
            FPressed = true;
            update(CellRect(col, row));
        }
        return;
    }
    if (col < FFixedCols || row < FFixedRows) return;
    bool same = col == FCol && row == FRow;
    SetCell(col, row);
    // Clicking the current cell again opens the editor. same is read before SetCell, so a refused
    // move never opens it.
    if (same) ShowEditor();
}

void TKitDrawGrid::GridMouseMove(QMouseEvent* e) {
    QPoint pos = e->position().toPoint();
    // Sizing takes precedence over button tracking, and both are idle at -1.
    if (FSizingCol >= 0) {
        SetColWidth(FSizingCol, pos.x() - FSizingStart);
        return;
    }
    if (FPressCol >= 0) {
        int col, row;
        bool on = MouseToCell(pos, col, row) && col == FPressCol && row == FPressRow;
        if (on != FPressed) {
            FPressed = on;
            update(CellRect(FPressCol, FPressRow));
        }
    }
}

void TKitDrawGrid::GridMouseUp(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    if (FSizingCol >= 0) {
        // Sizing ends and OnColumnSized fires.
        FSizingCol = -1;
        if (OnColumnSized) OnColumnSized(this);
        return;
    }
    if (FPressCol >= 0) {
        int col, row;
        bool on = MouseToCell(e->position().toPoint(), col, row) && col == FPressCol && row == FPressRow;
        int pc = FPressCol, pr = FPressRow;
        // The press state is cleared before the click fires, so the handler sees no pressed cell.
        // A click counts only when the release is over the pressed cell.
        FPressCol = FPressRow = -1;
        FPressed = false;
        update(CellRect(pc, pr));
        if (on) FixedCellClick(pc, pr);
    }
}

void TKitDrawGrid::mousePressEvent(QMouseEvent* e) {
    // Callbacks reached from GridMouseDown may destroy the grid, so OnMouseDown fires only while
    // it still exists.
    QPointer<TKitDrawGrid> alive(this);
    GridMouseDown(e);
    const QPoint p = e->position().toPoint();
    if (alive && OnMouseDown) OnMouseDown(this, e->button(), e->modifiers(), p.x(), p.y());
}

void TKitDrawGrid::mouseMoveEvent(QMouseEvent* e) {
    GridMouseMove(e);
    const QPoint p = e->position().toPoint();
    if (OnMouseMove) OnMouseMove(this, e->modifiers(), p.x(), p.y());
}

void TKitDrawGrid::mouseReleaseEvent(QMouseEvent* e) {
    QPointer<TKitDrawGrid> alive(this);
    GridMouseUp(e);
    const QPoint p = e->position().toPoint();
    if (alive && OnMouseUp) OnMouseUp(this, e->button(), e->modifiers(), p.x(), p.y());
}

// QWidget's default handler calls mousePressEvent, so a double-click acts as a second press and
// can open the editor.
void TKitDrawGrid::mouseDoubleClickEvent(QMouseEvent* e) { QWidget::mouseDoubleClickEvent(e); }

void TKitDrawGrid::keyPressEvent(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Escape:
        // Escape discards a modified edit only without Ctrl and without goAlwaysShowEditor.
        // Otherwise it just hides the editor, which writes back any change.
        if (!ctrl && EditorMode() && !(FOptions & goAlwaysShowEditor) && FEditor->isModified())
            CancelEdit();
        else if (EditorMode())
            HideEditor();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (EditorMode())
            HideEditor();
        else
            ShowEditor();
        return;
    case Qt::Key_F2: ShowEditor(); return;
    case Qt::Key_Left: SetCell(FCol - 1, FRow); return;
    case Qt::Key_Right: SetCell(FCol + 1, FRow); return;
    // The editor forwards Up and Down here, so they write back the edit and move the cell.
    case Qt::Key_Up: SetCell(FCol, FRow - 1); return;
    case Qt::Key_Down: SetCell(FCol, FRow + 1); return;
    default: break;
    }
    std::string typed = FromQString(e->text());
    // A printable key opens the editor, clears it and is sent on as the first character, passing
    // through CanEditAcceptKey. If the editor is refused, the key is dropped.
    if (!EditorMode() && typed.size() == 1 && (unsigned char)typed[0] >= 32 && !ctrl) {
        ShowEditor();
        if (EditorMode()) {
            FEditor->clear();
            QApplication::sendEvent(FEditor, e);
        }
        return;
    }
    QWidget::keyPressEvent(e);
}

void TKitDrawGrid::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (OnChangeFocus) OnChangeFocus(this);
    // gdFocused depends on hasFocus, so the grid is repainted on every focus change.
    update();
}

void TKitDrawGrid::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    if (OnChangeFocus) OnChangeFocus(this);
    update();
}
