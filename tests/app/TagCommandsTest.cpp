// The document window's markup commands: every fixed-text command through its menu item, the
// caret between a pair, the tag case, logical styles, lists from lines, the prompted commands,
// the title, Repeat Last Markup, the formatting bar, and the image command through the real
// dialog.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <set>

#include "MarkupFixture.h"
#include "app/Childwin.h"
#include "app/TagCommands.h"
#include "app/Testbox.h"
#include "engine/SetupMgr.h"
#include "engine/VeEditP.h"
#include "widgets/SpeedBar.h"


// Each entry of TagCommands() is matched to the document's menu action of the same name. The test
// checks that the name occurs once, and that the action's caption and shortcut equal the entry's.
// The command then runs twice: once in an empty document and once over a selection.
TEST_F(Markup, EveryFixedTextCommandRunsFromItsMenuItem) {
    TMDIChild* doc = NewDocument();
    std::set<std::string> names;
    for (const TTagCommand& c : TagCommands()) {
        SCOPED_TRACE(c.Name);
        // insert().second is false when the name is already in the set, so two entries with the
        // same Name fail here.
        EXPECT_TRUE(names.insert(c.Name).second);
        QAction* a = doc->Item(QLatin1String(c.Name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromLatin1(c.Caption));
        // An entry with a null Shortcut must leave the action with no shortcut at all.
        EXPECT_EQ(a->shortcut(), c.Shortcut ? QKeySequence(QLatin1String(c.Shortcut)) : QKeySequence());
        // At the caret: the text, or both tags with the caret between them.
        doc->SelectAll1Click();
        // Emptying the document first makes the expected text exactly the command's output, plus
        // the marker and the final newline.
        doc->Delete1Click();
        a->trigger();
        // The "|" typed right after the command shows where the caret was left. For an opening
        // "<EM>" and closing "</EM>" the text must be "<EM>|</EM>\n". A single text such as "<HR>"
        // gives "<HR>|\n".
        doc->InsertPlain("|");
        // A null Closing marks a single text rather than a pair. It becomes empty so that one
        // expected-string formula serves both kinds.
        const std::string open = c.Opening, close = c.Closing ? c.Closing : "";
        EXPECT_EQ(Text(doc), open + "|" + close + "\n");
        // Around a selection a pair wraps it; a text replaces it.
        doc->SelectAll1Click();
        doc->InsertPlain("sel");
        Select(doc, 1, 1, 1, 4);
        a->trigger();
        // A pair keeps "sel" between its tags, while a single text takes the selection's place, so
        // only the opening is left.
        EXPECT_EQ(Line(doc), c.Closing ? open + "sel" + close : open);
        EXPECT_EQ(form->LastMarkupItem, c.Name);
    }
    // These items are dereferenced unchecked, so each must exist in the menu even though it is
    // hidden.
    for (const char* hidden : {"Menu1", "Directory1", "Plaintext1"}) EXPECT_FALSE(doc->Item(QLatin1String(hidden))->isVisible());
}

TEST_F(Markup, EmphasisAtColumnFiveLeavesTheCaretAtColumnNine) {
    TMDIChild* doc = NewDocument("abcd");
    // The caret sits after "abcd", so its column is 5. Inserting "<EM></EM>" leaves it after
    // "<EM>", at 5 + 4 = 9.
    ASSERT_EQ(doc->Editor->CaretCol(), 5);
    Run(doc, "EM1");
    EXPECT_EQ(Line(doc), "abcd<EM></EM>");
    EXPECT_EQ(doc->Editor->CaretCol(), 9);
    // The shortcut reaches the same command while the document's menus are in the menu bar.
    form->show();
    form->activateWindow();
    // A key shortcut only reaches the document once the main window is really active, so the test
    // waits up to 5000 ms for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 5000));
    doc->Editor->setFocus(Qt::OtherFocusReason);
    // Focus arrives through the event loop, so this polls up to 100 times, 10 ms apart, before
    // sending the key.
    for (int i = 0; i < 100 && QApplication::focusWidget() != doc->Editor; ++i) QTest::qWait(10);
    QTest::keyClick(doc->Editor, Qt::Key_E, Qt::ControlModifier);
    // The caret is still at column 9, between the first pair's tags, so Ctrl+E nests a second pair
    // inside it.
    EXPECT_EQ(Line(doc), "abcd<EM><EM></EM></EM>");
}

TEST_F(Markup, LongTextsGoInWhole) {
    TMDIChild* doc = NewDocument();
    // 3 + 5000 + 4 = 5007 characters must arrive on one line with nothing cut.
    const std::string longText = "<P>" + std::string(5000, 'x') + "</P>";
    doc->InsertText(longText);
    EXPECT_EQ(Line(doc), longText);
}

TEST_F(Markup, TagCaseLowersTagsButNotQuotedValuesOrDeclarations) {
    SetFlag("LowerCaseTags", true);
    TMDIChild* doc = NewDocument("Hello");
    Select(doc, 1, 1, 1, 6);
    Run(doc, "EM1");
    EXPECT_EQ(Line(doc), "<em>Hello</em>");
    doc = NewDocument();
    Run(doc, "LeftJustify1");
    // Both the tag and attribute names come out in lower case, and the quoted value is still in
    // quotes.
    EXPECT_EQ(Line(doc), "<p align=\"left\"></p>");
    doc = NewDocument("Keep");
    Select(doc, 1, 1, 1, 5);
    Run(doc, "Comment1");
    EXPECT_EQ(Line(doc), "<!-- Keep -->");
}

TEST_F(Markup, LogicalStylesParagraphAndHeadings) {
    // Each case gives the item, the logical-styles setting, whether a one-letter "x" is selected
    // first, and the whole expected text.
    struct Case { const char* item; bool logical; bool selected; const char* text; };
    const Case cases[] = {
        {"Bold1", false, false, "<B></B>\n"},
        {"Bold1", true, false, "<STRONG></STRONG>\n"},
        {"Italic1", false, true, "<I>x</I>\n"},
        {"Italic1", true, false, "<EM></EM>\n"},
        {"Paragraph1", false, false, "<P>\n"},
        {"Paragraph1", false, true, "<P>x</P>\n"},
        {"Style31", false, false, "<H3></H3>\n"},
        {"HardRule1", false, true, "<HR>\n"},
    };
    for (const Case& c : cases) {
        // The logical-styles setting turns Bold into STRONG and Italic into EM. With a selection,
        // Paragraph wraps it in a pair; without one, a lone <P> goes in.
        form->SetupManager()->SetUseLogicalStyles(c.logical);
        TMDIChild* doc = NewDocument(c.selected ? "x" : "");
        if (c.selected) Select(doc, 1, 1, 1, 2);
        Run(doc, c.item);
        EXPECT_EQ(Text(doc), c.text) << c.item;
        doc->SetModified(false);
    }
    // A heading can end its line.
    Setup::NewlineAfterTitle = true;
    TMDIChild* h6 = NewDocument();
    Run(h6, "Style61");
    // With NewlineAfterTitle set, the heading line is followed by a new paragraph, and the caret
    // moves to that second one.
    EXPECT_EQ(h6->Editor->Store().ParaCount(), 2);
    EXPECT_EQ(Line(h6), "<H6></H6>");
    EXPECT_EQ(h6->Editor->CaretPara(), 2);
    // NewlineAfterTitle is a static setting, so it is reset here before later checks run.
    Setup::NewlineAfterTitle = false;
    // With Shift held the heading opens the paragraph dialog as "Heading Style 1".
    TMDIChild::ShiftHeld = [] { return true; };
    TMDIChild* doc = NewDocument();
    script.Shown.clear();
    Run(doc, "Style11");
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Caption, "Heading Style 1");
    EXPECT_EQ(script.Shown[0].Text, "PBox");
    EXPECT_EQ(Line(doc), "");
}

