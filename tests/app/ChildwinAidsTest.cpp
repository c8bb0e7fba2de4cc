// The document window's editing aids: QuickKeys, tag selection, smart keys, editing the tag
// under a double click, and the entity menus.

#include <QMenu>
#include <QTest>

#include "MarkupFixture.h"
#include "engine/EntTab.h"
#include "engine/Setup.h"

TEST_F(Markup, QuickKeysInsertTheirTextAndAnUndefinedOneOnlySaysSo) {
    TMDIChild* doc = NewDocument();
    // Command 256+n reads QuickKeys[n]: 257 uses entry 1 and 281 uses entry 25, matching Ctrl+Q B
    // and Ctrl+Q Z.
    QuickKeys[1].Text = "<B>";
    QuickKeys[25].Text.clear();
    doc->Editor->ProcessCommand(257, 0);  // Ctrl+Q B
    EXPECT_EQ(Line(doc), "<B>");
    doc->Editor->ProcessCommand(281, 0);  // Ctrl+Q Z
    EXPECT_EQ(Line(doc), "<B>");
    // Only the undefined key shows a message; the defined one inserts its text silently.
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Text, "This QuickKey not defined.");
    // Empties entry 1 again, so its text is not left set once this test ends.
    QuickKeys[1].Text.clear();
}

