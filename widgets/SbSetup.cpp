/*
 * Shows a tool window for one speed bar, listing its sections on one grid and the chosen section's
 * buttons on another. Dragging a button that is not on the bar onto the bar places it there.
 * SetSpeedBar hands the bar this window's message target. The bar then sends CM_SPEEDBARCHANGED
 * messages carrying its own pointer, and the window responds by refilling its lists, resizing its
 * grids or closing. Closing or destroying the window detaches the bar. Mouse-down, move and up on
 * the button grid form one drag, whose state is cleared by EndDrag.
 */
#include "SbSetup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "SpeedBar.h"
#include "VCLUtils.h"
#include "engine/MainServices.h"
#include "platform/Cursors.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_SpeedbarSetupWindow.h"

namespace {

// The height the list of buttons aims at, at 96 pixels per inch.
constexpr int kListHeight = 186;

int ClientHeight(const QScrollArea* area) { return area->height() - 2 * area->frameWidth(); }

void SetClientHeight(QScrollArea* area, int h) { area->resize(area->width(), h + 2 * area->frameWidth()); }

}  // namespace

TSpeedbarSetupWindow::TSpeedbarSetupWindow(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::SpeedbarSetupWindow>()), FTarget(new TMessageTarget(this)) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // Closing deletes the window. The destructor's FormDestroy then repeats FormClose, which does
    // nothing once the bar is detached.
    setAttribute(Qt::WA_DeleteOnClose);
    FTarget->OnMessage = [this](TMessage& m) {
        if (m.Msg == CM_SPEEDBARCHANGED) CMSpeedbarChanged(m);
    };
    for (TKitDrawGrid* grid : {ui->SectionList, ui->ButtonsList}) {
        grid->SetOptions(goDrawFocusSelected);
        grid->SetGridLineWidth(0);
        grid->SetCell(0, 0);
    }
    ui->ButtonsList->SetDefaultRowHeight(26);
    ui->SectionList->OnDrawCell = [this](TObject* s, int c, int r, const QRect& rect, TGridDrawState st) {
        SectionListDrawCell(s, c, r, rect, st);
    };
    ui->SectionList->OnSelectCell = [this](TObject* s, int c, int r, bool& can) { SectionListSelectCell(s, c, r, can); };
    ui->ButtonsList->OnDrawCell = [this](TObject* s, int c, int r, const QRect& rect, TGridDrawState st) {
        ButtonsListDrawCell(s, c, r, rect, st);
    };
    ui->ButtonsList->OnSelectCell = [this](TObject* s, int c, int r, bool& can) { ButtonsListSelectCell(s, c, r, can); };
    ui->ButtonsList->OnMouseDown = [this](TObject* s, Qt::MouseButton b, Qt::KeyboardModifiers k, int x, int y) {
        ButtonsListMouseDown(s, b, k, x, y);
    };
    ui->ButtonsList->OnMouseMove = [this](TObject* s, Qt::KeyboardModifiers k, int x, int y) {
        ButtonsListMouseMove(s, k, x, y);
    };
    ui->ButtonsList->OnMouseUp = [this](TObject* s, Qt::MouseButton b, Qt::KeyboardModifiers k, int x, int y) {
        ButtonsListMouseUp(s, b, k, x, y);
    };
    connect(ui->CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(ui->HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    // FormCreate may grow the window for the hint text, so the size is fixed only after it runs.
    FormCreate();
    setFixedSize(size());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect desk = screen->availableGeometry();
        move(desk.center() - QPoint(width() / 2, height() / 2));
    }
}

TSpeedbarSetupWindow::~TSpeedbarSetupWindow() { FormDestroy(); }

TSpeedbarSetupWindow* TSpeedbarSetupWindow::FindFor(const TSpeedBar* bar) {
    if (!bar) return nullptr;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (auto* s = qobject_cast<TSpeedbarSetupWindow*>(w); s && s->FBar.data() == bar) return s;
    return nullptr;
}

TKitDrawGrid* TSpeedbarSetupWindow::SectionList() const { return ui->SectionList; }
TKitDrawGrid* TSpeedbarSetupWindow::ButtonsList() const { return ui->ButtonsList; }
QScrollArea* TSpeedbarSetupWindow::SectionListArea() const { return ui->SectionListArea; }
QScrollArea* TSpeedbarSetupWindow::ButtonsListArea() const { return ui->ButtonsListArea; }
QLabel* TSpeedbarSetupWindow::HintLabel() const { return ui->HintLabel; }
QPushButton* TSpeedbarSetupWindow::CloseBtn() const { return ui->CloseBtn; }
QPushButton* TSpeedbarSetupWindow::HelpBtn() const { return ui->HelpBtn; }

