// The document window's style-sheet commands with the style sheet editor open (or not): an
// element of the sheet around the selection, a class added to a tag, a STYLE block at the caret
// or in the head. The dialogs are stood in for by the tool entries.

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "AppFixture.h"
#include "app/AuthoringTools.h"
#include "app/Childwin.h"
#include "authoring/krvcss.h"
#include "authoring/ui/cssform.h"
#include "engine/VeEditP.h"

namespace {

// Fixture for the style-sheet commands. It replaces the authoring tools' dialogs with fixed
// answers. The sheet is found only as a TCSSEditor child of the main window, which OpenSheet adds.
// The element chooser always takes ruleset 1 ("P.intro", the second rule in site.css). The list
// chooser records what it was offered and picks the first item.
struct StyleCommands : AppFixture {
    TTempDir docs;
    std::vector<std::string> offered;  // what the list choice was offered
    std::string listCaption;

    StyleCommands() {
        TAuthoringTools& tools = AuthoringTools();
        tools.FindStyleSheet = [](QWidget* main) -> TCSS* {
            auto* editor = main ? main->findChild<TCSSEditor*>() : nullptr;
            return editor ? editor->CSS() : nullptr;
        };
        tools.ChooseStyleElement = [](QWidget*, TCSS& css, std::string& startTag, std::string& element) {
            element = css.GetRuleset(1)->GetSelectorText();  // "P.intro"
            startTag = "<P CLASS=\"intro\">";
            return true;
        };
        tools.SelectFromList = [this](QWidget*, const std::string& caption, const std::string&,
                                      const std::vector<std::string>& items, std::string& choice) {
            listCaption = caption;
            offered = items;
            // An empty list is answered with an empty choice, yet still counts as accepted.
            choice = items.empty() ? std::string() : items.front();
            return true;
        };
        tools.ChooseStyleSheetText = [](QWidget*, TCSS* css, std::vector<std::string>& lines, bool& intoHead) {
            TStringList l;
            if (css) css->SaveToStrings(l);
            for (int i = 0; i < l.Count(); ++i) lines.push_back(l[i]);
            // The whole sheet is always sent into the head. With no sheet open, the chooser
            // returns no lines but still succeeds.
            intoHead = true;
            return true;
        };
        // The project's attribute list is copied into the program folder before Start runs the
        // application.
        program.Write("attributes.txt", ReadFileBytes(SourceDir() + "/data/attributes.txt"));
    }
    // The default tools are restored, so the hooks above, which capture this fixture, do not
    // outlive it.
    ~StyleCommands() override { AuthoringTools() = TAuthoringTools(); }

    TMDIChild* Open(const std::string& text, const std::string& name = "page.htm") {
        docs.Write(name, text);
        form->OpenDocument(docs.File(name), false);
        return form->ActiveDocumentWindow();
    }
    void OpenSheet() {
        docs.Write("site.css", ".note { color: red }\r\nP.intro { margin: 0 }\r\nH1 { color: blue }\r\n");
        auto* editor = new TCSSEditor(form.get());
        editor->LoadFromFile(docs.File("site.css"));
        // The sheet editor is added to the same MDI area as the documents, which is where
        // FindStyleSheet looks.
        form->MDIClient()->addSubWindow(editor)->show();
    }
    static std::string Text(TMDIChild* doc) { return DocumentBytes(doc->Editor->Store(), "\n"); }
};

}  // namespace

TEST_F(StyleCommands, WithoutAStyleSheetTheCommandsSaySo) {
    Start();
    TMDIChild* doc = Open("<P>text\n");
    doc->Elementfromstylesheet1Click();
    doc->AddStyleClass1Click();
    // Both commands refuse with the same message, and neither touches the text.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"MessageDlg: No style sheet open", "MessageDlg: No style sheet open"}));
    EXPECT_EQ(Text(doc), "<P>text\n");
    // Insert style sheet stays enabled without a sheet, because its chooser accepts a null sheet.
    EXPECT_TRUE(doc->Item(QStringLiteral("Insertstylesheet1"))->isEnabled());
    // Without its dialog a command is disabled.
    AuthoringTools().ChooseStyleElement = nullptr;
    TMDIChild* other = Open("x\n", "other.htm");
    EXPECT_FALSE(other->Item(QStringLiteral("Elementfromstylesheet1"))->isEnabled());
}

TEST_F(StyleCommands, AnElementOfTheSheetWrapsTheSelection) {
    Start();
    OpenSheet();
    TMDIChild* doc = Open("one two\n");
    // OpenSheet added the editor first, so the last subwindow is the document. Activating it makes
    // the document the target while the sheet stays open.
    form->MDIClient()->setActiveSubWindow(form->MDIClient()->subWindowList().last());
    // Columns are 1-based and the end is exclusive: 5 to 8 over "one two" selects "two".
    doc->Editor->SelectParaRange(TParaPos{1, 5}, TParaPos{1, 8}, true);
    doc->Elementfromstylesheet1Click();
    EXPECT_EQ(Text(doc), "one <P CLASS=\"intro\">two</P>\n");
}

TEST_F(StyleCommands, AClassGoesToTheTagBeforeTheCaret) {
    Start();
    OpenSheet();
    TMDIChild* doc = Open("<P ALIGN=center>hello\n<HTML>x\n");
    doc->Editor->MoveCaretToPara(1, 19, false, true);  // inside "hello"
    doc->AddStyleClass1Click();
    EXPECT_EQ(listCaption, "Add Style Class for P");
    // Only class selectors are offered, in sheet order. H1 has no class, so it adds nothing.
    EXPECT_EQ(offered, (std::vector<std::string>{"note", "intro"}));
    // The class is appended after the tag's existing attributes, unquoted.
    EXPECT_EQ(Text(doc), "<P ALIGN=center CLASS=note>hello\n<HTML>x\n");
    // An element that takes no class.
    doc->Editor->MoveCaretToPara(2, 8, false, true);
    doc->AddStyleClass1Click();
    EXPECT_EQ(Shown().back(), "MessageDlg: Can not add CLASS attribute to HTML element");
    EXPECT_EQ(Text(doc), "<P ALIGN=center CLASS=note>hello\n<HTML>x\n");
}

TEST_F(StyleCommands, AStyleSheetIsEmbeddedInTheHead) {
    Start();
    OpenSheet();
    TMDIChild* doc = Open("<HTML><HEAD><TITLE>t</TITLE></HEAD>\n<BODY>\n");
    doc->Insertstylesheet1Click();
    const std::string text = Text(doc);
    // The STYLE block goes straight after </TITLE>, inside a comment that hides it. The sheet
    // follows as SaveToStrings writes it.
    EXPECT_EQ(text.rfind("<HTML><HEAD><TITLE>t</TITLE><STYLE TYPE=\"text/css\">\n"
                         "<!-- /* Hide from browsers that do not understand CSS */\n.note {\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("}\n-->\n</STYLE>\n</HEAD>\n<BODY>\n"), std::string::npos) << text;
}
