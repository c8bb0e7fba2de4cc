#pragma once
// TSpeedbarSetupWindow: the small modeless window that customises one tool bar. It lists the
// bar's sections and, for the chosen one, its buttons; a button that is not on the bar is
// dragged from the list onto the bar to show it. While the window is attached the bar is in
// editing mode; closing the window (or the bar going away) ends it. The window stays on top
// and frees itself when closed.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "KitGrids.h"
#include "platform/Messages.h"

class QLabel;
class QPushButton;
class QScrollArea;
class TBtnControl;
class TSpeedBar;
class TSpeedItem;
namespace Ui { class SpeedbarSetupWindow; }

class TSpeedbarSetupWindow : public QWidget {
    Q_OBJECT
public:
    // A top-level window of the application, centred on the screen.
    explicit TSpeedbarSetupWindow(QWidget* parent = nullptr);
    ~TSpeedbarSetupWindow() override;

    // The open window attached to the bar; null when none.
    static TSpeedbarSetupWindow* FindFor(const TSpeedBar* bar);
    // The help topic the Help button opens.
    static constexpr const char* HelpTopic = "customize_toolbars";

    TSpeedBar* SpeedBar() const { return FBar; }
    // The previous bar leaves editing mode, the new one enters it; the lists are refilled.
    void SetSpeedBar(TSpeedBar* bar);
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int v) { FHelpContext = v; }
    // Shows the window (Help only with a help context above 0), restored and in front.
    void ShowFor();

    // The hint of the item in the current button row.
    const std::string& Hint() const { return FHint; }
    // The section whose buttons are listed; -1 when none.
    int CurrentSection() const;
    // The item of a button row of the current section; null when none.
    TSpeedItem* ItemAt(int row) const;
    bool Dragging() const { return FDragging; }
    TSpeedItem* DragItem() const { return FDragItem; }
    TBtnControl* DragImage() const { return FDragImage; }

    TKitDrawGrid* SectionList() const;
    TKitDrawGrid* ButtonsList() const;
    QScrollArea* SectionListArea() const;
    QScrollArea* ButtonsListArea() const;
    QLabel* HintLabel() const;
    QPushButton* CloseBtn() const;
    QPushButton* HelpBtn() const;

    // Handlers.
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    void SectionListDrawCell(TObject* Sender, int ACol, int ARow, const QRect& Rect, TGridDrawState State);
    void SectionListSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void ButtonsListDrawCell(TObject* Sender, int ACol, int ARow, const QRect& Rect, TGridDrawState State);
    void ButtonsListSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void ButtonsListMouseDown(TObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void ButtonsListMouseMove(TObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void ButtonsListMouseUp(TObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void CloseBtnClick();
    void HelpBtnClick();
    // The bar's notices: 0 refills the lists, 1 (the bar is going) closes the window, 3
    // recomputes the list sizes.
    void CMSpeedbarChanged(TMessage& Message);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FillLists(int section);
    void FillButtons(int section);
    void UpdateGridSizes();
    void FitGrid(QScrollArea* area, TKitDrawGrid* grid);
    static void EnsureRowVisible(QScrollArea* area, TKitDrawGrid* grid, int row);
    void SetHint(const std::string& hint);
    void EndDrag();

    std::unique_ptr<Ui::SpeedbarSetupWindow> ui;
    TMessageTarget* FTarget;           // the bar's notices arrive here
    QPointer<TSpeedBar> FBar;          // the attached bar; null once detached
    int FHelpContext = 0;
    std::string FHint;
    TBtnControl* FDragImage = nullptr;  // only while an item not on the bar is dragged
    bool FDragging = false;
    QPointer<TSpeedItem> FDragItem;
};
