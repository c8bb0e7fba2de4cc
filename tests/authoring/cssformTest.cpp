/*
 * Exercises the CSS editor window over a fixture style sheet. Loading spreads each ruleset's
 * declarations, shorthands included, over per-property combos, and edits to the combos flow back
 * into the TCSS model, the memo, the window title and the saved file. TDialogScript answers the
 * dialogs the editor opens and records each one it sees in Shown. The fixture mixes parsed
 * rulesets with an import, a media block and an unknown declaration, so that saving can be checked
 * to keep what the editor does not parse.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>

#include "TestUtil.h"
#include "authoring/krvcss.h"
#include "authoring/ui/cssform.h"
#include "platform/Dialogs.h"

namespace {

// The editor lists three rulesets, H1, P.note and BODY; the @import, the @media block and "_zoom:
// 1" are kept as they were read.
const char* const kFixture =
    "@import url(base.css);\r\n"
    "H1 { font: italic bold 12pt Arial; color: navy; margin: 1px 2px 3px }\r\n"
    "P.note { background: #fff url(a.gif) no-repeat fixed top 50%; list-style: square inside;\r\n"
    "  padding: 1.5em; text-indent: -2px; width: auto; font-family: \"Times New Roman\", serif }\r\n"
    "@media print { H1 { color: black } }\r\n"
    "BODY { _zoom: 1; border-width: thin 3px }\r\n";

std::string Text(QComboBox* c) { return c->currentText().toStdString(); }

// The editor is held in a QPointer so that tests which close it can see whether it has been
// deleted. TearDown deletes whatever is left, and data() is null once the editor is gone.
class CSSEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("site.css", kFixture);
        editor = new TCSSEditor;
        editor->LoadFromFile(dir.File("site.css"));
    }
    void TearDown() override { delete editor.data(); }
    // Selecting a row loads that ruleset into the combos; the selector must match exactly one row.
    void Choose(const char* selector) {
        auto items = editor->ListBox1()->findItems(selector, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        editor->ListBox1()->setCurrentItem(items[0]);
    }
    // Writes the editor's current model, not the file, so it shows edits before any save.
    std::string Saved() {
        TStringList lines;
        editor->CSS()->SaveToStrings(lines);
        return lines.Text();
    }
    TTempDir dir;
    QPointer<TCSSEditor> editor;
};

}  // namespace

TEST_F(CSSEditorTest, LoadingFillsTheListAndTheCombosWithShorthandsSpread) {
    EXPECT_EQ(editor->objectName(), "CSSEditor");
    EXPECT_EQ(editor->windowTitle().toStdString(), "CSS Editor - " + dir.File("site.css"));
    ASSERT_EQ(editor->ListBox1()->count(), 3);
    EXPECT_EQ(editor->ListBox1()->currentRow(), 0);
    // H1: the font shorthand over style, weight, size and family; margin's three values.
    EXPECT_TRUE(editor->ShorthandBox("font")->isChecked());
    EXPECT_EQ(Text(editor->Combo("font-style")), "italic");
    EXPECT_EQ(Text(editor->Combo("font-weight")), "bold");
    EXPECT_EQ(Text(editor->Combo("font-size")), "12");
    EXPECT_EQ(Text(editor->UnitsCombo("font-size")), "pt");
    EXPECT_EQ(Text(editor->Combo("font-family")), "Arial");
    EXPECT_EQ(Text(editor->Combo("color")), "navy");
    EXPECT_TRUE(editor->ShorthandBox("margin")->isChecked());
    // "1px 2px 3px" has three values, so left repeats right: top 1, right 2, bottom 3, left 2.
    const char* margins[] = {"1", "2", "3", "2"};
    const char* sides[] = {"margin-top", "margin-right", "margin-bottom", "margin-left"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Text(editor->Combo(sides[i])), margins[i]) << sides[i];
    EXPECT_NE(editor->Memo2()->toPlainText().indexOf("color : navy;"), -1);

    Choose("P.note");
    EXPECT_FALSE(editor->ShorthandBox("font")->isChecked());
    EXPECT_TRUE(editor->ShorthandBox("background")->isChecked());
    EXPECT_EQ(Text(editor->Combo("background-color")), "#fff");
    EXPECT_EQ(Text(editor->Combo("background-image")), "url(a.gif)");
    EXPECT_EQ(Text(editor->Combo("background-repeat")), "no-repeat");
    EXPECT_EQ(Text(editor->Combo("background-attachment")), "fixed");
    // The first flag picks the second position value and the second flag picks its unit combo:
    // "top 50%" gives "top", then "50" with "%".
    EXPECT_EQ(Text(editor->BgPosCombo(false, false)), "top");
    EXPECT_EQ(Text(editor->BgPosCombo(true, false)), "50");
    EXPECT_EQ(Text(editor->BgPosCombo(true, true)), "%");
    EXPECT_TRUE(editor->ShorthandBox("list-style")->isChecked());
    EXPECT_EQ(Text(editor->Combo("list-style-type")), "square");
    EXPECT_EQ(Text(editor->Combo("list-style-position")), "inside");
    EXPECT_EQ(Text(editor->Combo("padding-left")), "1.5");
    EXPECT_EQ(Text(editor->UnitsCombo("padding-left")), "em");
    EXPECT_EQ(Text(editor->Combo("text-indent")), "-2");
    EXPECT_EQ(Text(editor->Combo("width")), "auto");
    EXPECT_EQ(Text(editor->UnitsCombo("width")), "");
    // The quoted family is shown unquoted, with its names joined by ", ".
    EXPECT_EQ(Text(editor->Combo("font-family")), "Times New Roman, serif");
    // P.note has no color, so the navy from H1 must be cleared rather than carried over.
    EXPECT_EQ(Text(editor->Combo("color")), "");  // emptied from the ruleset before

    Choose("BODY");
    EXPECT_EQ(Text(editor->Combo("border-top-width")), "thin");
    EXPECT_EQ(Text(editor->Combo("border-right-width")), "3");
    EXPECT_EQ(Text(editor->Combo("border-left-width")), "3");
    // border-width alone does not check the border shorthand; "thin 3px" has two values, so 3 goes
    // to both right and left.
    EXPECT_FALSE(editor->ShorthandBox("border")->isChecked());
    // Loading and switching rulesets do not count as edits.
    EXPECT_FALSE(editor->Modified());
}

TEST_F(CSSEditorTest, EditsReachTheMemoTheSourceAndTheFile) {
    Choose("P.note");
    // Touching a decimal margin keeps its decimal point.
    editor->UnitsCombo("padding-left")->setEditText("px");
    EXPECT_NE(Saved().find("padding-left : 1.5px;"), std::string::npos);
    // A word takes no unit.
    editor->UnitsCombo("width")->setEditText("px");
    EXPECT_NE(Saved().find("width : auto;"), std::string::npos);
    // An emptied combo drops its declaration.
    editor->Combo("text-indent")->setEditText("");
    EXPECT_EQ(Saved().find("text-indent"), std::string::npos);
    // Items are offered without trailing blanks.
    editor->Combo("font-weight")->setCurrentIndex(editor->Combo("font-weight")->findText("normal"));
    // Index 0 of background-repeat is the value saved as "repeat" in the file checked below.
    editor->Combo("background-repeat")->setCurrentIndex(0);
    editor->Combo("font-family")->setEditText("Arial, Helvetica");
    editor->BgPosCombo(false, false)->setEditText("10");
    editor->BgPosCombo(false, true)->setEditText("px");
    const std::string memo = editor->Memo2()->toPlainText().toStdString();
    EXPECT_NE(memo.find("font-weight : normal;"), std::string::npos) << memo;
    // Family names are joined by commas with no blank in the written text.
    EXPECT_NE(memo.find("font-family : Arial,Helvetica;"), std::string::npos) << memo;
    // Only the first position value changed, so the second keeps "50%".
    EXPECT_NE(memo.find("background-position : 10px 50%;"), std::string::npos) << memo;
    EXPECT_TRUE(editor->Modified());
    EXPECT_NE(editor->windowTitle().indexOf(" [Modified]"), -1);

    ASSERT_TRUE(editor->SaveButtonClick());
    EXPECT_FALSE(editor->Modified());
    const std::string file = dir.Read("site.css");
    // The file uses two-blank indents and CRLF line ends.
    EXPECT_NE(file.find("  background-repeat : repeat;\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("  font-family : Arial,Helvetica;\r\n"), std::string::npos);
    // Nothing the editor does not understand is lost.
    EXPECT_NE(file.find("@import url(base.css);"), std::string::npos);
    EXPECT_NE(file.find("@media print { H1 { color: black } }"), std::string::npos);
    EXPECT_NE(file.find("  _zoom: 1;"), std::string::npos);
    // The saved file reads back to the same model.
    TCSS again;
    again.LoadFromFile(dir.File("site.css"));
    TStringList lines;
    again.SaveToStrings(lines);
    // Saving and reloading is a fixed point: the file parses back to the same written text.
    EXPECT_EQ(lines.Text(), Saved());
}

TEST_F(CSSEditorTest, ColourAndBrowseButtonsApplyTheirChoice) {
    TDialogScript script;
    // Answers are given in the order the dialogs appear: first the colour dialog, then the open
    // dialog from BrowseClick.
    script.AnswerButton(mrOk);  // the colour dialog, on "navy"
    script.Answer(TDialogAnswer::Accepted(dir.File("back.gif")));
    editor->ColorButtonClick(editor->Combo("color"));
    // Navy is RGB(0, 0, 128), written back in hex form.
    EXPECT_EQ(Text(editor->Combo("color")), "#000080");
    editor->BrowseClick();
    EXPECT_EQ(script.Shown[1].Caption, "Select Background Image");
    const std::string saved = Saved();
    EXPECT_NE(saved.find("color : #000080;"), std::string::npos);
    EXPECT_NE(saved.find("background-image : url(" + dir.File("back.gif") + ");"), std::string::npos) << saved;
}

TEST_F(CSSEditorTest, NewSelectorAcceptsIDAndContextualSelectors) {
    const struct {
        const char* Selector;
        const char* Message;  // nullptr: added
    } cases[] = {{"P#intro", nullptr}, {"DIV EM", nullptr}, {"A:link", nullptr}, {"H1", "Selector already exists"},
                 {"", "Invalid selector"}, {"P > B", "Invalid selector"}, {"DIV  P", "Invalid selector"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Selector);
        TDialogScript script;
        const int before = editor->ListBox1()->count();
        // Refusals show a message and leave the list length unchanged; a duplicate, an empty text,
        // a child combinator and a double blank are all refused.
        editor->AddSelector(c.Selector);
        if (c.Message) {
            ASSERT_EQ(script.Shown.size(), 1u);
            EXPECT_EQ(script.Shown[0].Text, c.Message);
            EXPECT_EQ(editor->ListBox1()->count(), before);
        } else {
            EXPECT_TRUE(script.Shown.empty());
            EXPECT_EQ(editor->ListBox1()->currentItem()->text().toStdString(), c.Selector);
            EXPECT_EQ(editor->ListBox1()->count(), before + 1);
        }
    }
    // OK in the dialog before any combo changed gives an empty selector, which is refused.
    TDialogScript script;
    script.AnswerButton(mrOk);
    editor->NewSelectorClick();
    // The first recorded dialog is the selector dialog and the second is the refusal message.
    ASSERT_EQ(script.Shown.size(), 2u);
    EXPECT_EQ(script.Shown[0].Caption, "New Selector");
    EXPECT_EQ(script.Shown[1].Text, "Invalid selector");
    // A new ID selector survives a save and a load.
    ASSERT_TRUE(editor->SaveButtonClick());
    // Reloading replaces the list, so finding the new selectors shows they were written and parsed
    // back.
    editor->LoadFromFile(dir.File("site.css"));
    EXPECT_EQ(editor->ListBox1()->findItems("P#intro", Qt::MatchExactly).size(), 1);
    EXPECT_EQ(editor->ListBox1()->findItems("DIV EM", Qt::MatchExactly).size(), 1);
}

TEST_F(CSSEditorTest, ViewSourceShowsTheWrittenLines) {
    TDialogScript script;
    script.AnswerButton(mrOk);
    editor->ViewSourceClick();
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Kind, "ShowModal");
    EXPECT_EQ(script.Shown[0].Caption, "View Source");
}

TEST_F(CSSEditorTest, CopyAsStyleBlock) {
    editor->CopyClick();
    const std::string clip = QGuiApplication::clipboard()->text().toStdString();
    // rfind with a start of 0 checks that the clip begins with the STYLE opening, the hide comment
    // and the import.
    EXPECT_EQ(clip.rfind("<STYLE TYPE=\"text/css\">\n<!-- /* Hide from browsers that do not understand CSS */\n@import url(base.css);\n", 0), 0u)
        << clip;
    EXPECT_NE(clip.find("\n-->\n</STYLE>\n"), std::string::npos);
    // The block reads back as the style sheet.
    TCSS back;
    // LoadFromText skips the tags and the HTML comment markers, so the block parses as the sheet
    // itself.
    back.LoadFromText(clip);
    TStringList lines;
    back.SaveToStrings(lines);
    EXPECT_EQ(lines.Text(), Saved());
}

