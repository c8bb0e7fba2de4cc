/*
 * Drives the RTF import dialog through its real widgets and through AskRTFImport, which fills a
 * TRTFImportChoice. The files chosen with Browse appear in the edit box joined by blanks, and the
 * check boxes become the choice's switches. The dialog gives no result when no file is named.
 */
#include <gtest/gtest.h>

#include <QCheckBox>

#include "DialogDriver.h"
#include "authoring/ui/RTFImport.h"
#include "ui_RTFImportDlg.h"

TEST(RTFImportDlg, BrowsedFilesAndSwitches) {
    TRTFImportChoice choice;
    // WithRealDialog runs the first function on the dialog that the second one opens, and returns
    // its result.
    ASSERT_TRUE(WithRealDialog(
        [](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Import RTF Files");
            EXPECT_EQ(w->findChild<QCheckBox*>("NoFontColor")->text(), "Don't generate <FONT COLOR> tags");
            {
                // The script answers the file dialog that Browse opens, returning two names
                // separated by a line end. Its own scope ends the answer before the clicks that
                // follow.
                TDialogScript script;
                script.Answer(TDialogAnswer::Accepted("/docs/Letter One.rtf\n/docs/b.rtf"));
                Click(w, "BrowseButton");
            }
            EXPECT_EQ(w->findChild<QLineEdit*>("Edit1")->text(), "/docs/Letter One.rtf /docs/b.rtf ");
            Click(w, "NoFontFace");
            Click(w, "NoFontSize");
            Click(w, "OKBtn");
        },
        [&] { return AskRTFImport(nullptr, choice); }));
    // The name with a blank stays whole in the choice, even though the edit box shows the names
    // joined by blanks.
    EXPECT_EQ(choice.Files, (std::vector<std::string>{"/docs/Letter One.rtf", "/docs/b.rtf"}));
    EXPECT_TRUE(choice.NoFontFace);
    EXPECT_FALSE(choice.NoFontColor);
    EXPECT_TRUE(choice.NoFontSize);

    TRTFImportDlg d;
    d.ui->Edit1->setText("/a.rtf  /b.rtf");
    // Typed text is split at runs of blanks, and empty pieces are dropped.
    EXPECT_EQ(d.Files(), (std::vector<std::string>{"/a.rtf", "/b.rtf"}));
    d.ui->Edit1->clear();
    TDialogScript script;
    script.AnswerButton(mrOk);
    // OK is answered, but an empty edit box still makes AskRTFImport return false.
    EXPECT_FALSE(AskRTFImport(nullptr, choice));  // no file named
}
