// Check Spelling and Tidy of the document window, on the real Hunspell en_US dictionary and the
// real libtidy: which words the scan hands to the engine, corrections of other lengths, the
// settings written back after a cancelled run, and Tidy's new document or its reported failure.

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "AppFixture.h"
#include "app/Childwin.h"
#include "engine/SetupMgr.h"
#include "engine/VeEditP.h"
#include "engine/vspell.h"

namespace {

// Fixture for the spelling and Tidy tests. Each test opens one file from a temporary folder
// through the main window. It reads back what the scripted dialogs recorded: each "Spell" record
// holds the word the engine was asked about, and the "Spell Check Complete" message marks a run
// that reached the end.
struct SpellDocuments : AppFixture {
    TTempDir docs;

    TMDIChild* Open(const std::string& text) {
        docs.Write("page.htm", text);
        form->OpenDocument(docs.File("page.htm"), false);
        return form->ActiveDocumentWindow();
    }
    // The document is read back with "\n" line ends, so tests can compare it with the text written
    // to the file.
    static std::string Text(TMDIChild* doc) { return DocumentBytes(doc->Editor->Store(), "\n"); }
    std::vector<std::string> Asked() const {
        std::vector<std::string> out;
        for (const TDialogRecord& r : script.Shown)
            if (r.Kind == "Spell") out.push_back(r.Text);
        return out;
    }
    bool Completed() const {
        for (const TDialogRecord& r : script.Shown)
            if (r.Kind == "MessageDlg" && r.Text == "Spell Check Complete") return true;
        return false;
    }
    // Counts every MDI subwindow, so a Tidy copy opened beside the document shows up as a second
    // child.
    int Children() const { return static_cast<int>(form->MDIClient()->subWindowList().size()); }
};

}  // namespace

TEST_F(SpellDocuments, TheScanHandsOnlyTheTextsWordsToTheEngine) {
    struct Row {
        const char* text;
        std::vector<std::string> asked;
    };
    // Each row pairs a page with the words, in order, that the scan must ask about. Markup,
    // entities and SCRIPT and STYLE bodies are skipped. A word ends at an entity or digit:
    // "caf&eacute;" yields "caf" and "xyzq123" yields "xyzq". An apostrophe stays inside a word.
    const Row rows[] = {
        {"<A HREF=\"xqzt\">wurd</A>\n", {"wurd"}},
        {"caf&eacute; menu\n", {"caf"}},
        {"<SCRIPT LANGUAGE=\"JavaScript\">\nvar qqzt = \"<b>\";\n</script>\nzorb\n", {"zorb"}},
        {"<style>\nP { colr: red }\n</STYLE> blorf\n", {"blorf"}},
        {"don't donn't\n", {"donn't"}},
        {"xyzq123 house\n", {"xyzq"}},
        {"hello wrld\n", {"wrld"}},
        {"<IMG\nSRC=\"qqq.gif\"\nALT=\"zzq\"> wurd\n", {"wurd"}},
        // A bare "&" or "<" is text: what follows is still checked.
        {"AT&T rocks wrongg\nmore wurds\n", {"wrongg", "wurds"}},
        {"a < b misspeld\n", {"misspeld"}},
        {"fish &amp chips wurd\n", {"wurd"}},
    };
    Start();
    for (const Row& r : rows) {
        TMDIChild* doc = Open(r.text);
        ASSERT_NE(doc, nullptr);
        script.Shown.clear();
        // Exactly one Ignore answer is queued per expected word. An extra word would meet an
        // unanswered dialog, which counts as Cancel, so Completed() would fail.
        for (size_t i = 0; i < r.asked.size(); ++i) script.AnswerButton(saIgnore);
        doc->CheckSpelling1Click();
        EXPECT_EQ(Asked(), r.asked) << r.text;
        EXPECT_TRUE(Completed()) << r.text;
        // Ignore must leave both the text and the modified flag as they were.
        EXPECT_EQ(Text(doc), r.text);
        EXPECT_FALSE(doc->Modified()) << r.text;
        // The window is closed so the next row opens a fresh one. It is unmodified, so no save
        // question comes.
        form->MDIClient()->currentSubWindow()->close();
    }
}

