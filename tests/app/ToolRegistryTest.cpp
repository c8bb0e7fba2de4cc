#include "AppFixture.h"
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include "app/Childwin.h"
#include "app/AuthoringTools.h"
#include "app/ToolRegistry.h"
#include "authoring/CustomHtb.h"
#include "authoring/ui/CustButtons.h"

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

// Tools > HTML Page Builder through the real wizard: the page it writes opens as a document.
TEST_F(AppFixture, ThePageBuilderWritesThePageAndOpensIt) {
    RegisterTools();
    ASSERT_TRUE(AuthoringTools().ShowPageWizard);
    TMainForm& main = Start();
    const std::string page = program.Path() + "home.htm";
    {
        TRealDialogs real;
        WhenModal([&page](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "HTML Page Builder");
            dialog->findChild<QLineEdit*>(QStringLiteral("TitleEdit"))->setText("Welcome");
            dialog->findChild<QLineEdit*>(QStringLiteral("SaveBrowseEdit"))->setText(ToQString(page));
            TDialogScript saved;
            saved.AnswerButton(mrOk);
            dialog->findChild<QPushButton*>(QStringLiteral("FinishButton"))->click();
            ASSERT_EQ(saved.Shown.size(), 1u);
            EXPECT_EQ(saved.Shown[0].Text, "Your Home Page has been saved in the file " + page);
        });
        main.Item(QStringLiteral("PageBuilder1"))->trigger();
    }
    EXPECT_NE(ReadFileBytes(page).find("<TITLE>Welcome</TITLE>\r\n"), std::string::npos);
    TMDIChild* doc = main.ActiveDocumentWindow();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->FileName(), page);
    AuthoringTools() = TAuthoringTools{};
}

// The registered map editor starts with the request's picture, name, default URL and areas (a
// circle by centre and radius, a rectangle by two corners) and gives back the map it writes.
TEST_F(AppFixture, TheRegisteredMapEditorIsPreloadedFromTheRequest) {
    RegisterTools();
    ASSERT_TRUE(AuthoringTools().EditImageMap && AuthoringTools().DesignFrameset);
    QImage picture(60, 50, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(ToQString(program.Path() + "map.png")));
    TImageMapRequest request;
    request.PictureFile = program.Path() + "map.png";
    request.MapName = "nav";
    request.DefaultUrl = "index.htm";
    request.Areas.push_back({true, 25, 35, 0, 0, 15, "c.htm", "main"});
    request.Areas.push_back({false, 15, 26, 5, 6, 0, "r.htm", ""});
    std::vector<std::string> lines;
    {
        TRealDialogs real;
        WhenModal([&request](QWidget* dialog) {
            EXPECT_EQ(FromQString(dialog->findChild<QLineEdit*>(QStringLiteral("PathEdit"))->text()),
                      request.PictureFile);
            EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("backPanel"))->size(), QSize(60, 50));
            dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        });
        ASSERT_TRUE(AuthoringTools().EditImageMap(nullptr, request, lines));
    }
    const std::vector<std::string> expected = {
        "<MAP NAME=\"nav\">",
        "    <AREA SHAPE=\"circle\" COORDS=\"25,35,15\" HREF=\"c.htm\" Target=\"main\">",
        "    <AREA SHAPE=\"rect\" COORDS=\"5,6,15,26\" HREF=\"r.htm\">",
        "<AREA SHAPE=\"default\" HREF=\"index.htm\">",
        "</MAP>",
    };
    EXPECT_EQ(lines, expected);
    AuthoringTools() = TAuthoringTools{};
}

