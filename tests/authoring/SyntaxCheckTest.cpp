/*
 * Tests the syntax-check window, which lists a checker's output lines for an editor.
 * Double-clicking a line of the form "line:column:..." asks the main services to move that
 * editor's caret there, one column further on. Lines that start with a letter do nothing. Nothing
 * happens either once the editor has been destroyed. The window deletes itself when it is closed.
 */
#include <gtest/gtest.h>

#include "RecordingServices.h"
#include "authoring/ui/SyntaxCheck.h"
#include "engine/editor/htmledit.h"
#include "ui_SyntaxCheckWin.h"


TEST(SyntaxCheckWin, ADoubleClickOnLineColumnJumpsOneColumnOn) {
    TRecordingServices services;
    auto* editor = new TVeHtmlEditor;
    QPointer<TSyntaxCheckWin> win = CreateSyntaxCheckWindow(
        nullptr, editor, {"Using SGML catalog: /sgml/catalog", "12:5:E: element \"FOO\" undefined", "No:1:x"});
    EXPECT_EQ(win->objectName(), "SyntaxCheckWin");
    EXPECT_EQ(win->windowTitle(), "Check HTML Syntax");
    ASSERT_EQ(win->ui->ListBox1->count(), 3);
    QListWidget* list = win->ui->ListBox1;
    // Row 0 is the catalog notice and row 2 starts with "No", so neither leads anywhere.
    for (int row : {0, 2}) emit list->itemDoubleClicked(list->item(row));
    EXPECT_TRUE(services.Jumps.empty());  // lines that start with a letter do nothing
    emit list->itemDoubleClicked(list->item(1));
    ASSERT_EQ(services.Jumps.size(), 1u);
    EXPECT_EQ(services.Jumps[0].Editor, editor);
    EXPECT_EQ(services.Jumps[0].Para, 12);
    // "12:5:E:..." gives paragraph 12 and position 6, one column after the reported 5.
    EXPECT_EQ(services.Jumps[0].Pos, 6);

    delete editor;  // the checked document is closed: no jump into a freed editor
    emit list->itemDoubleClicked(list->item(1));
    EXPECT_EQ(services.Jumps.size(), 1u);

    win->show();
    win->close();
    // The window schedules its own deletion on close. Running the pending deferred deletes lets
    // the QPointer see that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(win.isNull());  // frees itself on close
}
