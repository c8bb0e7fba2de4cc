#include "AppFixture.h"

#include <QMdiArea>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>

#include "app/Childwin.h"

#include "app/AuthoringTools.h"
#include "app/ToolRegistry.h"

// The registry unit hands the main window the real tools: a style sheet opened from the main
// window comes up in the style sheet editor, with its rules loaded.
TEST_F(AppFixture, TheRegisteredStyleSheetEditorOpensACssFile) {
    RegisterTools();
    ASSERT_TRUE(AuthoringTools().CreateCSSEditor);
    program.Write("site.css", "BODY { color : red }\r\n");
    TMainForm& main = Start();
    EXPECT_TRUE(main.OpenStyleSheetFile(program.Path() + "site.css", false));
    QWidget* editor = main.MDIClient()->findChild<QWidget*>(QStringLiteral("CSSEditor"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(Shown().empty());
    AuthoringTools() = TAuthoringTools{};
}

// The registered syntax-check window hands a report position to the main window, which puts the
// checked document's caret there (the report counts columns from 0) and marks the line.
TEST_F(AppFixture, TheRegisteredSyntaxCheckWindowShowsTheReportedPosition) {
    RegisterTools();
    ASSERT_TRUE(AuthoringTools().CreateSyntaxCheckWindow);
    program.Write("page.htm", "<HTML>\r\n<BODY>\r\n<FOO>text</FOO>\r\n</BODY>\r\n</HTML>\r\n");
    TMainForm& main = Start();
    main.OpenDocument(program.Path() + "page.htm", false);
    TMDIChild* doc = main.ActiveDocumentWindow();
    ASSERT_NE(doc, nullptr);
    std::unique_ptr<QWidget> win(
        AuthoringTools().CreateSyntaxCheckWindow(&main, doc->Editor, {"No errors found.", "3:2:E: element \"FOO\""}));
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->objectName(), "SyntaxCheckWin");
    auto* list = win->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    ASSERT_NE(list, nullptr);
    emit list->itemDoubleClicked(list->item(0));
    int32_t col = 0;
    EXPECT_EQ(doc->Editor->GetCaretPosition(col), 1);
    emit list->itemDoubleClicked(list->item(1));
    EXPECT_EQ(doc->Editor->GetCaretPosition(col), 3);
    EXPECT_EQ(col, 3);
    EXPECT_EQ(doc->Editor->MarkedLine, 3);
    // An editor that is no open document is left alone.
    TVeHtmlEditor stray;
    main.GotoEditorPosition(&stray, 1, 1);
    EXPECT_EQ(stray.MarkedLine, 0);
    win.reset();
    AuthoringTools() = TAuthoringTools{};
}

// Tools > Insert Current Date & Time through the real dialog: the chosen line goes to the caret.
TEST_F(AppFixture, InsertCurrentDateTimePutsTheChosenLineAtTheCaret) {
    RegisterTools();
    TMainForm& main = Start();
    EXPECT_FALSE(main.Item(QStringLiteral("InsertCurrentDateTime1"))->isEnabled());
    main.OpenDocument("Untitled", true);
    main.UpdateMenuItems();
    ASSERT_TRUE(main.Item(QStringLiteral("InsertCurrentDateTime1"))->isEnabled());
    std::string chosen;
    {
        TRealDialogs real;
        WhenModal([&chosen](QWidget* dialog) {
            auto* box = dialog->findChild<QListWidget*>(QStringLiteral("TimeBox"));
            box->setCurrentRow(37);
            chosen = box->currentItem()->text().toStdString();
            dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        });
        main.Item(QStringLiteral("InsertCurrentDateTime1"))->trigger();
    }
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(main.ActiveDocumentWindow()->Editor->Store().ParaText(1), chosen);
    AuthoringTools() = TAuthoringTools{};
}

// The registered style-sheet dialogs, through the real element chooser: the selectors of the open
// style sheet editor are offered, and the chosen "element.class" wraps the selection.
TEST_F(AppFixture, TheRegisteredElementChooserOffersTheOpenSheetsSelectors) {
    RegisterTools();
    ASSERT_TRUE(AuthoringTools().ChooseStyleElement && AuthoringTools().ChooseStyleSheetText &&
                AuthoringTools().SelectFromList);
    program.Write("attributes.txt", ReadFileBytes(SourceDir() + "/data/attributes.txt"));
    program.Write("site.css", "H1 { color : blue }\r\nP.intro { margin : 0 }\r\n");
    program.Write("page.htm", "one two\r\n");
    TMainForm& main = Start();
    ASSERT_TRUE(main.OpenStyleSheetFile(program.Path() + "site.css", false));
    main.OpenDocument(program.Path() + "page.htm", false);
    TMDIChild* doc = main.ActiveDocumentWindow();
    ASSERT_NE(doc, nullptr);
    doc->Editor->SelectParaRange(TParaPos{1, 5}, TParaPos{1, 8}, true);
    std::vector<std::string> offered;
    {
        TRealDialogs real;
        WhenModal([&offered](QWidget* dialog) {
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("ElementListBox"));
            for (int i = 0; i < list->count(); ++i) offered.push_back(list->item(i)->text().toStdString());
            list->setCurrentRow(1);
            dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        });
        doc->Elementfromstylesheet1Click();
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"H1", "P.intro"}));
    EXPECT_EQ(doc->Editor->Store().ParaText(1), "one <P CLASS=\"intro\">two</P>");
    AuthoringTools() = TAuthoringTools{};
}

// Tools > Image Tool opens the registered image tool modally, through the real window.
TEST_F(AppFixture, ToolsImageToolOpensTheImageTool) {
    RegisterTools();
    ASSERT_TRUE(AuthoringTools().ShowImageTool);
    TMainForm& main = Start();
    main.UpdateMenuItems();
    ASSERT_TRUE(main.Item(QStringLiteral("ImageTool1"))->isEnabled());
    QString title;
    QWidget* parent = nullptr;
    {
        TRealDialogs real;
        WhenModal([&](QWidget* tool) {
            title = tool->windowTitle();
            parent = tool->parentWidget();
            tool->close();
        });
        main.Item(QStringLiteral("ImageTool1"))->trigger();
    }
    EXPECT_EQ(title, "ImageTool");
    EXPECT_EQ(parent, &main);
    AuthoringTools() = TAuthoringTools{};
}