TEST_F(Markup, SelectingATagAndTheTextBetweenTags) {
    TMDIChild* doc = NewDocument("x <A HREF=\"a\">link</A>");
    // Column 6 is the H of HREF, inside the start tag, so the whole tag is selected.
    Select(doc, 1, 6, 1, 6);
    Run(doc, "SelectTag1");
    EXPECT_EQ(doc->Editor->SelectedText(), "<A HREF=\"a\">");
    // The caret sits before the x, outside any tag, yet the text between the tags, "link", is
    // still selected.
    Select(doc, 1, 1, 1, 1);
    Run(doc, "Selecttextbetweentags1");
    EXPECT_EQ(doc->Editor->SelectedText(), "link");
    EXPECT_EQ(doc->Item(QStringLiteral("SelectTag1"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+J")));
}

TEST_F(Markup, SmartKeysTreatATagAsOneUnit) {
    // The smart setting each case turns on: none, smart Delete/Backspace, or smart arrows.
    enum { Off, Del, Arrows };
    struct Case { const char* text; int pos; Qt::Key key; Qt::KeyboardModifiers mods; int smart; const char* result; int caret; };
    // In "a<B>c", column 2 is just before '<' and column 5 just after '>'. Removing the tag leaves
    // "ac" with the caret at 2, whereas plain Delete removes only the '<'.
    const Case cases[] = {
        {"a<B>c", 2, Qt::Key_Delete, Qt::AltModifier, Off, "ac", 2},       // Alt forces it
        {"a<B>c", 2, Qt::Key_Delete, Qt::NoModifier, Off, "aB>c", 2},      // off: one character
        {"a<B>c", 2, Qt::Key_Delete, Qt::NoModifier, Del, "ac", 2},
        {"a<B>c", 5, Qt::Key_Backspace, Qt::AltModifier, Off, "ac", 2},
        {"<A T=\"x>y\">", 12, Qt::Key_Backspace, Qt::NoModifier, Del, "<A T=\"x>y\"", 11},  // ">" inside quotes
        {"a<B>c", 2, Qt::Key_Right, Qt::AltModifier, Off, "a<B>c", 5},
        {"a<B>c", 5, Qt::Key_Left, Qt::NoModifier, Arrows, "a<B>c", 2},
    };
    for (const Case& c : cases) {
        // Both settings are written for every case, so nothing carries over from the case before.
        form->SetupManager()->SetSmartDEL(c.smart == Del);
        form->SetupManager()->SetSmartArrows(c.smart == Arrows);
        TMDIChild* doc = NewDocument(c.text);
        Select(doc, 1, c.pos, 1, c.pos);
        QTest::keyClick(doc->Editor, c.key, c.mods);
        EXPECT_EQ(Line(doc), c.result) << c.text << " key " << c.key;
        EXPECT_EQ(doc->Editor->CaretPos(), c.caret) << c.text << " key " << c.key;
        doc->SetModified(false);
    }
    // With smart Return on, Return at column 2 of "ab" puts "<BR>" before the line break.
    form->SetupManager()->SetSmartCR(true);
    TMDIChild* doc = NewDocument("ab");
    Select(doc, 1, 2, 1, 2);
    QTest::keyClick(doc->Editor, Qt::Key_Return);
    EXPECT_EQ(Text(doc), "a<BR>\nb\n");
}

TEST_F(Markup, ADoubleClickEditsTheTagByItsElement) {
    bool Default = true;
    TMDIChild* doc = NewDocument("<FOO bar>");
    Select(doc, 1, 3, 1, 3);
    // Default is the editor's own handling; it stays true here and no dialog appears.
    doc->EditorEdDblClk(Default);  // NoAutoSelect is on by default: the editor selects a word
    EXPECT_TRUE(Default);
    EXPECT_TRUE(script.Shown.empty());
    // With automatic word selection off, a double click edits the tag under the caret.
    form->SetupManager()->SetNoAutoSelect(false);
    work.Write("IMAGES.HIS", "");

    // kind and shownText are what the one message records; an empty caption is not checked;
    // Default is its value after the click.
    struct Case { const char* text; const char* kind; const char* caption; const char* shownText; bool Default; };
    const Case cases[] = {
        {"<FOO bar>", "InputQuery", "Edit <FOO> Tag", "<FOO bar>", false},
        {"<IMG DYNSRC=\"v.avi\">", "ShowModal", "", "VideoDlg", false},
        {"<IMG SRC=\"a.gif\">", "ShowModal", "Inline Image", "InsertImageBox", false},
        {"<A NAME=\"n\">", "InputQuery", "Anchor", "Enter Anchor Name:", false},
        {"<TABLE><TABLE></TABLE>", "MessageDlg", "", "Table is invalid (<TABLE> tags and </TABLE> tags do not match.", false},
        {"<HR>", "ShowModal", "", "HRBox", false},
        {"<MAP NAME=\"m\">", "MessageDlg", "", "Editing <MAP> tags needs a dialog this version does not have yet.", false},
        {"<TITLE>", "MessageDlg", "", "Editing <TITLE> needs the document properties dialog, which this version does not have yet.", true},
    };
    // Every case shows exactly one dialog. Default is reset before each click, and only the TITLE
    // case leaves it true.
    for (const Case& c : cases) {
        doc = NewDocument(c.text);
        Select(doc, 1, 3, 1, 3);
        script.Shown.clear();
        Default = true;
        doc->EditorEdDblClk(Default);
        ASSERT_EQ(script.Shown.size(), 1u) << c.text;
        EXPECT_EQ(script.Shown[0].Kind, c.kind) << c.text;
        if (*c.caption) {
            EXPECT_EQ(script.Shown[0].Caption, c.caption) << c.text;
        }
        EXPECT_EQ(script.Shown[0].Text, c.shownText) << c.text;
        EXPECT_EQ(Default, c.Default) << c.text;
        doc->SetModified(false);
    }
    // The answer to the edit box replaces the tag.
    doc = NewDocument("x<FOO bar>y");
    // Column 4 falls inside "<FOO bar>", which starts at column 2 after the x.
    Select(doc, 1, 4, 1, 4);
    script.Answer(TDialogAnswer::Accepted("<FOO baz>"));
    doc->EditorEdDblClk(Default);
    EXPECT_EQ(Line(doc), "x<FOO baz>y");
}

TEST_F(Markup, EntityMenusInsertTheEntityOrTheCharacter) {
    TMDIChild* doc = NewDocument();
    QMenu* foreign = doc->Menu(QStringLiteral("EntityForeign1"));
    ASSERT_NE(foreign, nullptr);
    // The foreign-character submenu holds 17 actions.
    EXPECT_EQ(foreign->actions().size(), 17);  // sixteen characters and "More"
    QAction* e233 = doc->Item(QStringLiteral("Entity233"));
    ASSERT_NE(e233, nullptr);
    EXPECT_EQ(e233->text(), QString(QChar(0xE9)));
    // With UseActualCharacters off, the item inserts the named entity.
    e233->trigger();
    EXPECT_EQ(Line(doc), "&eacute;");
    // With the setting on, the same item inserts the byte 0xE9 itself. The setting is put back to
    // false before the checks run.
    Setup::UseActualCharacters = true;
    e233->trigger();
    Setup::UseActualCharacters = false;
    EXPECT_EQ(Line(doc), "&eacute;\xE9");
    // The last markup item is remembered, so RepeatLastMarkup1 runs Entity233 again; with the
    // setting back off, it adds another entity.
    EXPECT_EQ(form->LastMarkupItem, "Entity233");
    Run(doc, "RepeatLastMarkup1");
    EXPECT_EQ(Line(doc), "&eacute;\xE9&eacute;");
}