TEST_F(SpellDocuments, CorrectionsOfOtherLengthsKeepTheirPlaces) {
    Start();
    TMDIChild* doc = Open("<P>thisss is a wrd, a wrd and mor text\nnext liine\n");
    // Answers are used in order. The single ReplaceAll covers both "wrd" words, so "wrd" is asked
    // once. "thisss" to "this" moves later text back 2 columns and each "word" moves it forward 1,
    // yet "mor" and "liine" must still be found and replaced in place.
    script.Answer({saReplace, true, "this", 0});        // shorter
    script.Answer({saReplaceAll, true, "word", 0});     // longer, twice in the paragraph
    script.Answer({saReplace, true, "more", 0});
    script.Answer({saReplace, true, "line", 0});
    doc->CheckSpelling1Click();
    EXPECT_EQ(Asked(), (std::vector<std::string>{"thisss", "wrd", "mor", "liine"}));
    EXPECT_EQ(Text(doc), "<P>this is a word, a word and more text\nnext line\n");
    EXPECT_TRUE(doc->Modified());
    EXPECT_TRUE(Completed());
}

TEST_F(SpellDocuments, CancelOnTheFirstWordStillWritesTheSettingsBack) {
    // The settings are written before Start, which reads them, and deleted after it. Reading them
    // back later proves that the cancelled run wrote them again.
    Ini().WriteString("Settings", "Dictionary", "en_US");
    Ini().WriteString("Settings", "UserDictionary", "words.txt");
    Ini().WriteInteger("Settings", "SpellOptions", 70000);
    Start();
    for (const char* value : {"Dictionary", "UserDictionary", "SpellOptions"}) Ini().DeleteKey("Settings", value);
    TMDIChild* doc = Open("wrongg and wurd\n");
    doc->CheckSpelling1Click();  // the unanswered dialog is Cancel
    EXPECT_EQ(Asked(), std::vector<std::string>{"wrongg"});
    EXPECT_FALSE(Completed());
    EXPECT_EQ(Ini().ReadString("Settings", "Dictionary", ""), "en_US");
    EXPECT_EQ(Ini().ReadString("Settings", "UserDictionary", ""), "words.txt");
    EXPECT_EQ(Ini().ReadInteger("Settings", "SpellOptions", 0), 70000);
    // The personal list was made, empty, in the configuration folder.
    EXPECT_EQ(ReadFileBytes(cfg.ConfigDir() + "words.txt"), "");
    EXPECT_EQ(Text(doc), "wrongg and wurd\n");
}

TEST_F(SpellDocuments, TidyOpensACleanedCopyAndLeavesTheDocumentAlone) {
    docs.Write("tidy.ini", ReadFileBytes(SourceDir() + "/data/tidy.ini"));
    Start();
    Setup::WorkingDir = docs.Path();
    const std::string page = "<title>Notes</title>\n<p>caf\xE9 one\n<p>two <b>bold\n";
    TMDIChild* doc = Open(page);
    doc->SetModified(true);
    form->Item(QStringLiteral("HTMLTidy1"))->trigger();  // the hidden main-window item runs the document's
    EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
    // Two children: the original, plus the cleaned copy opened as a new Untitled window.
    ASSERT_EQ(Children(), 2);
    TMDIChild* cleaned = form->ActiveDocumentWindow();
    ASSERT_NE(cleaned, doc);
    EXPECT_EQ(cleaned->Caption(), "Untitled");
    EXPECT_TRUE(cleaned->Modified());
    const std::string out = Text(cleaned);
    // Tidy must add the missing structure and closing tags and carry the non-ASCII byte through
    // unchanged.
    for (const char* part : {"<HTML>", "<TITLE>Notes</TITLE>", "</P>", "</B>", "caf\xE9 one", "</BODY>", "</HTML>"})
        EXPECT_NE(out.find(part), std::string::npos) << part << " in\n" << out;
    EXPECT_EQ(Text(doc), page);
    EXPECT_TRUE(doc->Modified());
}

TEST_F(SpellDocuments, TidyReportsARejectedPageAndOpensNothing) {
    docs.Write("tidy.ini", ReadFileBytes(SourceDir() + "/data/tidy.ini"));
    Start();
    Setup::WorkingDir = docs.Path();
    // The unknown <frob> element makes Tidy reject the page.
    TMDIChild* doc = Open("<P>text <frob>nothing known</frob>\n");
    doc->Tidy1Click();
    EXPECT_EQ(Children(), 1);
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Type, mtError);
    // rfind with start position 0 tests that the message begins with this text. It must also name
    // the offending tag.
    EXPECT_EQ(script.Shown[0].Text.rfind("Tidy could not clean this document.", 0), 0u) << script.Shown[0].Text;
    EXPECT_NE(script.Shown[0].Text.find("frob"), std::string::npos) << script.Shown[0].Text;
    EXPECT_FALSE(doc->Modified());
}
