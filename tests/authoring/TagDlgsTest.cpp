/*
 * Drives each element dialog through its real Qt window. A case table pairs an entry call and a
 * starting tag with the actions taken in the window, and RunCase performs those actions, presses
 * OK and returns the text and end text the dialog produced. Further tests cover cancel and empty
 * choices, quote and ampersand round trips, font faces and sizes, two small choice dialogs, style
 * sheet insertion from the editor or a file, and each dialog's help topic.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>

#include "DialogDriver.h"
#include "RecordingServices.h"
#include "authoring/TagBuild.h"
#include "authoring/ui/TagDlgs.h"
#include "authoring/ui/BgBox.h"
#include "authoring/ui/InsertURL.h"
#include "ui_FontDlg.h"
#include "ui_InsertURLBox.h"
#include "ui_TBackgroundBox.h"
#include "ui_HRBox.h"
#include "ui_PBox.h"

namespace {

using TEntry = std::function<bool(const std::string& tag, TTagDialogResult& out)>;

// Name labels failures; Tag is the starting tag, empty for a new element; Act changes fields
// before OK; Text and EndText are the expected results.
struct TCase {
    const char* Name;
    TEntry Entry;
    const char* Tag;
    std::function<void(QWidget*)> Act;
    const char* Text;
    const char* EndText;
};

TTagDialogResult RunCase(const TCase& c, bool& ok) {
    TTagDialogResult out;
    // WithRealDialog runs the first function on the dialog the second one opens; ok gets the
    // entry's result, false if the dialog was not accepted.
    ok = WithRealDialog(
        [&c](QWidget* w) {
            c.Act(w);
            Click(w, "OKBtn");
        },
        [&] { return c.Entry(c.Tag, out); });
    return out;
}

// Used for cases that only read a tag in and press OK, checking how the dialog writes it back.
void Nothing(QWidget*) {}

}  // namespace

// Every element dialog through the real Qt dialog: a new tag from typed fields, and an edited
// tag read back into the fields and written again.
TEST(TagDialogs, EachDialogBuildsItsTag) {
    const std::vector<std::string> noClasses;
    const TCase cases[] = {
        {"a new rule, first alignment preselected", [](auto& t, auto& o) { return EditHRTag(nullptr, t, o); }, "",
         [](QWidget* w) {
             SetEdit(w, "SizeEdit", "3");
             SetEdit(w, "WidthEdit", "50%");
             Click(w, "NoShadeCheck");
         },
         "<HR ALIGN=\"left\" SIZE=3 WIDTH=50% NOSHADE>", ""},
        {"an edited rule", [](auto& t, auto& o) { return EditHRTag(nullptr, t, o); },
         "<hr align=center size=5 noshade>", Nothing, "<HR ALIGN=\"center\" SIZE=5 NOSHADE>", ""},
        {"a new paragraph container",
         [&](auto& t, auto& o) { return EditParagraphTag(nullptr, "P", "Paragraph", {"note"}, t, o); }, "",
         [](QWidget* w) {
             SetCombo(w, "AlignCombo", "center");
             SetCombo(w, "ClassCombo", "note");
         },
         "<P ALIGN=\"center\" CLASS=\"note\">", "</P>"},
        {"an edited division loses its end tag",
         [&](auto& t, auto& o) { return EditParagraphTag(nullptr, "DIV", "Division", noClasses, t, o); },
         "<DIV CLASS=\"x\" NOWRAP>", Nothing, "<DIV CLASS=\"x\" NOWRAP>", ""},
        {"an empty marquee", [](auto& t, auto& o) { return EditMarqueeTag(nullptr, t, o); }, "", Nothing,
         "<MARQUEE>", "</MARQUEE>"},
        {"an edited marquee written with the British attribute",
         [](auto& t, auto& o) { return EditMarqueeTag(nullptr, t, o); },
         "<MARQUEE BEHAVIOUR=\"slide\" LOOP=\"2\" BGCOLOR=\"#ff0000\">", Nothing,
         "<MARQUEE BEHAVIOR=\"slide\" LOOP=\"2\" BGCOLOR=\"#ff0000\">", ""},
        {"a spacer", [](auto& t, auto& o) { return EditSpacerTag(nullptr, t, o); }, "",
         [](QWidget* w) {
             SetCombo(w, "TypeCombo", "horizontal");
             SetEdit(w, "SizeEdit", "10");
         },
         "<SPACER TYPE=\"horizontal\" SIZE=\"10\">", ""},
        {"multiple columns", [](auto& t, auto& o) { return EditMultiColTag(nullptr, t, o); }, "",
         [](QWidget* w) {
             SetEdit(w, "ColsEdit", "2");
             SetEdit(w, "GutterEdit", "8");
         },
         "<MULTICOL COLS=\"2\" GUTTER=\"8\">", "</MULTICOL>"},
        {"a video looping for ever", [](auto& t, auto& o) { return EditVideoTag(nullptr, t, o); }, "",
         [](QWidget* w) {
             SetEdit(w, "VideoEdit", "Clip.avi");
             SetEdit(w, "LoopEdit", "3");
             Click(w, "ControlsCheckBox");
             Click(w, "InfiniteCheckBox");
             // Checking Infinite disables the loop count, and LOOP is written as "infinite"
             // instead of 3.
             EXPECT_FALSE(w->findChild<QLineEdit*>("LoopEdit")->isEnabled());
         },
         "<IMG DYNSRC=\"Clip.avi\" CONTROLS LOOP=\"infinite\">", ""},
        {"an edited video with a loop count", [](auto& t, auto& o) { return EditVideoTag(nullptr, t, o); },
         "<IMG DYNSRC=\"a.avi\" LOOP=\"2\" LOOPDELAY=\"100\">", Nothing,
         "<IMG DYNSRC=\"a.avi\" LOOP=\"2\" LOOPDELAY=\"100\">", ""},
        {"an applet with one parameter", [](auto& t, auto& o) { return EditAppletTag(nullptr, t, o); }, "",
         [](QWidget* w) {
             SetEdit(w, "CodeEdit", "Clock.class");
             SetEdit(w, "WidthEdit", "100");
             // Each grid row with a name becomes one PARAM line between the applet's start and end
             // tags.
             SetCell(w, "ParamsGrid", 1, 0, "speed");
             SetCell(w, "ParamsGrid", 1, 1, "fast");
         },
         "<APPLET CODE=\"Clock.class\" WIDTH=\"100\">\r\n  <PARAM NAME=\"speed\" VALUE=\"fast\">\r\n</APPLET>\r\n", ""},
        {"a form input", [](auto& t, auto& o) { return EditInputTag(nullptr, t, o); }, "",
         [](QWidget* w) {
             SetCombo(w, "TypeCombo", "checkbox");
             SetEdit(w, "NameEdit", "agree");
             Click(w, "Checked");
         },
         "<INPUT TYPE=\"checkbox\" NAME=\"agree\" CHECKED>", ""},
        {"a text area", [](auto& t, auto& o) { return EditTextAreaTag(nullptr, t, o); }, "",
         [](QWidget* w) {
             SetEdit(w, "RowsEdit", "4");
             SetEdit(w, "ColsEdit", "40");
         },
         "<TEXTAREA ROWS=\"4\" COLS=\"40\">\r\n", "\r\n</TEXTAREA>"},
        {"a select list skips empty options", [](auto&, auto& o) { return EditSelectBlock(nullptr, o); }, "",
         [](QWidget* w) {
             SetCell(w, "StringGrid1", 0, 0, "One");
             // Row 1 is left empty and gives no OPTION line.
             SetCell(w, "StringGrid1", 2, 0, "Three");
         },
         "<SELECT>\r\n  <OPTION>One</OPTION>\r\n  <OPTION>Three</OPTION>\r\n</SELECT>", ""},
        {"a JavaScript block", [](auto& t, auto& o) { return EditScriptTag(nullptr, t, o); }, "",
         [](QWidget* w) { SetCombo(w, "ComboBox1", "JavaScript"); },
         "<SCRIPT LANGUAGE=\"JavaScript\">\r\n<!-- // Hide from non JavaScript Browsers\r\n\r\n//-->\r\n"
         "</SCRIPT>\r\n\r\n",
         ""},
        {"an edited script tag", [](auto& t, auto& o) { return EditScriptTag(nullptr, t, o); },
         "<SCRIPT LANGUAGE=\"VBScript\">", Nothing, "<SCRIPT LANGUAGE=\"VBScript\">", ""},
        {"a table cell", [](auto& t, auto& o) { return EditCellTag(nullptr, t, o); }, "<TD WIDTH=\"10\">",
         [](QWidget* w) { SetEdit(w, "ColorEdit", "#ff0000"); }, "<TD WIDTH=\"10\" BGCOLOR=\"#ff0000\">", ""},
        {"an element from the style sheet",
         [](auto&, auto& o) { return ChooseStyleSheetElement(nullptr, {"H1", "P.note"}, o); }, "",
         [](QWidget* w) { w->findChild<QListWidget*>("ElementListBox")->setCurrentRow(1); },
         "<P CLASS=\"note\">", "</P>"},
    };
    for (const TCase& c : cases) {
        bool ok = false;
        const TTagDialogResult r = RunCase(c, ok);
        EXPECT_TRUE(ok) << c.Name;
        EXPECT_EQ(r.Text, c.Text) << c.Name;
        EXPECT_EQ(r.EndText, c.EndText) << c.Name;
    }
}

TEST(TagDialogs, CancelInsertsNothingAndAnEmptyScriptLanguageGivesNothing) {
    {
        TDialogScript script;
        // The scripted answer closes the dialog with Cancel, so the entry returns false and leaves
        // out as it was.
        script.AnswerButton(mrCancel);
        TTagDialogResult out{"untouched", ""};
        EXPECT_FALSE(EditHRTag(nullptr, "", out));
        EXPECT_EQ(out.Text, "untouched");
        ASSERT_EQ(script.Shown.size(), 1u);
        EXPECT_EQ(script.Shown[0].Caption, "Horizontal Rule");
    }
    TTagDialogResult out;
    EXPECT_FALSE(WithRealDialog(
        [](QWidget* w) {
            // An empty language makes even OK return false.
            SetCombo(w, "ComboBox1", "");
            Click(w, "OKBtn");
        },
        [&] { return EditScriptTag(nullptr, "", out); }));
}

// A value with a quote and one with an ampersand, each edited twice through the real dialog,
// come back as typed.
TEST(TagDialogs, QuoteAndAmpersandSurviveTwoEdits) {
    for (const std::string& typed : {std::string("big \"red\" note"), std::string("fish&chips")}) {
        std::string tag;
        {
            bool ok = false;
            const TCase first{"", [](auto& t, auto& o) { return EditParagraphTag(nullptr, "P", "Paragraph", {}, t, o); },
                              "", [typed](QWidget* w) { SetCombo(w, "ClassCombo", typed); }, "", ""};
            tag = RunCase(first, ok).Text;
        }
        const std::string built = tag;
        for (int edit = 0; edit < 2; ++edit) {
            bool ok = false;
            std::string seen;
            const TCase again{"", [](auto& t, auto& o) { return EditParagraphTag(nullptr, "P", "Paragraph", {}, t, o); },
                              tag.c_str(),
                              [&seen](QWidget* w) {
                                  // Reads what the dialog shows after loading the tag, which must
                                  // be the decoded value typed above.
                                  seen = w->findChild<QComboBox*>("ClassCombo")->currentText().toStdString();
                              },
                              "", ""};
            tag = RunCase(again, ok).Text;
            EXPECT_EQ(seen, typed);
        }
        // Two read-and-write rounds give back the tag first built, not a further encoded one.
        EXPECT_EQ(tag, built);
    }
}

TEST(TagDialogs, FontKeepsThreeFacesAndWritesSizesWithTheirSign) {
    TFontDlg d;
    // The names depend on the fonts installed, so only the first four list entries are used.
    ASSERT_GE(d.ui->FontList->count(), 4) << "the test needs four installed fonts";
    std::vector<std::string> four;
    for (int i = 0; i < 4; ++i) {
        d.ui->FontList->item(i)->setSelected(true);
        four.push_back(d.ui->FontList->item(i)->text().toStdString());
    }
    // Four faces are selected but only the first three are joined.
    EXPECT_EQ(JoinFontFaces(d.SelectedFaces()), four[0] + "," + four[1] + "," + four[2]);
    int size = 0;
    EXPECT_FALSE(d.Size(size));  // starts empty
    // Relative sizes allow down to -8; an absolute size has a minimum of 0.
    EXPECT_EQ(d.ui->SizeEdit->minimum(), -8);
    d.ui->AbsoluteCheck->setChecked(true);
    EXPECT_EQ(d.ui->SizeEdit->minimum(), 0);
    // Changing the mode alone leaves the size empty.
    EXPECT_FALSE(d.Size(size));
    d.ui->AbsoluteCheck->setChecked(false);
    d.SetSize(-2);
    d.ui->AbsoluteCheck->setChecked(true);  // -2 is below an absolute size: it becomes 1
    ASSERT_TRUE(d.Size(size));
    EXPECT_EQ(size, 1);

    const std::string face = four[1];
    const struct {
        const char* Tag;
        const char* Element;
        std::string Text, EndText;
    } cases[] = {{"<FONT SIZE=\"-2\">", "FONT", "<FONT SIZE=\"-2\">", ""},
                 {"<FONT SIZE=\"+3\" COLOR=\"red\">", "FONT", "<FONT SIZE=\"+3\" COLOR=\"red\">", ""},
                 {"<FONT SIZE=\"2\">", "FONT", "<FONT SIZE=\"2\">", ""},
                 {"", "BASEFONT", "<BASEFONT>", "</BASEFONT>"}};
    for (const auto& c : cases) {
        TTagDialogResult out;
        std::string title, prompt;
        ASSERT_TRUE(WithRealDialog(
            [&](QWidget* w) {
                title = w->windowTitle().toStdString();
                prompt = w->findChild<QLabel*>("SizeEditLabel")->text().toStdString();
                Click(w, "OKBtn");
            },
            [&] { return EditFontTag(nullptr, c.Element, c.Tag, out); }));
        EXPECT_EQ(out.Text, c.Text) << c.Tag;
        EXPECT_EQ(out.EndText, c.EndText) << c.Tag;
        EXPECT_EQ(title, std::string(c.Element) == "BASEFONT" ? "Base Font" : "Font");
        if (std::string(c.Element) == "BASEFONT") {
            EXPECT_EQ(prompt, "Enter size 1-7:");
        }
    }
    TTagDialogResult out;
    ASSERT_TRUE(WithRealDialog([](QWidget* w) { Click(w, "OKBtn"); },
                               [&] { return EditFontTag(nullptr, "FONT", "<FONT FACE=\"" + face + "\">", out); }));
    EXPECT_EQ(out.Text, "<FONT FACE=\"" + face + "\">");
}

TEST(TagDialogs, SmallChoices) {
    std::string value = "P";
    ASSERT_TRUE(WithRealDialog(
        [](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Select Element");
            EXPECT_EQ(w->findChild<QLabel*>("ComboBox1Label")->text(), "Pick one:");
            // The combo holds exactly the two choices given.
            EXPECT_EQ(w->findChild<QComboBox*>("ComboBox1")->count(), 2);
            SetCombo(w, "ComboBox1", "TABLE");
            Click(w, "OKBtn");
        },
        [&] { return InputQueryCombo("Select Element", "Pick one:", {"P", "TABLE"}, value); }));
    EXPECT_EQ(value, "TABLE");

    TIntelliTagOptions o;
    ASSERT_TRUE(WithRealDialog(
        [](QWidget* w) {
            SetEdit(w, "SearchFor", "Note:");
            SetEdit(w, "FirstTag", "<B>");
            Click(w, "Containing");
            // Containing and Both come from separate groups, so clicking one leaves the other as
            // set.
            Click(w, "Both");
            Click(w, "CaseSensitive");
            Click(w, "OKBtn");
        },
        [&] { return AskIntelliTag(nullptr, o); }));
    EXPECT_EQ(o.Match, TIntelliTagOptions::Containing);
    EXPECT_EQ(o.Where, TIntelliTagOptions::Both);  // the two choices do not clear each other
    EXPECT_EQ(o.SearchFor, "Note:");
    EXPECT_EQ(o.FirstTag, "<B>");
    EXPECT_TRUE(o.CaseSensitive);
    // The confirmation option was not clicked and stays off.
    EXPECT_FALSE(o.RequireConfirmation);
}

TEST(TagDialogs, InsertStyleSheetFromTheEditorOrAFile) {
    TTempDir dir;
    dir.Write("My Site.css", "BODY { color: red }\r\nP { margin: 0 }\r\n");
    std::vector<std::string> lines;
    bool inHead = false;
    ASSERT_TRUE(WithRealDialog([](QWidget* w) { Click(w, "OKBtn"); },
                               [&] { return AskInsertStyleSheet(nullptr, {"H1 { }"}, lines, inHead); }));
    EXPECT_EQ(lines, std::vector<std::string>{"H1 { }"});
    EXPECT_FALSE(inHead);

    ASSERT_TRUE(WithRealDialog(
        [&dir](QWidget* w) {
            // No editor lines were given, so the editor choice is disabled and a file must be
            // used.
            EXPECT_FALSE(w->findChild<QAbstractButton*>("FromCSSEditorRadio")->isEnabled());
            {
                TDialogScript script;  // the open dialog answers from the script
                script.Answer(TDialogAnswer::Accepted(dir.File("My Site.css")));
                Click(w, "BrowseButton");
                // The file dialog is shown with the inserting dialog's caption.
                EXPECT_EQ(script.Shown.at(0).Caption, "Insert Style Sheet");
            }
            EXPECT_EQ(w->findChild<QLineEdit*>("FileNameEdit")->text().toStdString(), dir.File("My Site.css"));
            Click(w, "HeadCheck");
            Click(w, "OKBtn");
        },
        [&] { return AskInsertStyleSheet(nullptr, {}, lines, inHead); }));
    // The file's lines come back without their CRLF ends.
    EXPECT_EQ(lines, (std::vector<std::string>{"BODY { color: red }", "P { margin: 0 }"}));
    EXPECT_TRUE(inHead);
}

TEST(TagDialogs, HelpOpensTheDialogsTopic) {
    TRecordingServices services;
    THRBox hr;
    hr.ui->HelpBtn->click();
    TPBox p;
    p.ui->HelpBtn->click();
    TInsertURLBox link;
    link.ui->HelpBtn->click();
    TTBackgroundBox body;
    body.ui->HelpBtn->click();
    // Each help button records its own topic, in the order clicked.
    EXPECT_EQ(services.HelpTopics, (std::vector<std::string>{"hr", "paragraph", "link_url", "body"}));
}