TEST_F(Markup, ListsAreMadeFromTheSelectedLines) {
    TMDIChild* doc = NewDocument("one\n\n<li>two\n");
    Select(doc, 1, 1, 4, 1);
    Run(doc, "UnorderedList1");
    EXPECT_EQ(Text(doc), "<UL>\n<LI>one\n\n<li>two\n</UL>\n");

    doc = NewDocument("term\n\tdefinition");
    // The unindented line becomes a term (DT), and the tab-indented one a definition (DD) with its
    // tab kept.
    Select(doc, 1, 1, 2, 12);
    Run(doc, "DefinitionList1");
    EXPECT_EQ(Text(doc), "<DL>\n<DT>term\n<DD>\tdefinition\n</DL>\n");

    doc = NewDocument();
    // With no selection, the list command inserts an empty pair and leaves the caret between its
    // tags, so "x" lands inside.
    Run(doc, "OrdererdList1");
    doc->InsertPlain("x");
    EXPECT_EQ(Line(doc), "<OL>x</OL>");
    Run(doc, "Menu1");  // hidden, still runs
    EXPECT_EQ(Line(doc), "<OL>x<MENU></MENU></OL>");
    // Lists are not repeated: the last markup stays what it was.
    EXPECT_EQ(form->LastMarkupItem, "");

    SetFlag("LowerCaseTags", true);
    // The direct calls keep the CRLF line ends, write their own tags in lower case, and leave the
    // existing "<LI>" as it was.
    EXPECT_EQ(ListFromLines("A\r\n<LI>B", "OL"), "<ol>\r\n<li>A\r\n<LI>B\r\n</ol>\r\n");
    // Here a line starting with a blank becomes a DD, the empty line is kept bare, and "y" becomes
    // a DT.
    EXPECT_EQ(DefinitionListFromLines(" x\r\n\r\ny"), "<dl>\r\n<dd> x\r\n\r\n<dt>y\r\n</dl>\r\n");
}