void TSpeedbarSetupWindow::FormCreate() {
    // The help button shows only for a help context (ShowFor).
    ui->HelpBtn->hide();
    SetHint("");
    // The instructions are read in full: the window grows when the font needs more lines.
    QLabel* label = ui->HintLabel;
    // If the label needs more height at its width, both label and window grow by the difference.
    // For example, a 40-pixel label needing 56 pixels adds 16 pixels to each.
    const int extra = label->heightForWidth(label->width()) - label->height();
    if (extra > 0) {
        label->resize(label->width(), label->height() + extra);
        resize(width(), height() + extra);
    }
}

void TSpeedbarSetupWindow::SetSpeedBar(TSpeedBar* bar) {
    if (FBar && FBar != bar) {
        TSpeedBar* old = FBar;
        // FBar is cleared before the old bar is detached, so any message the old bar sends while
        // detaching fails the FBar check in CMSpeedbarChanged.
        FBar = nullptr;
        old->SetSetupWindow(nullptr);
    }
    FBar = bar;
    if (bar) {
        bar->SetSetupWindow(FTarget);
        UpdateGridSizes();
    }
    // Passing -1 keeps the section row already selected.
    FillLists(-1);
}

void TSpeedbarSetupWindow::ShowFor() {
    ui->HelpBtn->setVisible(FHelpContext > 0);
    show();
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

int TSpeedbarSetupWindow::CurrentSection() const {
    if (!FBar || FBar->SectionCount() == 0) return -1;
    // The grid's row is clamped to the last section, so a bar that has lost sections still yields
    // a valid index. It returns -1 with no bar or no sections.
    return std::min(ui->SectionList->Row(), FBar->SectionCount() - 1);
}

TSpeedItem* TSpeedbarSetupWindow::ItemAt(int row) const {
    return FBar ? FBar->Items(CurrentSection(), row) : nullptr;
}

void TSpeedbarSetupWindow::SetHint(const std::string& hint) {
    FHint = hint;
    setToolTip(ToQString(ShortHint(hint)));
}

void TSpeedbarSetupWindow::FitGrid(QScrollArea* area, TKitDrawGrid* grid) {
    // The single column fills the client width, less the scroll bar when the rows need one.
    int client = ClientHeight(area);
    int rows = 0;
    // Heights are summed including grid lines. For example, 10 rows of 26 pixels against a
    // 186-pixel client exceed it, so the scroll bar's width is subtracted and the grid is 260
    // pixels high.
    for (int r = 0; r < grid->RowCount(); ++r) rows += grid->RowHeight(r) + grid->GridLineWidth();
    int width = area->width() - 2 * area->frameWidth();
    if (rows > client) width -= area->verticalScrollBar()->sizeHint().width();
    grid->SetColWidth(0, width);
    // The grid is never shorter than the client area, so the area below the last row is still
    // grid.
    grid->resize(width, std::max(client, rows));
}

void TSpeedbarSetupWindow::FillLists(int section) {
    int sections = FBar ? FBar->SectionCount() : 0;
    // At least one row is kept even with no sections. The draw handler draws nothing when the bar
    // gives no section for a row.
    ui->SectionList->SetRowCount(std::max(1, sections));
    if (section >= 0 && section < sections) ui->SectionList->SetCell(0, section);
    FitGrid(ui->SectionListArea, ui->SectionList);
    ui->SectionList->update();
    FillButtons(CurrentSection());
}

void TSpeedbarSetupWindow::FillButtons(int section) {
    int count = FBar ? FBar->ItemsCount(section) : 0;
    ui->ButtonsList->SetRowCount(std::max(1, count));
    FitGrid(ui->ButtonsListArea, ui->ButtonsList);
    ui->ButtonsList->update();
    TSpeedItem* item = FBar ? FBar->Items(section, ui->ButtonsList->Row()) : nullptr;
    SetHint(item ? item->Hint() : "");
}

void TSpeedbarSetupWindow::UpdateGridSizes() {
    if (!FBar) return;
    // The 96-dpi target is scaled to the screen. At 144 pixels per inch it becomes 279.
    const int target = MulDiv(kListHeight, TSpeedBar::ScreenPixelsPerInch(), 96);
    const int rowHeight = FBar->BtnHeight() + 2;
    ui->ButtonsList->SetDefaultRowHeight(rowHeight);
    // With a target of 186 and rows of 26 pixels, 186 / 26 gives 7 rows and a client of 182. Both
    // lists get a whole number of button rows and the same height.
    int rows = std::max(1, std::max(ClientHeight(ui->ButtonsListArea), target) / rowHeight);
    int client = std::min(target, rowHeight * rows);
    SetClientHeight(ui->ButtonsListArea, client);
    SetClientHeight(ui->SectionListArea, client);
    ui->SectionList->SetDefaultRowHeight(fontMetrics().height() + 2);
    FitGrid(ui->SectionListArea, ui->SectionList);
    FitGrid(ui->ButtonsListArea, ui->ButtonsList);
}

void TSpeedbarSetupWindow::SectionListDrawCell(TObject*, int, int ARow, const QRect& Rect, TGridDrawState) {
    QPainter* p = ui->SectionList->Canvas();
    TSpeedbarSection* s = FBar ? FBar->Sections(ARow) : nullptr;
    if (!p || !s) return;
    VCLUtils::DrawGridCellText(*p, FromQRect(Rect), s->Caption(), taLeftJustify, vaCenter);
}

void TSpeedbarSetupWindow::SectionListSelectCell(TObject*, int, int ARow, bool& CanSelect) {
    // A selection already refused elsewhere is left alone.
    if (!CanSelect) return;
    FillButtons(ARow);
    EnsureRowVisible(ui->SectionListArea, ui->SectionList, ARow);
}

void TSpeedbarSetupWindow::EnsureRowVisible(QScrollArea* area, TKitDrawGrid* grid, int row) {
    QScrollBar* bar = area->verticalScrollBar();
    const QRect cell = grid->CellRect(0, row);
    const int client = area->viewport()->height();
    // A row above the view is scrolled to the top. A row below it is scrolled so its bottom meets
    // the bottom of the view.
    if (cell.top() < bar->value())
        bar->setValue(cell.top());
    else if (cell.top() + cell.height() > bar->value() + client)
        bar->setValue(cell.top() + cell.height() - client);
}

void TSpeedbarSetupWindow::ButtonsListDrawCell(TObject*, int, int ARow, const QRect& Rect, TGridDrawState) {
    QPainter* p = ui->ButtonsList->Canvas();
    TSpeedItem* item = ItemAt(ARow);
    if (!p || !item) return;
    TSpeedbarButton* b = item->Button();
    TButtonImage image;
    AssignButtonImage(image, item);
    image.Draw(*p, Rect.left() + 1, Rect.top() + 1, item->ImageIndex(), FBar->Images(), b->font(), b->Spacing(),
               b->Margin(), b->Layout());
    TRect text = FromQRect(Rect);
    text.Left += FBar->BtnWidth() + 3;
    VCLUtils::DrawGridCellText(*p, text, item->Caption(), taLeftJustify, vaCenter);
}

void TSpeedbarSetupWindow::ButtonsListSelectCell(TObject*, int, int ARow, bool& CanSelect) {
    // While dragging, the selection cannot move to another row.
    if (FDragging && ARow != ui->ButtonsList->Row()) {
        CanSelect = false;
        return;
    }
    TSpeedItem* item = ItemAt(ARow);
    SetHint(item ? item->Hint() : "");
    EnsureRowVisible(ui->ButtonsListArea, ui->ButtonsList, ARow);
}

void TSpeedbarSetupWindow::ButtonsListMouseDown(TObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
    // A drag starts only from the left mouse button over the image column, which is the button
    // width plus its margin.
    if (Button != Qt::LeftButton || !FBar || X >= FBar->BtnWidth() + 2) return;
    int col, row;
    if (!ui->ButtonsList->MouseToCell(QPoint(X, Y), col, row)) return;
    TSpeedItem* item = ItemAt(row);
    if (!item) return;
    // Any leftover drag is cleared before the new one starts.
    EndDrag();
    FDragging = true;
    FDragItem = item;
    // Only a button that is not on the bar can be placed there.
    if (!item->Visible()) {
        FDragImage = new TBtnControl();
        FDragImage->AssignSpeedItem(item);
    }
}

void TSpeedbarSetupWindow::ButtonsListMouseMove(TObject*, Qt::KeyboardModifiers, int X, int Y) {
    if (!FDragging) return;
    if (!FDragImage) {
        SetWidgetCursor(ui->ButtonsList, crNoDrop);
        return;
    }
    const QPoint cursor = ui->ButtonsList->mapToGlobal(QPoint(X, Y));
    // The image is placed so its bottom-right corner sits at the cursor.
    FDragImage->Activate(cursor - QPoint(FDragImage->width(), FDragImage->height()));
    SetWidgetCursor(ui->ButtonsList, KitConst::crKitDragHand);
}

void TSpeedbarSetupWindow::ButtonsListMouseUp(TObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
    if (Button != Qt::LeftButton || !FDragging) return;
    SetWidgetCursor(ui->ButtonsList, crDefault);
    if (!FDragImage) {
        EndDrag();
        return;
    }
    // The drop point uses the same offset as the image, so it is the image's top-left corner.
    const QPoint drop = ui->ButtonsList->mapToGlobal(QPoint(X, Y)) - QPoint(FDragImage->width(), FDragImage->height());
    TSpeedItem* item = FDragItem;
    // Drag state is cleared before placing, so PlaceItem runs with no drag in progress. An item
    // that no longer belongs to this bar is ignored.
    EndDrag();
    if (!FBar || !item || item->SpeedBar() != FBar) return;
    // The window under the drop point must be this bar (or one of its buttons, which are
    // windows here but painted parts of the bar to the user).
    QWidget* target = QApplication::widgetAt(drop);
    if (target && target != FBar && target->parentWidget() == FBar && qobject_cast<TSpeedbarButton*>(target))
        target = FBar;
    if (target != FBar) return;
    // PlaceItem takes coordinates in the bar's own space.
    const QPoint p = FBar->mapFromGlobal(drop);
    if (FBar->PlaceItem(item, p.x(), p.y())) ui->ButtonsList->update();
}

void TSpeedbarSetupWindow::EndDrag() {
    // With no drag image, the delete does nothing.
    delete FDragImage;
    FDragImage = nullptr;
    FDragging = false;
    FDragItem = nullptr;
}

void TSpeedbarSetupWindow::CloseBtnClick() { close(); }

void TSpeedbarSetupWindow::HelpBtnClick() {
    TMainServices* services = MainServices();
    // Help is shown only for a positive help context and when the main services provide help.
    if (FHelpContext > 0 && services && services->Provides(TMainService::Help)) services->ShowHelpTopic(HelpTopic);
}

void TSpeedbarSetupWindow::CMSpeedbarChanged(TMessage& Message) {
    // Messages about any bar other than the current one are ignored.
    if (!FBar || Message.LParam != reinterpret_cast<intptr_t>(FBar.data())) return;
    switch (Message.WParam) {
    case SBR_CHANGED: FillLists(CurrentSection()); break;
    case SBR_DESTROYED:
        // The bar is being destroyed: nothing more is asked of it.
        FBar = nullptr;
        EndDrag();
        close();
        break;
    case SBR_BTNSIZECHANGED: UpdateGridSizes(); break;
    default: break;
    }
}

void TSpeedbarSetupWindow::FormShow() {
    // Sizes are recomputed on each programmatic show, because fonts and resolution may have
    // changed since creation.
    if (FBar) UpdateGridSizes();
    FitGrid(ui->SectionListArea, ui->SectionList);
    FitGrid(ui->ButtonsListArea, ui->ButtonsList);
}

void TSpeedbarSetupWindow::FormClose() {
    EndDrag();
    if (TSpeedBar* bar = FBar) {
        FBar = nullptr;
        bar->SetSetupWindow(nullptr);  // ends editing mode: the bar's OnCustomize fires
    }
}

void TSpeedbarSetupWindow::FormDestroy() { FormClose(); }

void TSpeedbarSetupWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TSpeedbarSetupWindow::closeEvent(QCloseEvent* e) {
    FormClose();
    // Closing is always accepted, and the bar has already been detached by then.
    e->accept();
}

void TSpeedbarSetupWindow::keyPressEvent(QKeyEvent* e) {
    // The OK button is the cancel button too: Escape closes.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        CloseBtnClick();
        return;
    }
    QWidget::keyPressEvent(e);
}
