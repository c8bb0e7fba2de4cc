/*
 * Drives the Document Properties dialog through EditDocumentProperties, which reads the page's
 * head and BODY tag, lets the user change them, and hands back the new title, keywords,
 * stylesheet, BGSOUND and BODY tags and document type in a TDocPropsResult. WithRealDialog runs
 * the first lambda against the live dialog that the second lambda opens, while a TDialogScript
 * answers the colour picker, META and new document type dialogs it opens in turn. A separate test
 * presses the background box's browse buttons directly.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include "DialogDriver.h"
#include "authoring/ui/BgBox.h"
#include "ui_DocInfoDlg.h"
#include "ui_TBackgroundBox.h"

namespace {
// The head carries a BGSOUND tag with LOOP="infinite", so the loop box opens checked and its count
// edit disabled.
const char* const kHead =
    "<HEAD>\r\n<TITLE>Home</TITLE>\r\n<META NAME=\"Keywords\" CONTENT=\"a, b\">\r\n"
    "<BGSOUND SRC=\"Tune.wav\" LOOP=\"infinite\">\r\n"
    "<LINK REL=\"STYLESHEET\" TYPE=\"text/css\" HREF=\"Site.css\">\r\n</HEAD>";
}  // namespace

TEST(DocumentProperties, OpensOnThePageAndGivesWhatToWrite) {
    TFreshConfig cfg;
    TDocPropsResult r;
    ASSERT_TRUE(WithRealDialog(
        [](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Document Properties");
            EXPECT_EQ(w->findChild<QLineEdit*>("TitleEdit")->text(), "Home");
            EXPECT_EQ(w->findChild<QComboBox*>("DocTypeCombo")->count(), 22);
            EXPECT_TRUE(w->findChild<QCheckBox*>("LoopCheck")->isChecked());
            EXPECT_FALSE(w->findChild<QLineEdit*>("LoopEdit")->isEnabled());
            // Unchecking the loop box enables the count, and the count then written, 2, replaces
            // "infinite" in the returned BGSOUND tag.
            Click(w, "LoopCheck");
            EXPECT_TRUE(w->findChild<QLineEdit*>("LoopEdit")->isEnabled());
            SetEdit(w, "LoopEdit", "2");
            SetEdit(w, "TitleEdit", "Home \"page\" & more");
            {
                TDialogScript script;  // the colour picker and the META dialog answer from here
                // The picked colour 0xFFFFFF comes back in the BODY tag as the lower-case
                // BGCOLOR="#ffffff".
                script.Answer(TDialogAnswer{mrOk, true, "", 0xFFFFFF});
                Click(w, "BGButton");
                script.AnswerButton(mrOk);
                Click(w, "DocInfoButton");
                script.Answer(TDialogAnswer::Accepted("<!DOCTYPE HTML>"));
                Click(w, "NewDocTypeButton");
            }
            SetCombo(w, "DocTypeCombo", "<!DOCTYPE HTML>");
            Click(w, "OKBtn");
        },
        [&] {
            return EditDocumentProperties(nullptr, false, "", kHead, "<BODY TEXT=\"#000080\" BACKGROUND=\"Sky.GIF\">",
                                          r);
        }));
    // The title keeps its quotes and ampersand as typed, without entities.
    EXPECT_EQ(r.Title, "Home \"page\" & more");
    EXPECT_EQ(r.Keywords, "a, b");
    EXPECT_EQ(r.StyleSheet, "Site.css");
    EXPECT_EQ(r.BGSoundTag, "<BGSOUND SRC=\"Tune.wav\" LOOP=\"2\">");
    // TEXT and BACKGROUND are carried over from the page's BODY tag alongside the newly picked
    // BGCOLOR.
    EXPECT_EQ(r.BodyTag, "<BODY BACKGROUND=\"Sky.GIF\" BGCOLOR=\"#ffffff\" TEXT=\"#000080\">");
    EXPECT_EQ(r.DocType, "<!DOCTYPE HTML>");
    TStringList types;
    LoadDocTypes(types);
    // 22 types were offered before; the one added through NewDocTypeButton makes 23.
    EXPECT_EQ(types.Count(), 23);  // the new type was stored

    // Defaults give a bare BODY; a frameset page has no body part.
    ASSERT_TRUE(WithRealDialog([](QWidget* w) { Click(w, "DefaultsButton"), Click(w, "OKBtn"); },
                               [&] { return EditDocumentProperties(nullptr, false, "", "", "<BODY TEXT=\"red\">", r); }));
    EXPECT_EQ(r.BodyTag, "<BODY>");
    // Defaults also resets the title to "Document Title" and drops the sound tag.
    EXPECT_EQ(r.Title, "Document Title");
    EXPECT_EQ(r.BGSoundTag, "");
    ASSERT_TRUE(WithRealDialog(
        [](QWidget* w) {
            // With the frameset flag set, the caption gains a suffix, the background colour button
            // is disabled and no BODY tag is returned.
            EXPECT_EQ(w->windowTitle(), "Document Properties - FRAMSET Document");
            EXPECT_FALSE(w->findChild<QWidget*>("BGButton")->isEnabled());
            Click(w, "OKBtn");
        },
        [&] { return EditDocumentProperties(nullptr, true, "", kHead, "", r); }));
    EXPECT_EQ(r.BodyTag, "");
}

TEST(DocumentProperties, BrowsedNamesKeepTheirCase) {
    TFreshConfig cfg;
    TTBackgroundBox box;
    TDialogScript script;
    script.Answer(TDialogAnswer::Accepted("/media/Sounds/Sea Shore.WAV"));
    box.SoundBrowseButtonClick();
    script.Answer(TDialogAnswer::Accepted("/web/Styles/Main.CSS"));
    box.CSSBrowseButtonClick();
    script.Answer(TDialogAnswer::Accepted("/web/Pics/Tile.PNG"));
    box.ImageBrowseButtonClick();
    // Each browse keeps only the file name from the chosen path, with its case unchanged.
    EXPECT_EQ(box.ui->SoundPathEdit->text(), "Sea Shore.WAV");
    EXPECT_EQ(box.ui->CSSEdit->text(), "Main.CSS");
    EXPECT_EQ(box.ui->ImagePathEdit->text(), "Tile.PNG");
    box.show();
    box.ui->PaintBox1->repaint();  // the sample paints without a fault
}