TEST_F(Markup, PromptedCommandsInsertTheAnswerAndCancelAsTheyShould) {
    // Each case gives the item, the text selected first (empty for none), whether the prompt is
    // accepted, the typed answer, and the expected whole text.
    struct Case { const char* item; const char* selected; bool accept; const char* answer; const char* text; };
    const Case cases[] = {
        {"MailTo1", "me", true, "a@b.c", "<A HREF=\"mailto:a@b.c\">me</A>\n"},
        {"MailTo1", "me", false, "", "me\n"},
        {"MakeLinkFromURL1", "http://x.org", true, "X", "<A HREF=\"http://x.org\">X</A>\n"},
        {"Anchor1", "", true, "top", "<A NAME=\"top\"></A>\n"},
        {"Anchor1", "<A NAME=\"old\">", true, "new", "<A NAME=\"new\">\n"},
        {"Base1", "<BASE HREF=\"http://old/\">", true, "http://new/", "<BASE HREF=\"http://new/\">\n"},
        {"IsIndex1", "", true, "", "<ISINDEX>\n"},
        {"IsIndex1", "", true, "Find", "<ISINDEX PROMPT=\"Find\">\n"},
        {"Form2", "", false, "", "<FORM ACTION=\"\">\n</FORM>\n"},
        {"Table1", "", false, "", "<TABLE>\n</TABLE>\n"},
        {"Table1", "", true, "Sales", "<TABLE CAPTION=\"Sales\">\n</TABLE>\n"},
        {"EntitybyCharacterValue1", "", true, "65", "&#65;\n"},
        {"EntitybyCharacterValue1", "", true, "sixty", ""},
        {"EntitybyCharacterValue1", "", true, "-1", ""},
        {"EntitybyCharacterValue1", "", false, "", ""},
    };
    for (const Case& c : cases) {
        TMDIChild* doc = NewDocument(c.selected);
        // Columns 1 to 1 + length cover the whole selected text; for "me" that is columns 1 to 3.
        if (*c.selected) Select(doc, 1, 1, 1, 1 + static_cast<int32_t>(std::strlen(c.selected)));
        script.Shown.clear();
        // The scripted answer is queued for the next dialog the command shows.
        script.Answer(c.accept ? TDialogAnswer::Accepted(c.answer) : TDialogAnswer::Cancelled());
        Run(doc, c.item);
        EXPECT_EQ(Text(doc), c.text) << c.item << " " << c.answer;
        ASSERT_FALSE(script.Shown.empty());
        EXPECT_EQ(script.Shown[0].Kind, "InputQuery");
        // Among the accepted entity answers, only "65" starts with '6'. "sixty" and "-1" must end
        // with an "Invalid Value." message and insert nothing. Every other case ends on a dialog
        // with the same text as its first prompt.
        const bool invalid = std::strcmp(c.item, "EntitybyCharacterValue1") == 0 && c.accept && c.answer[0] != '6';
        EXPECT_EQ(script.Shown.back().Text, invalid ? "Invalid Value." : script.Shown[0].Text) << c.answer;
        doc->SetModified(false);
    }
}

