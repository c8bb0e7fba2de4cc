/*
 * Checks the multi-file search and replace dialogs in three parts. The first covers the helpers
 * that join a folder and a file name and that format or parse result lines. The second drives the
 * choice dialog through its real widgets. The third covers the results dialog, which hands the
 * path of a selected line to a callback. In each WithRealDialog call, the first lambda works the
 * window that is shown and the second opens it. TDialogScript records every box shown and supplies
 * the answers queued on it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>

#include "DialogDriver.h"
#include "authoring/ui/MFSRDlg.h"
#include "platform/Win1252.h"
#include "ui_MFSRDlg.h"
#include "ui_MFSRResultsDlg.h"

// MFSRFilePath adds a separator only when the folder lacks one, so "/site/" and "/site" give the
// same path. MFSRLinePath returns false for a line without the "N replacements: " prefix, and it
// keeps the spaces inside the path.
TEST(MFSRDlg, PathsAndResultLines) {
    EXPECT_EQ(MFSRFilePath("/site/", "a.htm"), "/site/a.htm");
    EXPECT_EQ(MFSRFilePath("/site", "a.htm"), "/site/a.htm");
    EXPECT_EQ(MFSRResultLine(0, "/site/a.htm"), "0 replacements: /site/a.htm");
    std::string path;
    EXPECT_TRUE(MFSRLinePath("12 replacements: /a b/c.htm", path));
    EXPECT_EQ(path, "/a b/c.htm");
    EXPECT_FALSE(MFSRLinePath("nothing here", path));
}

TEST(MFSRDlg, BrowseMaskGuardsAndChoice) {
    TTempDir dir;
    // Two of the three files match the default mask, each with different letter case, so the
    // listing has to ignore case and put "a.htm" before "b.HTML".
    dir.Write("b.HTML", "x");
    dir.Write("a.htm", "x");
    dir.Write("notes.txt", "x");
    TMFSRChoice choice;
    ASSERT_TRUE(WithRealDialog(
        [&](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Multi-File Search and Replace");
            auto* list = w->findChild<QListWidget*>("FileListBox1");
            {
                TDialogScript script;
                script.Answer(TDialogAnswer::Accepted(dir.Path()));
                Click(w, "BrowseButton");
                EXPECT_EQ(script.Shown.at(0).Kind, "Folder");
            }
            EXPECT_EQ(w->findChild<QLabel*>("DirLabel")->text().toStdString(), dir.Path());
            ASSERT_EQ(list->count(), 2);  // "*.htm;*.html", letter case ignored
            EXPECT_EQ(list->item(0)->text(), "a.htm");
            w->findChild<QComboBox*>("Mask")->setEditText("*.*");
            EXPECT_EQ(list->count(), 3);
            w->findChild<QComboBox*>("Mask")->setEditText("*.htm;*.html");
            {
                TDialogScript script;
                // OK with no file selected shows the first box. After Select All, OK with an empty
                // find text shows the second. Neither box closes the dialog.
                Click(w, "OKBtn");
                Click(w, "SelectAllButton");
                Click(w, "OKBtn");
                ASSERT_EQ(script.Shown.size(), 2u);
                EXPECT_EQ(script.Shown[0].Text, "No files selected.");
                EXPECT_EQ(script.Shown[0].Type, mtInformation);
                EXPECT_EQ(script.Shown[1].Text, "Nothing to find.");
            }
            SetEdit(w, "FindEdit", "<B>");
            Click(w, "MatchCase");
            Click(w, "OKBtn");  // an empty replacement is allowed
        },
        [&] { return AskMultiFileReplace(nullptr, choice); }));
    // The chosen files come back as full paths, in the order of the list.
    EXPECT_EQ(choice.Files, (std::vector<std::string>{dir.File("a.htm"), dir.File("b.HTML")}));
    EXPECT_EQ(choice.Find, "<B>");
    EXPECT_EQ(choice.Replace, "");
    EXPECT_TRUE(choice.MatchCase);
}

// Of the three result lines, row 1 holds a path with a space and row 2 holds no path at all. Only
// the click on row 1 is expected to reach the callback.
TEST(MFSRResultsDlg, OpenSelected) {
    std::vector<std::string> opened;
    WithRealDialog(
        [](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Search and Replace Results");
            auto* list = w->findChild<QListWidget*>("ListBox1");
            ASSERT_EQ(list->count(), 3);
            Click(w, "Button2");  // nothing selected
            list->setCurrentRow(1);
            Click(w, "Button2");
            list->setCurrentRow(2);
            Click(w, "Button2");  // a line without a path
            Click(w, "Button1");
        },
        [&] {
            ShowMultiFileResults(nullptr, {"2 replacements: /s/a.htm", "0 replacements: /s/b b.htm", "Error"},
                                 [&](const std::string& path) { opened.push_back(path); });
            // The opener gives 0 itself, because the outcome of WithRealDialog is not checked in
            // this test.
            return 0;
        });
    EXPECT_EQ(opened, (std::vector<std::string>{"/s/b b.htm"}));
}