TEST_F(CSSEditorTest, ClosePromptKeepsTheEditsWhenTheSaveIsCancelled) {
    Choose("H1");
    editor->Combo("color")->setEditText("red");
    {
        TDialogScript script;
        script.Answer(TDialogAnswer::Cancelled());
        EXPECT_FALSE(editor->SaveAs());
        EXPECT_EQ(editor->FileName(), dir.File("site.css"));  // a cancelled Save As keeps the name
    }
    TDialogScript script;
    script.AnswerButton(mrCancel);
    // Cancel at the close prompt refuses the close, so the window and its edits remain.
    EXPECT_FALSE(editor->close());
    ASSERT_FALSE(editor.isNull());
    script.AnswerButton(mrYes);
    EXPECT_TRUE(editor->close());  // saved to its file, then freed
    // The editor is freed through a deferred delete, so posted DeferredDelete events must be run
    // before the QPointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
    EXPECT_NE(dir.Read("site.css").find("color : red;"), std::string::npos);
}

TEST(CSSEditor, NewEditorWithoutSelectorSaysSoAndSaveAsksForAName) {
    TTempDir dir;
    QPointer<TCSSEditor> editor = new TCSSEditor;
    // Without a file the title has no name part.
    EXPECT_EQ(editor->windowTitle(), "CSS Editor");
    {
        TDialogScript script;
        // With no ruleset selected each edit shows an error: a value combo gives the longer
        // message and a unit combo the short one, and neither marks the sheet modified.
        editor->Combo("color")->setEditText("red");
        editor->UnitsCombo("margin-top")->setEditText("px");
        ASSERT_EQ(script.Shown.size(), 2u);
        EXPECT_EQ(script.Shown[0].Text, "Error: No selector.  Click on the 'New Selector' button to create one.");
        EXPECT_EQ(script.Shown[1].Text, "Error: No selector");
        EXPECT_FALSE(editor->Modified());
    }
    editor->AddSelector("H1");
    editor->Combo("color")->setEditText("red");
    ASSERT_TRUE(editor->Modified());
    {
        // Yes at the close prompt, then a cancelled save dialog: the window stays with its edits.
        TDialogScript script;
        script.AnswerButton(mrYes);
        EXPECT_FALSE(editor->close());
        ASSERT_EQ(script.Shown.size(), 2u);
        EXPECT_EQ(script.Shown[0].Text, "Save changes to style sheet?");
        // The editor has no file name yet, so Yes at the prompt opens a Save dialog.
        EXPECT_EQ(script.Shown[1].Kind, "Save");
        ASSERT_FALSE(editor.isNull());
        EXPECT_TRUE(editor->Modified());
    }
    {
        TDialogScript script;
        script.Answer(TDialogAnswer::Accepted(dir.File("new.css")));
        ASSERT_TRUE(editor->SaveButtonClick());
        EXPECT_EQ(editor->windowTitle().toStdString(), "CSS Editor - " + dir.File("new.css"));
        // The file holds only the new ruleset, in CRLF lines with a final line end.
        EXPECT_EQ(dir.Read("new.css"), "H1 {\r\n  color : red;\r\n}\r\n");
    }
    // A file that cannot be read leaves the editor as it was.
    EXPECT_THROW(editor->LoadFromFile(dir.File("missing.css")), EFOpenError);
    EXPECT_EQ(editor->ListBox1()->count(), 1);
    delete editor.data();
}
