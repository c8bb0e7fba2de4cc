// The spell check's correction dialog as the user sees it: the word in its context, the
// suggestions and the buttons, driven through the real Qt dialog.

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include "AppFixture.h"
#include "app/Childwin.h"
#include "app/SpellDlg.h"
#include "engine/VeEditP.h"

namespace {

TSpellQuery Query() {
    TSpellQuery q;
    q.Word = "recieve";
    q.Context = "we <recieve> mail";
    q.WordStart = 4;
    q.Suggestions = {"receive", "relieve"};
    return q;
}

}  // namespace

TEST(SpellDlg, ShowsTheWordInContextAndGivesTheChosenAnswer) {
    TSpellDlg dlg(Query());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Check Spelling"));
    EXPECT_EQ(dlg.ContextView()->toPlainText(), QStringLiteral("we <recieve> mail"));
    EXPECT_TRUE(dlg.ContextView()->toHtml().contains(QStringLiteral("&lt;")));
    EXPECT_EQ(dlg.ChangeTo(), "receive");
    dlg.SuggestionsList()->setCurrentRow(1);
    EXPECT_EQ(dlg.ChangeTo(), "relieve");
    for (const int a : {saReplace, saReplaceAll, saIgnore, saIgnoreAll, saAdd, saCancel})
        EXPECT_NE(dlg.Button(TSpellAction(a)), nullptr);
    // No suggestions: the word itself stands in the field.
    TSpellQuery bare = Query();
    bare.Suggestions.clear();
    EXPECT_EQ(TSpellDlg(bare).ChangeTo(), "recieve");
}

TEST_F(AppFixture, TheRealCorrectionDialogCorrectsADocument) {
    SetSpellDialog(RunSpellDlg);
    TTempDir docs;
    docs.Write("page.htm", "<P>we recieve mail and zorbs\n");
    Start().OpenDocument(docs.File("page.htm"), false);
    TMDIChild* doc = form->ActiveDocumentWindow();
    ASSERT_NE(doc, nullptr);
    // The first word: a suggestion typed over, then Replace.
    WhenModal([](QWidget* d) {
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("ChangeToEdit"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("receive"));
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("get"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("ReplaceButton")), Qt::LeftButton);
        // The second: Escape closes the window, which ends the check.
        WhenModal([](QWidget* next) { QTest::keyClick(next, Qt::Key_Escape); }, d);
    });
    {
        TRealDialogs real;
        doc->CheckSpelling1Click();
    }
    SetSpellDialog(nullptr);
    EXPECT_EQ(DocumentBytes(doc->Editor->Store(), "\n"), "<P>we get mail and zorbs\n");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