TEST_F(Markup, TitleReplacesTheTitleElementOrInsertsAPair) {
    // The element is found from a lower-case "<title>" through a mixed-case end tag with markup
    // inside. It is rewritten as one upper-case pair.
    TMDIChild* doc = NewDocument("<HTML><HEAD>\n<title>Old <B>one</B></TITLE>\n</HEAD>");
    script.Answer(TDialogAnswer::Accepted("New"));
    Run(doc, "Title1");
    EXPECT_EQ(Text(doc), "<HTML><HEAD>\n<TITLE>New</TITLE>\n</HEAD>\n");
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Caption, "Document Title");

    Setup::NewlineAfterTitle = true;
    script.Answer(TDialogAnswer::Accepted("Third"));
    Run(doc, "Title1");
    // With NewlineAfterTitle set, the replaced title is followed by an empty line.
    EXPECT_EQ(Text(doc), "<HTML><HEAD>\n<TITLE>Third</TITLE>\n\n</HEAD>\n");
    Setup::NewlineAfterTitle = false;

    // "<TITLEBAR>" is not a TITLE element. Title1 therefore prompts for nothing and inserts an
    // empty pair at the caret, where "t" is typed.
    doc = NewDocument("<TITLEBAR>");
    script.Shown.clear();
    Run(doc, "Title1");
    doc->InsertPlain("t");
    EXPECT_EQ(Line(doc), "<TITLEBAR><TITLE>t</TITLE>");
    EXPECT_TRUE(script.Shown.empty());
}

