/*
 * Checks the editor for the custom right-mouse menu. It offers named actions and bar items from
 * the main window and the document window, plus buttons from the custom button bar. It reads the
 * chosen names from the CustomMenuItems section, numbered from 0, and writes the list back in
 * order on OK. The fixture builds these sources along with helpers that store names, read them
 * back and list the texts. Reading stops at the first empty value, so the stored names must be
 * numbered without gaps.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>

#include "DialogDriver.h"
#include "authoring/ui/CustButtons.h"
#include "authoring/ui/MenuEdit.h"
#include "engine/Setup.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_MenuEditor.h"
#include "widgets/SpeedBar.h"

namespace {

// A main window with menu items and a bar button, a document window with an item, and a custom
// button bar.
struct MenuFixture : ::testing::Test {
    TFreshConfig config;
    QWidget main;
    QWidget document;
    TCustomButtonBar* bar = new TCustomButtonBar(&main);

    // The separator "-" and the empty caption on main are never offered, as the expected lists
    // show. Only File, Save File, Bold and the bar's Box appear.
    MenuFixture() {
        Action(&main, "File1", "&File");
        Action(&main, "N1", "-");
        Action(&main, "Unnamed", "");
        auto* item = new TSpeedItem(&main);
        item->SetName("SaveBtn");
        item->SetCaption("Save File");
        item->SetVisible(true);
        Action(&document, "Bold1", "&Bold");
        // The first bar button is named CustomButton1 and captioned Box, as both the stored and
        // the shown lists show.
        bar->AddButton("Box");
    }
    // The action takes owner as its Qt parent, so it lives as long as that window does.
    static void Action(QObject* owner, const char* name, const char* text) {
        auto* a = new QAction(QString::fromLatin1(text), owner);
        a->setObjectName(QString::fromLatin1(name));
    }
    TMenuSources Sources() { return TMenuSources{&main, &document, bar}; }
    // Each key is the index written in decimal, 0 upward, which is the order the editor reads them
    // in.
    void StoreMenu(const std::vector<std::string>& names) {
        TRegIniFile ini(Setup::GetRegistryKeyPath());
        for (size_t i = 0; i < names.size(); ++i) ini.WriteString("CustomMenuItems", IntToStr(int64_t(i)), names[i]);
    }
    static std::vector<std::string> Texts(const QListWidget* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i) out.push_back(FromQString(list->item(i)->text()));
        return out;
    }
    // Reads index after index and returns at the first missing or empty value.
    static std::vector<std::string> Stored() {
        TRegIniFile ini(Setup::GetRegistryKeyPath());
        std::vector<std::string> out;
        for (int n = 0;; ++n) {
            const std::string v = ini.ReadString("CustomMenuItems", IntToStr(n), "");
            if (v.empty()) return out;
            out.push_back(v);
        }
    }
};

}  // namespace

TEST_F(MenuFixture, FillsBothListsWithAllThreeKinds) {
    // The stored list holds "file1" in lower case and "Gone", which matches no component.
    StoreMenu({"file1", "CustomButton1", "SaveBtn", "Gone", "Bold1"});
    TMenuEditor dlg(Sources());
    // The offered list is sorted by caption across all three sources.
    EXPECT_EQ(Texts(dlg.ui->MenuItemsListBox), (std::vector<std::string>{"Bold", "Box", "File", "Save File"}));
    // A name is found with any letter case; a component that is gone is left out.
    EXPECT_EQ(Texts(dlg.ui->RightMouseListBox), (std::vector<std::string>{"File", "Box", "Save File", "Bold"}));
    std::vector<std::string> kinds;
    for (int i = 0; i < dlg.ui->RightMouseListBox->count(); ++i)
        kinds.push_back(FromQString(dlg.ui->RightMouseListBox->item(i)->data(Qt::UserRole + 1).toString()));
    // Each row's kind text is kept under Qt::UserRole + 1. A plain widget that is not an action,
    // bar item or custom button gives Unknown.
    EXPECT_EQ(kinds, (std::vector<std::string>{"Menu Item", "Custom Button", "Button", "Menu Item"}));
    EXPECT_EQ(TMenuEditor::KindText(&main), "Unknown");

    // OK writes the names in order over the old section: the buttons survive a reopen and OK.
    dlg.OkButtonClick();
    // Names are written in the component's own case, so file1 becomes File1, and Gone is dropped.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"File1", "CustomButton1", "SaveBtn", "Bold1"}));
    TMenuEditor again(Sources());
    EXPECT_EQ(Texts(again.ui->RightMouseListBox), (std::vector<std::string>{"File", "Box", "Save File", "Bold"}));
    again.OkButtonClick();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"File1", "CustomButton1", "SaveBtn", "Bold1"}));
}

// Adding a name already on the menu shows a message naming its caption and adds nothing. Each add
// selects the new row, so after two adds the current row is 2.
TEST_F(MenuFixture, AddMoveRemoveAndTheDuplicateWarning) {
    StoreMenu({"File1"});
    TMenuEditor dlg(Sources());
    QListWidget* menu = dlg.ui->RightMouseListBox;
    TDialogScript script;
    dlg.AddMenuItem("File1");
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Text, "\"File\" is already on the menu.");
    dlg.AddMenuItem("CustomButton1");
    dlg.AddMenuItem("SaveBtn");
    EXPECT_EQ(menu->currentRow(), 2);
    // Up swaps the current row with the one above it and follows the moved item, from row 2 to row
    // 1.
    dlg.UpButtonClick();
    EXPECT_EQ(Texts(menu), (std::vector<std::string>{"File", "Save File", "Box"}));
    EXPECT_EQ(menu->currentRow(), 1);
    menu->setCurrentRow(0);
    dlg.DownButtonClick();
    EXPECT_EQ(Texts(menu), (std::vector<std::string>{"Save File", "File", "Box"}));
    EXPECT_EQ(menu->currentRow(), 1);
    menu->setCurrentRow(2);
    // Removing the last row selects the one before it. Removing row 1 afterwards leaves only Save
    // File.
    dlg.RemoveButtonClick();
    EXPECT_EQ(menu->currentRow(), 1);
    dlg.RemoveButtonClick();
    EXPECT_EQ(Texts(menu), (std::vector<std::string>{"Save File"}));
    // A doubled ampersand is shown as one, while a single accelerator ampersand is left as it is.
    EXPECT_EQ(TMenuEditor::ShownCaption("Save && &Exit"), "Save & &Exit");
}

// The dialog is opened with only main as its parent, so it has no document window. Bold is
// therefore neither offered nor shown on the menu, even though Bold1 is stored.
TEST_F(MenuFixture, RealDialogTakesADropAndWritesOnOk) {
    StoreMenu({"Bold1"});
    const bool ok = WithRealDialog(
        [](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Edit Right Mouse Button Menu");
            auto* from = w->findChild<QListWidget*>("MenuItemsListBox");
            auto* to = w->findChild<QListWidget*>("RightMouseListBox");
            ASSERT_TRUE(from && to);
            // Without an active document only the main window's and the bar's components are offered.
            EXPECT_EQ(Texts(from), (std::vector<std::string>{"Box", "File", "Save File"}));
            EXPECT_EQ(to->count(), 0);
            // The first two offered rows, Box and File, are packed as the list model's mime data
            // and dropped at the centre of the target's viewport.
            const QModelIndexList picked{from->model()->index(0, 0), from->model()->index(1, 0)};
            std::unique_ptr<QMimeData> data(from->model()->mimeData(picked));
            const QPoint at = to->viewport()->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(to->viewport(), &enter);
            EXPECT_TRUE(enter.isAccepted());
            QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(to->viewport(), &drop);
            EXPECT_EQ(Texts(to), (std::vector<std::string>{"Box", "File"}));
            // A drop that carries only plain text adds nothing, so the count stays at 2.
            QMimeData foreign;
            foreign.setText("File1");
            QDropEvent other(QPointF(at), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(to->viewport(), &other);
            EXPECT_EQ(to->count(), 2);
            Click(w, "OkButton");
        },
        [&] { return EditCustomMenuItems(&main); });
    EXPECT_TRUE(ok);
    // OK writes the dropped names in list order, replacing the stored Bold1.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"CustomButton1", "File1"}));
}
