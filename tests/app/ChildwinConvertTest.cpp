// The document window's conversions: tags removed from a selection, characters to entities and
// back with their questions, automatic paragraph tags; and find and replace through the real
// replace dialog.

#include <QLineEdit>
#include <QPushButton>

#include "MarkupFixture.h"
#include "app/FindDialogs.h"

TEST_F(Markup, RemovingTagsFromTheSelection) {
    TMDIChild* doc = NewDocument("<B>x</B> <BR>\n<I>y</I>");
    // With nothing selected, both commands only show a message, one each.
    Run(doc, "RemoveHTMLTags1");
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Text, "No text selected");
    Run(doc, "RemoveHTMLTag1");
    EXPECT_EQ(script.Shown.size(), 2u);

    // Columns 1 to 14 cover the 13 characters of "<B>x</B> <BR>".
    Select(doc, 1, 1, 1, 14);
    // Answering "B" removes <B> and <BR> from the selection, while </B> stays.
    script.Answer(TDialogAnswer::Accepted("B"));
    Run(doc, "RemoveHTMLTag1");
    EXPECT_EQ(Text(doc), "x</B> \n<I>y</I>\n");
    EXPECT_EQ(script.Shown.back().Caption, "Remove HTML Tag");
    // After Select All, every tag goes. The document text is expected to end with a line break.
    doc->SelectAll1Click();
    Run(doc, "RemoveHTMLTags1");
    EXPECT_EQ(Text(doc), "x \ny\n");

    // 64,000 characters or more, line breaks counted as two, are too big.
    doc->SelectAll1Click();
    std::string big;
    // 8 × 8000 = 64,000 letters before any line break is counted, so the limit is reached.
    for (int i = 0; i < 8; ++i) big += std::string(8000, 'a') + "\n";
    doc->InsertPlain(big);
    doc->SelectAll1Click();
    script.Answer(TDialogAnswer::Accepted("B"));
    Run(doc, "RemoveHTMLTag1");
    EXPECT_EQ(script.Shown.back().Text, "Selection too big");
}

TEST_F(Markup, CharactersBecomeEntitiesWithOrWithoutQuestions) {
    TMDIChild* doc = NewDocument("caf\xE9");
    // No to the first question converts every character without asking again.
    script.AnswerButton(mrNo);
    Run(doc, "ConvertCharacterstoEntities1");
    EXPECT_EQ(Line(doc), "caf&eacute;");
    EXPECT_EQ(script.Shown.back().Text, "Characters Converted: 1");

    doc = NewDocument("\xE9\xE8\xE0 \xE9");
    script.Shown.clear();
    // Yes to asking, then Yes for é, No for è, and All at à, which also converts the last é
    // without a question. That makes 3 converted, and 5 messages: the first question, three
    // per-character questions, and the count.
    for (int answer : {mrYes, mrYes, mrNo, mrAll}) script.AnswerButton(answer);
    Run(doc, "ConvertCharacterstoEntities1");
    EXPECT_EQ(Line(doc), "&eacute;\xE8&agrave; &eacute;");
    // Yes to the first question, then one question per character until All.
    EXPECT_EQ(script.Shown.size(), 5u);
    EXPECT_EQ(script.Shown[1].Text, "Replace \xE9 with &eacute; ?");
    EXPECT_EQ(script.Shown.back().Text, "Characters Converted: 3");

    doc = NewDocument("plain");
    script.AnswerButton(mrNo);
    Run(doc, "ConvertCharacterstoEntities1");
    EXPECT_EQ(script.Shown.back().Text, "No Characters Converted.");
}

TEST_F(Markup, EntitiesBecomeCharactersButMarkupStaysText) {
    // &amp;, &lt; and &gt; stay text, and so does a bare "&". &eacute;, &#8364; and &nbsp; become
    // 0xE9, 0x80 and 0xA0. &bogus; is reported as unknown, and &#9731; stays, since
    // UnicodeToWin1252 has no byte for it.
    TMDIChild* doc = NewDocument("a&b &amp; c &eacute;&#8364;&nbsp;&lt;x&gt; &bogus; &#9731;");
    script.AnswerButton(mrNo);
    Run(doc, "ConvertEntitiestoCharacters1");
    EXPECT_EQ(Line(doc), "a&b &amp; c \xE9\x80\xA0&lt;x&gt; &bogus; &#9731;");
    ASSERT_GE(script.Shown.size(), 3u);
    EXPECT_EQ(script.Shown[1].Text, "Unknown Entity: &bogus;");
    EXPECT_EQ(script.Shown.back().Text, "Entities Converted: 3");

    doc = NewDocument("&eacute;&eacute;");
    script.Shown.clear();
    // Yes to asking, then No for the first entity and Yes for the second.
    for (int answer : {mrYes, mrNo, mrYes}) script.AnswerButton(answer);
    Run(doc, "ConvertEntitiestoCharacters1");
    EXPECT_EQ(Line(doc), "&eacute;\xE9");
    EXPECT_EQ(script.Shown[1].Text, "Replace &eacute; with \xE9 ?");
}