TEST_F(Markup, RepeatRunsTheLastMarkupOnTheActiveDocument) {
    TMDIChild* first = NewDocument("a");
    // With no last markup yet, Repeat changes nothing.
    Run(first, "RepeatLastMarkup1");  // nothing yet
    EXPECT_EQ(Line(first), "a");
    Select(first, 1, 1, 1, 2);
    Run(first, "EM1");
    EXPECT_EQ(Line(first), "<EM>a</EM>");
    EXPECT_EQ(first->Item(QStringLiteral("RepeatLastMarkup1"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
    TMDIChild* second = NewDocument("b");
    Select(second, 1, 1, 1, 2);
    Run(second, "RepeatLastMarkup1");
    EXPECT_EQ(Line(second), "<EM>b</EM>");
    // The last markup outlives the document it ran in.
    first->SetModified(false);
    // The first subwindow is made active so that the close command closes the first document, not
    // the second.
    form->MDIClient()->setActiveSubWindow(form->MDIClient()->subWindowList().first());
    form->FileCloseItemClick();
    second->SetModified(false);
    TMDIChild* third = NewDocument();
    Run(third, "RepeatLastMarkup1");
    // The repeated EM still runs after the document it first ran in is gone. With no selection it
    // inserts an empty pair.
    EXPECT_EQ(Line(third), "<EM></EM>");
}

TEST_F(Markup, TheActiveDocumentsMenusJoinTheMenuBarAndTheBarsRunItsCommands) {
    auto titles = [&] {
        std::vector<std::string> out;
        for (QAction* a : form->menuBar()->actions()) out.push_back(a->text().toStdString());
        return out;
    };
    TMDIChild* doc = NewDocument();
    const std::vector<std::string> withDoc = titles();
    const std::vector<std::string> expected = {"&File", "&Edit", "&Structure", "&List", "Lin&k", "E&ntity", "St&yle", "&View"};
    ASSERT_GE(withDoc.size(), expected.size());
    // The first eight titles must be exactly these, in this order; more may follow.
    EXPECT_EQ(std::vector<std::string>(withDoc.begin(), withDoc.begin() + 8), expected);

    // UpdateMenuItems is called so that the bar buttons' enabled state matches the open document.
    form->UpdateMenuItems();
    TSpeedItem* bold = form->Button(QStringLiteral("BoldButton"));
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(bold->Enabled());
    bold->ButtonClick();
    EXPECT_EQ(form->LastMarkupItem, "Bold1");
    form->Item(QStringLiteral("Heading31"))->trigger();
    // The caret was left between the <B> tags, so the heading from the main window's item nests
    // inside them, and the UL then nests inside the heading.
    EXPECT_EQ(Line(doc), "<B><H3></H3></B>");
    form->Button(QStringLiteral("ULButton"))->ButtonClick();
    EXPECT_EQ(Line(doc), "<B><H3><UL></UL></H3></B>");

    doc->SetModified(false);
    form->FileCloseItemClick();
    form->UpdateMenuItems();
    // With the only document closed, its menus leave the menu bar and the Bold button is disabled
    // again.
    for (const std::string& t : titles()) EXPECT_NE(t, "&Structure");
    EXPECT_FALSE(form->Button(QStringLiteral("BoldButton"))->Enabled());
}

// --- the image command and the picture road through the real dialog ---------------------------

TEST_F(Markup, ImageEditsTheSelectedTagThroughTheRealDialog) {
    // The image history file starts with one line. Accepting the dialog must append the new tag
    // after it with a CRLF.
    work.Write("IMAGES.HIS", "<IMG SRC=\"old.gif\">\r\n");
    TMDIChild* doc = NewDocument("<MAP NAME=\"nav\"></MAP><map name=\"side\">\n<IMG SRC=\"pics/a.gif\" WIDTH=\"5\">");
    Select(doc, 2, 1, 2, 33);
    const TRealDialogs real;
    bool seen = false;
    // WhenModal runs this handler once the image dialog is modal. seen proves the handler actually
    // ran.
    WhenModal([&](QWidget* w) {
        auto* box = qobject_cast<TInsertImageBox*>(w);
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_EQ(box->SrcEdit()->text(), QStringLiteral("pics/a.gif"));
        EXPECT_EQ(box->WidthEdit()->text(), QStringLiteral("5"));
        ASSERT_EQ(box->UseMapCombo()->count(), 2);
        EXPECT_EQ(box->UseMapCombo()->itemText(1), QStringLiteral("side"));
        EXPECT_EQ(box->TagCombo()->count(), 1);
        box->AltEdit()->setText(QStringLiteral("Pic"));
        box->OKButton()->click();
    });
    Run(doc, "Image1");
    EXPECT_TRUE(seen);
    // The ALT attribute goes in after SRC and before the WIDTH the tag already had.
    EXPECT_EQ(Line(doc, 2), "<IMG SRC=\"pics/a.gif\" ALT=\"Pic\" WIDTH=\"5\">");
    EXPECT_EQ(work.Read("IMAGES.HIS"), "<IMG SRC=\"old.gif\">\r\n<IMG SRC=\"pics/a.gif\" ALT=\"Pic\" WIDTH=\"5\">\r\n");
    EXPECT_EQ(form->LastMarkupItem, "Image1");

    // A dropped picture opens the same dialog with its name; Cancel inserts nothing.
    WhenModal([&](QWidget* w) {
        auto* box = qobject_cast<TInsertImageBox*>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Tag(), "<IMG SRC=\"drop.gif\">");
        box->CancelButton()->click();
    });
    // Dropping a picture opens the same dialog with a tag naming the file. Cancel closes it and
    // leaves the line unchanged.
    form->DropFile(work.File("drop.gif"), false);
    EXPECT_EQ(Line(doc, 2), "<IMG SRC=\"pics/a.gif\" ALT=\"Pic\" WIDTH=\"5\">");
    WhenModal([&](QWidget* w) { static_cast<TInsertImageBox*>(w)->OKButton()->click(); });
    form->DropFile(work.File("drop.gif"), false);
    EXPECT_EQ(Line(doc, 2), "<IMG SRC=\"pics/a.gif\" ALT=\"Pic\" WIDTH=\"5\"><IMG SRC=\"drop.gif\">");
}
