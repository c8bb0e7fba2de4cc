/*
 * Drives the real folder dialog through a temporary tree: opening "b", stepping into "inner" and
 * back up with "..", then confirming, must give "b" with a trailing separator. A second part
 * checks the dialog at the file-system root.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>

#include "DialogDriver.h"
#include "authoring/ui/Dirdlg.h"
#include "platform/Win1252.h"
#include "ui_DirectoryDialog.h"

TEST(DirectoryDialog, WalksFoldersAndGivesTheOneShown) {
    TTempDir dir;
    ASSERT_TRUE(QDir().mkpath(PathToQ(dir.File("b/inner"))));
    ASSERT_TRUE(QDir().mkpath(PathToQ(dir.File("a"))));
    dir.Write("file.txt", "");
    std::string chosen = dir.Path();
    ASSERT_TRUE(WithRealDialog(
        [&dir](QWidget* w) {
            auto* list = w->findChild<QListWidget*>("DirectoryListBox1");
            ASSERT_EQ(list->count(), 3);  // "..", then the folders in name order; no files
            EXPECT_EQ(list->item(0)->text(), "..");
            EXPECT_EQ(list->item(1)->text(), "a");
            // Item 2 is "b"; activating it enters the folder, so the label then shows its path and
            // the list is rebuilt for it.
            emit list->itemActivated(list->item(2));
            EXPECT_EQ(w->findChild<QLabel*>("DirectoryLabel")->text().toStdString(), dir.File("b"));
            // In "b" the list is "..", "inner": item 1 enters "inner" and item 0 climbs back to
            // "b".
            emit list->itemActivated(list->item(1));
            emit list->itemActivated(list->item(0));
            Click(w, "OKBtn");
        },
        [&] { return SelectDirectoryDlg(nullptr, chosen); }));
    EXPECT_EQ(chosen, dir.File("b/"));

    TDirectoryDialog d;
    // A folder that does not exist is followed by the root, which is expected to list no ".."
    // entry first.
    d.SetDirectory(dir.File("no such folder"));
    d.SetDirectory("/");
    EXPECT_EQ(d.Directory(), "/");
    EXPECT_NE(d.ui->DirectoryListBox1->item(0)->text(), "..");
}