// New > Frameset through the real designer: a new document gets the head, the frameset lines
// and the closing tag; Tools > Frame Designer waits for a document.
TEST_F(AppFixture, NewFramesetWritesTheDesignedFramesetIntoANewDocument) {
    RegisterTools();
    TMainForm& main = Start();
    main.UpdateMenuItems();
    EXPECT_TRUE(main.Item(QStringLiteral("NewFrameset1"))->isEnabled());
    EXPECT_FALSE(main.Item(QStringLiteral("FrameDesigner1"))->isEnabled());
    {
        TRealDialogs real;
        WhenModal([](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Frame Designer");
            dialog->findChild<QPushButton*>(QStringLiteral("Next1"))->click();
            QApplication::processEvents();
            QWidget* area = dialog->findChild<QWidget*>(QStringLiteral("FrameArea"));
            QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(10, 10));
            dialog->findChild<QPushButton*>(QStringLiteral("Next2"))->click();
            dialog->findChild<QPushButton*>(QStringLiteral("Next3"))->click();
            dialog->findChild<QPushButton*>(QStringLiteral("Finish"))->click();
        });
        main.Item(QStringLiteral("NewFrameset1"))->trigger();
    }
    TMDIChild* doc = main.ActiveDocumentWindow();
    ASSERT_NE(doc, nullptr);
    TParaList& text = doc->Editor->Store();
    EXPECT_EQ(text.ParaText(1), "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 4.0//EN\">");
    EXPECT_EQ(text.ParaText(5), "<META NAME=\"Generator\" CONTENT=\"Velmora Pro 3.0\">");
    EXPECT_EQ(text.ParaText(7).substr(0, 16), "<FrameSet Rows=\"");
    EXPECT_EQ(text.ParaText(8), "    <FRAME SRC = \"\">");
    EXPECT_EQ(text.ParaText(13), "</NOFRAMES>");
    EXPECT_EQ(text.ParaText(14), "");
    EXPECT_EQ(text.ParaText(15), "</HTML>");
    main.UpdateMenuItems();
    EXPECT_TRUE(main.Item(QStringLiteral("FrameDesigner1"))->isEnabled());
    AuthoringTools() = TAuthoringTools{};
}

// The registered custom button bar: its buttons come from "CUSTOM.HTB" in the configuration
// folder, and a click wraps the active document's selection. The registered menu editor offers
// the buttons of the bar and the items of the active document window beside the main window's.
TEST_F(AppFixture, TheRegisteredCustomButtonsWrapTheSelectionAndReachTheMenuEditor) {
    RegisterTools();
    program.Write("CUSTOM.HTB", CustomButtonFileBytes({{"Strong", "<STRONG>", "</STRONG>"}, {"Rule", "<HR>", ""}}));
    program.Write("page.htm", "one two\r\n");
    Ini().WriteBool("Settings", "DisplayCustomToolBar", true);
    Ini().WriteString("Settings", "Config Dir", program.Path());
    TMainForm& main = Start();
    auto* bar = qobject_cast<TCustomButtonBar*>(main.CustomButtonBar);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->Buttons().size(), 2u);
    EXPECT_FALSE(bar->isHidden());
    main.OpenDocument(program.Path() + "page.htm", false);
    TMDIChild* doc = main.ActiveDocumentWindow();
    ASSERT_NE(doc, nullptr);
    doc->Editor->SelectParaRange(TParaPos{1, 5}, TParaPos{1, 8}, true);
    bar->Buttons()[0]->Click();
    EXPECT_EQ(doc->Editor->Store().ParaText(1), "one <STRONG>two</STRONG>");

    std::vector<std::string> offered;
    {
        TRealDialogs real;
        WhenModal([&offered](QWidget* dialog) {
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("MenuItemsListBox"));
            for (int i = 0; i < list->count(); ++i) offered.push_back(FromQString(list->item(i)->text()));
            dialog->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        });
        EXPECT_FALSE(AuthoringTools().EditCustomMenuItems(&main));
    }
    const auto has = [&](const char* caption) {
        return std::find(offered.begin(), offered.end(), caption) != offered.end();
    };
    EXPECT_TRUE(has("Strong"));          // a custom button
    EXPECT_TRUE(has("Paragraph <P>"));   // an item of the document window
    EXPECT_TRUE(has("Save File"));       // a button of the main window
    EXPECT_TRUE(has("Tools..."));        // an item of the main window
    EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
    AuthoringTools() = TAuthoringTools{};
}

// Tools > GIF Animator opens the animator as a window of its own over the main window; it goes
// when closed.
TEST_F(AppFixture, ToolsGIFAnimatorOpensTheAnimatorWindow) {
    RegisterTools();
    TMainForm& main = Start();
    QAction* item = main.Item(QStringLiteral("GIFAnimator1"));
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    QPointer<QWidget> animator = main.findChild<QWidget*>(QStringLiteral("AnimatorForm"));
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->isWindow());
    EXPECT_TRUE(animator->isVisible());
    EXPECT_EQ(animator->windowTitle(), "GIF Animator");
    animator->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(animator.isNull());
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
