// The main window's own commands: the View, Tools, Options, Window and Help items.

#include "Main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPrinter>
#include <QTemporaryFile>
#include <QUrl>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QVBoxLayout>

#include "Artwork.h"
#include "AuthoringTools.h"
#include "Childwin.h"
#include "NetServices.h"
#include "viewer/PreviewRenderer.h"
#include "PrintDialogs.h"
#include "QtText.h"
#include "platform/Registry.h"
#include "NewAbout.h"
#include "NewSplash.h"
#include "StatusLine.h"
#include "TipOfDay.h"
#include "engine/EntTab.h"
#include "engine/VeBase.h"
#include "engine/Setup.h"
#include "engine/attrtab.h"
#include "engine/elemtab.h"
#include "engine/SetupMgr.h"
#include "engine/Stuff.h"
#include "platform/Align.h"
#include "platform/Application.h"
#include "platform/Classes.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/ShowModal.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "widgets/KitSplit.h"
#include "widgets/MRUList.h"
#include "widgets/SpeedBar.h"

// --- commands --------------------------------------------------------------------------------

void TMainForm::FileExitItemClick() { close(); }

// The item's checked state is read, not flipped here. It drives both the panel's visibility and
// the stored setting, so the two always agree.
void TMainForm::DocumentManager1Click() {
    QAction* item = Item(QStringLiteral("DocumentManager1"));
    FDocPanel->setVisible(item->isChecked());
    FSetup->SetShowDocManager(item->isChecked());
}

// Like DocumentManager1Click: the tab set's visibility and the stored setting both follow the
// item's checked state.
void TMainForm::TabbedWindows1Click() {
    QAction* item = Item(QStringLiteral("TabbedWindows1"));
    FTabSet1->setVisible(item->isChecked());
    FSetup->SetTabbedWindows(item->isChecked());
}

// itemName is the menu item and value is the key under "Settings". With a null bar nothing is
// shown or hidden and nothing is written, even though the item itself has already been fetched.
void TMainForm::SetBarVisible(QWidget* bar, const char* itemName, const char* value) {
    QAction* item = Item(Q(itemName));
    if (!bar) return;
    bar->setVisible(item->isChecked());
    FSetup->IniFile().WriteBool("Settings", value, item->isChecked());
}

// Each bar is paired with its menu item and its ini key, so a new bar needs all three names.
void TMainForm::StandardSpeedBarClick() { SetBarVisible(FStandardKitBar, "StandardSpeedBar", "DisplayStandardToolBar"); }
void TMainForm::CommonSpeedBarClick() { SetBarVisible(FFormatKitBar, "CommonSpeedBar", "DisplayFormatToolBar"); }
void TMainForm::CustomSpeedBarClick() { SetBarVisible(CustomButtonBar, "CustomSpeedBar", "DisplayCustomToolBar"); }

void TMainForm::TipOftheDay1Click() {
    TTipOfTheDayDlg dlg(*FSetup, this);
    ShowModal(dlg);
}

void TMainForm::HelpAboutItemClick() {
    TNewAboutBox box(this);
    ShowModal(box);
}

void TMainForm::PageBuilder1Click() {
    // Each authoring tool runs only when its hook is set; otherwise the command does nothing.
    if (AuthoringTools().ShowPageWizard) AuthoringTools().ShowPageWizard(this);
}

void TMainForm::GIFAnimator1Click() {
    if (AuthoringTools().CreateGIFAnimator) AuthoringTools().CreateGIFAnimator(this);
}

void TMainForm::ImageTool1Click() {
    if (AuthoringTools().ShowImageTool) AuthoringTools().ShowImageTool(this);
}

void TMainForm::CustomButtons1Click() {
    if (AuthoringTools().ShowCustomButtonDialog) AuthoringTools().ShowCustomButtonDialog(this);
}