TEST_F(Markup, AutoParagraphTagsEndTheParagraphsOfTheSelection) {
    TMDIChild* doc = NewDocument("one\n\ntwo\n");
    // Without a selection there is only a message.
    Run(doc, "AutoParagraphFormat1");
    EXPECT_EQ(script.Shown.back().Text, "No Text Selected");
    Select(doc, 1, 1, 4, 1);
    script.AnswerButton(mrNo);  // no questions per line
    Run(doc, "AutoParagraphFormat1");
    EXPECT_EQ(Text(doc), "one<P>\n\ntwo<P>\n");

    doc = NewDocument("one\n\ntwo\n\nthree");
    Select(doc, 1, 1, 5, 6);
    // Yes to asking, No for the first line, then Cancel; the text is expected unchanged.
    for (int answer : {mrYes, mrNo, mrCancel}) script.AnswerButton(answer);
    Run(doc, "AutoParagraphFormat1");
    EXPECT_EQ(Text(doc), "one\n\ntwo\n\nthree\n");
    // Cancel at the very first question also leaves the text as it was.
    script.AnswerButton(mrCancel);
    Run(doc, "AutoParagraphFormat1");
    EXPECT_EQ(Text(doc), "one\n\ntwo\n\nthree\n");
}

// --- find and replace through the real dialog ---------------------------------------------------

TEST_F(Markup, FindAndReplaceThroughTheRealDialog) {
    TMDIChild* doc = NewDocument("one two one two");
    Select(doc, 1, 1, 1, 1);
    // Find1 opens the replace dialog itself, titled "Find and Replace".
    Run(doc, "Find1");
    TReplaceDialog* dialog = form->ReplaceDialog1;
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Find and Replace"));
    dialog->FindEdit()->setText(QStringLiteral("two"));
    dialog->FindNextButton()->click();
    EXPECT_EQ(doc->Editor->SelectedText(), "two");
    // The first "two" after the caret starts at column 5.
    EXPECT_EQ(doc->Editor->SelBegin().Pos, 5);
    dialog->close();
    // F3 repeats the search made in the replace dialog.
    Run(doc, "FindNext1");
    EXPECT_EQ(doc->Editor->SelBegin().Pos, 13);
    EXPECT_TRUE(script.Shown.empty());
    Run(doc, "FindNext1");
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Text, "Search string 'two' not found");

    // An empty replace text replaces nothing; then Replace All does.
    Run(doc, "Replace1");
    dialog->FindEdit()->setText(QStringLiteral("one"));
    // An empty replace text makes Replace All change nothing; after "1" is set, both "one"s
    // change.
    dialog->ReplaceEdit()->clear();
    Select(doc, 1, 1, 1, 1);
    dialog->ReplaceAllButton()->click();
    EXPECT_EQ(Line(doc), "one two one two");
    dialog->ReplaceEdit()->setText(QStringLiteral("1"));
    dialog->ReplaceAllButton()->click();
    EXPECT_EQ(Line(doc), "1 two 1 two");
    dialog->FindEdit()->setText(QStringLiteral("zzz"));
    // Replace with text that is absent reports it like a failed search.
    dialog->ReplaceButton()->click();
    EXPECT_EQ(script.Shown.back().Text, "Search string 'zzz' not found");
}

TEST_F(Markup, TheColourChooserInsertsTheColourText) {
    TMDIChild* doc = NewDocument();
    // With a document open, UpdateMenuItems enables the colour chooser.
    form->UpdateMenuItems();
    QAction* chooser = form->Item(QStringLiteral("ColorChooser1"));
    ASSERT_TRUE(chooser->isEnabled());
    // The chosen colour is stored blue-green-red, so 0x0000FF is red and comes out as "#ff0000".
    script.Answer(TDialogAnswer{mrOk, true, {}, 0x0000FF});  // red
    chooser->trigger();
    EXPECT_EQ(Line(doc), "#ff0000");
    // A cancelled chooser inserts nothing.
    script.Answer(TDialogAnswer::Cancelled());
    chooser->trigger();
    EXPECT_EQ(Line(doc), "#ff0000");
}