// The file must exist first, or an error is shown and nothing opens. The kind is chosen by the
// upper-cased extension, so "site.Prj" gives ".PRJ" and opens as a project, and ".css" and ".CSS"
// both open as a style sheet. Every other extension opens as a document.
void TMainForm::MRUManager1Click(const std::string& name) {
    if (!FileExists(name)) {
        MessageDlg("File not found: " + name, mtError, mbOK);
        return;
    }
    const std::string ext = AnsiUpperCase(ExtractFileExt(name));
    if (ext == ".CSS")
        OpenStyleSheetFile(name, false);
    else if (ext == ".PRJ")
        OpenProjectFile(name);
    else {
        OpenDocument(name, false);
        CheckLinkedStyleSheet();
    }
}

// Cascade uses QMdiArea's own layout. Tile passes sideBySide as true to make columns, and Tile
// Horizontally passes false to stack rows.
void TMainForm::WindowCascadeItemClick() { FMDIClient->cascadeSubWindows(); }
void TMainForm::WindowTileItemClick() { TileChildren(true); }
void TMainForm::TileHorizontally1Click() { TileChildren(false); }

// Only visible, non-minimized windows share the viewport; window i of n gets slice i. With a width
// of 900 and 3 windows the x positions are 0, 300 and 600, each 300 wide. Integer division can
// leave a strip unused: a width of 1000 gives 0, 333 and 666, each 333 wide.
void TMainForm::TileChildren(bool sideBySide) {
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* w : FMDIClient->subWindowList())
        if (!w->isMinimized() && w->isVisible()) shown.append(w);
    if (shown.isEmpty()) return;
    const QRect area = FMDIClient->viewport()->rect();
    const int n = static_cast<int>(shown.size());
    for (int i = 0; i < n; ++i) {
        // Restored first, so a maximized window leaves that state before it is given its slice.
        shown[i]->showNormal();
        if (sideBySide)
            shown[i]->setGeometry(area.width() * i / n, 0, area.width() / n, area.height());
        else
            shown[i]->setGeometry(0, area.height() * i / n, area.width(), area.height() / n);
    }
}

void TMainForm::Minimize1Click() {
    if (QMdiSubWindow* w = FMDIClient->activeSubWindow()) w->showMinimized();
}
void TMainForm::Maximize1Click() {
    if (QMdiSubWindow* w = FMDIClient->activeSubWindow()) w->showMaximized();
}
void TMainForm::Restore1Click() {
    if (QMdiSubWindow* w = FMDIClient->activeSubWindow()) w->showNormal();
}

// Lines the minimized windows up along the bottom edge from the left, each placed at the previous
// one's right edge. Windows that are not minimized are not moved.
void TMainForm::WindowArrangeItemClick() {
    int x = 0;
    const int bottom = FMDIClient->viewport()->height();
    for (QMdiSubWindow* w : FMDIClient->subWindowList()) {
        if (!w->isMinimized()) continue;
        w->move(x, bottom - w->height());
        x += w->width();
    }
}

// Walks the window list from last to first, minimizing each window.
void TMainForm::WindowMinimizeItemClick() {
    const QList<QMdiSubWindow*> children = FMDIClient->subWindowList();
    for (auto it = children.rbegin(); it != children.rend(); ++it) (*it)->showMinimized();
}

// --- Update Viewer, customising the bars, custom buttons -----------------------------------------

void TMainForm::UpdateViewer1Click() {
    // With no active document, Update Viewer does nothing; otherwise it is a save of that
    // document.
    if (ActiveDocumentWindow()) FileSaveItemClick();
}

// The setup window is modeless: the bar reports through OnCustomize when it closes, and the
// layout is saved then (and again when the main window closes).
void TMainForm::CustomizeStandard1Click() { FStandardKitBar->Customize(0); }
void TMainForm::CustomizeFormatting1Click() { FFormatKitBar->Customize(0); }

// Needs both the custom bar and the authoring hook; without either the command does nothing.
void TMainForm::NewButton1Click() {
    if (CustomButtonBar && AuthoringTools().AddCustomButton) AuthoringTools().AddCustomButton(CustomButtonBar);
}
