// The main window's remaining commands: the bars' layouts kept across runs, Update Viewer, the
// editor font, the HTML element picker, New Button, Document Properties, the frameset document
// and the forwarding of bar buttons to the active document.

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontDatabase>
#include <QFontDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <set>

#include "AppFixture.h"
#include "app/AuthoringTools.h"
#include "app/Childwin.h"
#include "app/EditorFont.h"
#include "app/NetServices.h"
#include "app/ToolRegistry.h"
#include "authoring/ui/CustButtons.h"
#include "engine/VeEditP.h"
#include "engine/editor/VeFont.h"
#include "platform/Classes.h"
#include "platform/IniFiles.h"
#include "platform/Messages.h"
#include "widgets/ExtListView.h"
#include "widgets/ShellTree.h"
#include "widgets/SpeedBar.h"

namespace {

struct MainCommands : AppFixture {
    ~MainCommands() override {
        AuthoringTools() = TAuthoringTools{};
        NetServices() = TNetServices{};
    }
    TMDIChild* OpenPage(const std::string& text) {
        program.Write("page.htm", text);
        form->OpenDocument(program.Path() + "page.htm", false);
        return form->ActiveDocumentWindow();
    }
    static void Select(TMDIChild* doc, int32_t p1, int32_t c1, int32_t p2, int32_t c2) {
        doc->Editor->SelectParaRange(TParaPos{p1, c1}, TParaPos{p2, c2}, true);
    }
    static std::string Line(TMDIChild* doc, int32_t para = 1) { return doc->Editor->Store().ParaText(para); }
    static int StoredCount(const char* key) {
        TRegIniFile ini(Setup::GetRegistryKeyPath() + "\\" + key);
        return ini.ReadInteger(std::string("TMainForm") + (key[0] == 'S' ? "StandardKitBar" : "FormatKitBar"), "Count", -1);
    }
};

// Customising ends when the bar's setup window lets go of it.
void EndCustomizing(TSpeedBar* bar) {
    TMessageTarget setupWindow;
    bar->SetSetupWindow(&setupWindow);
    bar->SetSetupWindow(nullptr);
}

}  // namespace

TEST(EditorFont, HeightsAndPointsConvertAt96PixelsPerInch) {
    struct Case { int height, points; };
    for (const Case c : {Case{-12, 9}, Case{-16, 12}, Case{-13, 10}, Case{16, 12}, Case{-1, 1}})
        EXPECT_EQ(FontHeightToPoints(c.height), c.points) << c.height;
    // What is written back reads as the same size again.
    for (int points = 1; points <= 72; ++points) EXPECT_EQ(FontHeightToPoints(PointsToFontHeight(points)), points);
    EXPECT_EQ(PointsToFontHeight(9), -12);
}

// A bar the user customised (one button hidden, another moved) comes back so after a restart:
// the layout is kept when customising ends and when the window closes, and read at start-up.
TEST_F(MainCommands, ACustomisedBarSurvivesARestart) {
    Start();
    TSpeedBar* standard = form->StandardKitBar();
    TSpeedItem* cut = standard->FindItemByName("CutButton");
    TSpeedItem* open = standard->FindItemByName("SpeedItem2");
    ASSERT_TRUE(cut && open);
    cut->SetVisible(false);
    const int left = open->Left() + 5 * standard->BtnWidth();
    open->SetLeft(left);
    EndCustomizing(standard);
    if (StoredCount("Standard Toolbar") < 0) GTEST_SKIP() << "the bars' layout storage is not in this build";
    EXPECT_EQ(StoredCount("Format Toolbar"), -1);  // only the customised bar so far

    TSpeedItem* bold = form->FormatKitBar()->FindItemByName("BoldButton");
    bold->SetVisible(false);  // no customising: kept when the window closes
    form.reset();
    EXPECT_GT(StoredCount("Format Toolbar"), 0);

    Start();
    standard = form->StandardKitBar();
    EXPECT_FALSE(standard->FindItemByName("CutButton")->Visible());
    EXPECT_TRUE(standard->FindItemByName("SpeedItem2")->Visible());
    EXPECT_EQ(standard->FindItemByName("SpeedItem2")->Left(), left);
    EXPECT_TRUE(standard->FindItemByName("SaveBtn")->Visible());
    EXPECT_FALSE(form->FormatKitBar()->FindItemByName("BoldButton")->Visible());
    EXPECT_TRUE(form->FormatKitBar()->FindItemByName("ItalicButton")->Visible());
    EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
}

// F8 saves the active document; without one it stays disabled.
TEST_F(MainCommands, UpdateViewerSavesTheActiveDocument) {
    Start();
    EXPECT_FALSE(form->Item(QStringLiteral("UpdateViewer1"))->isEnabled());
    TMDIChild* doc = OpenPage("one\r\n");
    doc->InsertPlain("new ");
    ASSERT_TRUE(doc->Modified());
    form->UpdateMenuItems();
    ASSERT_TRUE(form->Item(QStringLiteral("UpdateViewer1"))->isEnabled());
    form->Item(QStringLiteral("UpdateViewer1"))->trigger();
    EXPECT_FALSE(doc->Modified());
    EXPECT_EQ(program.Read("page.htm"), "new one\r\n");
}

// Options > Editor Font through the real font dialog: it starts from section "Font", offers
// fixed-pitch families only, and on OK writes the four values back and sets the active
// document's font; Cancel changes nothing.
TEST_F(MainCommands, EditorFontThroughTheRealFontDialog) {
    const QStringList& fixed = FixedPitchFamilies();
    ASSERT_FALSE(fixed.isEmpty());
    const QString family = fixed.contains(QStringLiteral("Liberation Mono")) ? QStringLiteral("Liberation Mono") : fixed.first();
    // The family chosen in the dialog: another one that has an italic face, when there is one.
    const auto hasItalic = [](const QString& f) {
        for (const QString& style : QFontDatabase::styles(f))
            if (style.contains(QLatin1String("Italic")) || style.contains(QLatin1String("Oblique"))) return true;
        return false;
    };
    QString other = family;
    for (const QString& f : fixed)
        if (f != family && hasItalic(f)) other = f;
    ASSERT_TRUE(hasItalic(other)) << FromQString(other);
    {
        TRegIniFile ini = Ini();
        ini.WriteString("Font", "Name", FromQString(family));
        ini.WriteInteger("Font", "Size", -16);
        ini.WriteBool("Font", "Bold", true);
    }
    Start();
    ASSERT_TRUE(form->Item(QStringLiteral("Font1"))->isEnabled());  // no document needed
    TMDIChild* doc = OpenPage("text\r\n");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Editor->FixedFont().Size(), 12);

    QFont started;
    bool monospacedOnly = false;
    {
        TRealDialogs real;
        WhenModal([&](QWidget* w) {
            auto* dlg = qobject_cast<QFontDialog*>(w);
            ASSERT_NE(dlg, nullptr);
            started = dlg->currentFont();
            monospacedOnly = dlg->testOption(QFontDialog::MonospacedFonts);
            QFont chosen(other);
            chosen.setPointSize(15);
            chosen.setItalic(true);
            dlg->setCurrentFont(chosen);
            dlg->accept();
        });
        form->Item(QStringLiteral("Font1"))->trigger();
    }
    EXPECT_EQ(started.family(), family);
    EXPECT_EQ(started.pointSize(), 12);
    EXPECT_TRUE(started.bold());
    EXPECT_FALSE(started.italic());
    EXPECT_TRUE(monospacedOnly);
    TRegIniFile ini = Ini();
    EXPECT_EQ(ini.ReadString("Font", "Name", ""), FromQString(other));
    EXPECT_EQ(ini.ReadInteger("Font", "Size", 0), -20);
    EXPECT_EQ(ini.ReadString("Font", "Bold", ""), "0");
    EXPECT_EQ(ini.ReadString("Font", "Italic", ""), "1");
    EXPECT_EQ(doc->Editor->FixedFont().Name(), FromQString(other));
    EXPECT_EQ(doc->Editor->FixedFont().Size(), 15);
    EXPECT_EQ(doc->Editor->FixedFont().Style(), fsItalic);

    {
        TRealDialogs real;
        WhenModal([](QWidget* w) {
            auto* dlg = qobject_cast<QFontDialog*>(w);
            QFont f = dlg->currentFont();
            f.setPointSize(30);
            dlg->setCurrentFont(f);
            dlg->reject();
        });
        form->Item(QStringLiteral("Font1"))->trigger();
    }
    EXPECT_EQ(Ini().ReadInteger("Font", "Size", 0), -20);
    EXPECT_EQ(doc->Editor->FixedFont().Size(), 15);
}

// HTML Element through the real picker: an element with a closing tag wraps the selection, one
// without goes to the caret; Cancel inserts nothing.
TEST_F(MainCommands, HTMLElementInsertsThePickersTag) {
    program.Write("elements.txt", ReadFileBytes(SourceDir() + "/data/elements.txt"));
    Start();
    TMDIChild* doc = OpenPage("one two\r\n");
    ASSERT_NE(doc, nullptr);
    form->UpdateMenuItems();
    TSpeedItem* button = form->Button(QStringLiteral("HTMLElementButton"));
    ASSERT_TRUE(button->Enabled());
    const auto pick = [&](const char* element, bool ok) {
        TRealDialogs real;
        WhenModal([element, ok](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "HTML Elements");
            auto* list = w->findChild<QTreeWidget*>(QStringLiteral("ElementList"));
            const QList<QTreeWidgetItem*> found = list->findItems(QLatin1String(element), Qt::MatchExactly, 0);
            ASSERT_EQ(found.size(), 1) << element;
            list->setCurrentItem(found[0]);
            w->findChild<QPushButton*>(QLatin1String(ok ? "OKBtn" : "CancelBtn"))->click();
        });
        button->ButtonClick();
    };
    Select(doc, 1, 5, 1, 8);
    pick("B", true);
    EXPECT_EQ(Line(doc), "one <B>two</B>");
    doc->Editor->SetCaretPosition(1, 1);
    pick("BR", true);
    EXPECT_EQ(Line(doc), "<BR>one <B>two</B>");
    pick("HR", false);
    EXPECT_EQ(Line(doc), "<BR>one <B>two</B>");
}

// New Button of the custom bar's popup appends a button with the default caption.
TEST_F(MainCommands, NewButtonAppendsAButtonWithTheDefaultCaption) {
    RegisterTools();
    Ini().WriteString("Settings", "Config Dir", program.Path());
    Start();
    auto* bar = qobject_cast<TCustomButtonBar*>(form->CustomButtonBar);
    ASSERT_NE(bar, nullptr);
    form->UpdateMenuItems();
    QAction* item = form->Item(QStringLiteral("NewButton1"));
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    item->trigger();
    ASSERT_EQ(bar->Buttons().size(), 2u);
    EXPECT_EQ(bar->Buttons()[0]->Caption(), "Button 1");
    EXPECT_EQ(bar->Buttons()[1]->Caption(), "Button 2");
    EXPECT_EQ(bar->Buttons()[1]->y(), TCustomButtonBar::kStackStep);
}

// Document Properties from the main window: the document's command, then a style sheet the new
// head links is offered.
TEST_F(MainCommands, DocumentPropertiesOffersTheLinkedStyleSheet) {
    AuthoringTools().EditDocumentProperties = [](QWidget*, const TDocumentProperties& in, TDocumentProperties& out) {
        out = in;
        out.Title = "Home";
        out.StyleSheet = "site.css";
        return true;
    };
    AuthoringTools().CreateCSSEditor = [](QWidget*, const std::string&) -> QWidget* { return nullptr; };
    Ini().WriteBool("Settings", "PromptForStyleSheet", true);
    Start();
    TMDIChild* doc = OpenPage("<HTML>\r\n<HEAD>\r\n</HEAD>\r\n<BODY>\r\n</BODY>\r\n</HTML>\r\n");
    form->UpdateMenuItems();
    ASSERT_TRUE(form->Button(QStringLiteral("DocPropButton"))->Enabled());
    script.AnswerButton(mrNo);
    form->Button(QStringLiteral("DocPropButton"))->ButtonClick();
    EXPECT_NE(DocumentBytes(doc->Editor->Store(), "\n").find("HREF=\"site.css\""), std::string::npos);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"MessageDlg: This file uses a style sheet.  Open it?"}));
}

// New > Frameset: the head, each of the designer's lines followed by LF, then CR LF and
// "</HTML>"; the caret ends up after the BODY line.
TEST_F(MainCommands, TheFramesetDocumentHoldsTheHeadAndTheDesignersLines) {
    AuthoringTools().DesignFrameset = [](QWidget*, std::vector<std::string>& lines) {
        lines = {"<FRAMESET COLS=\"50%,*\">", "  <FRAME SRC=\"a.htm\">", "<NOFRAMES>", "<BODY>", "</BODY>",
                 "</NOFRAMES>", "</FRAMESET>"};
        return true;
    };
    Start();
    form->Item(QStringLiteral("NewFrameset1"))->trigger();
    TMDIChild* doc = form->ActiveDocumentWindow();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(DocumentBytes(doc->Editor->Store(), "|"),
              "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 4.0//EN\">|<HTML>|<HEAD>|<TITLE>Document Title</TITLE>|"
              "<META NAME=\"Generator\" CONTENT=\"Velmora Pro 3.0\">|</HEAD>|<FRAMESET COLS=\"50%,*\">|"
              "  <FRAME SRC=\"a.htm\">|<NOFRAMES>|<BODY>|</BODY>|</NOFRAMES>|</FRAMESET>||</HTML>|");
    int32_t col = 0;
    EXPECT_EQ(doc->Editor->GetCaretPosition(col), 11);
    // Cancelled: no document.
    AuthoringTools().DesignFrameset = [](QWidget*, std::vector<std::string>&) { return false; };
    form->Item(QStringLiteral("NewFrameset1"))->trigger();
    EXPECT_EQ(form->DocumentWindows().size(), 1u);
}

// The formatting bar and the headings popup run the command of the active document only.
TEST_F(MainCommands, ForwardsReachOnlyTheActiveDocument) {
    Start();
    form->FileNewItemClick();
    TMDIChild* first = form->ActiveDocumentWindow();
    form->FileNewItemClick();
    TMDIChild* second = form->ActiveDocumentWindow();
    ASSERT_TRUE(first && second && first != second);
    const std::string before = DocumentBytes(first->Editor->Store(), "\n");
    form->UpdateMenuItems();
    form->Button(QStringLiteral("BoldButton"))->ButtonClick();
    form->Item(QStringLiteral("Heading21"))->trigger();
    EXPECT_NE(DocumentBytes(second->Editor->Store(), "\n").find("<B><H2></H2></B>"), std::string::npos);
    EXPECT_EQ(DocumentBytes(first->Editor->Store(), "\n"), before);

    form->MDIClient()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(first->parentWidget()));
    ASSERT_EQ(form->ActiveDocumentWindow(), first);
    const std::string secondText = DocumentBytes(second->Editor->Store(), "\n");
    form->Button(QStringLiteral("ItalicButton"))->ButtonClick();
    EXPECT_NE(DocumentBytes(first->Editor->Store(), "\n").find("<I></I>"), std::string::npos);
    EXPECT_EQ(DocumentBytes(second->Editor->Store(), "\n"), secondText);
}

// --- every command of the main window -----------------------------------------------------------

namespace {

// Answers every modal dialog that comes up by rejecting it, counting them.
class TModalCloser : public QObject {
public:
    TModalCloser() {
        connect(&FTimer, &QTimer::timeout, this, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible()) return;
            ++Count;
            Titles.push_back(FromQString(w->windowTitle()));
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
        });
        FTimer.start(5);
    }
    int Count = 0;
    std::vector<std::string> Titles;

private:
    QTimer FTimer;
};

// What a command may change: windows, documents, texts, files, settings, the clipboard.
struct TWalkState {
    std::vector<std::pair<const void*, bool>> Widgets;  // every widget of the program, and whether shown
    std::vector<std::string> Documents;                  // text and state of each document window
    std::vector<std::string> SubWindows;                 // state and place of each MDI child
    std::string FileList;                                // the file panel's list and its folder
    std::string File, Settings, Clipboard;
    bool operator==(const TWalkState&) const = default;
};

}  // namespace

// With every tool registered as the program registers them and one document open, each item,
// popup item and bar button of the main window's command table is enabled (none is left
// without its tool) and, triggered, opens its window or dialog or does its work.
//
// Not triggered: Exit (ends the program), Test HTML Document and the two browser buttons (start
// a browser), Syntax Check (starts the validator), HTML Tidy (hidden, so never enabled: the
// document's own menu has Tidy). Print runs: its dialog comes first and is rejected, so nothing
// is printed.
TEST_F(MainCommands, EveryCommandOfTheMainWindowIsAvailableAndWorks) {
    RegisterTools();
    program.Write("elements.txt", ReadFileBytes(SourceDir() + "/data/elements.txt"));
    program.Write("attributes.txt", ReadFileBytes(SourceDir() + "/data/attributes.txt"));
    {
        TRegIniFile ini = Ini();
        ini.WriteString("Settings", "Config Dir", program.Path());
        ini.WriteString("Settings", "WorkDir", program.Path());
        ini.WriteBool("Settings", "DisplayCustomToolBar", true);
        ini.WriteBool("Settings", "DisplayFormatToolBar", true);
    }
    const std::string page = program.Path() + "page.htm";
    program.Write("page.htm", "<HTML>\r\n<BODY>\r\n</BODY>\r\n</HTML>\r\n");
    // The file panel shows a folder of its own; Delete File moves to a private trash.
    TTempDir site, data;
    site.Write("other.htm", "<P>other</P>");
    site.Write("pic.gif", "GIF89a");
    site.Write("style.css", "P {}");
    SetEnv("XDG_DATA_HOME", data.Path());
    TMainForm& main = Start();
    main.resize(900, 700);
    main.show();
    main.ShellTree1()->SetPath(site.Path().substr(0, site.Path().size() - 1));
    QApplication::processEvents();
    const auto selectFile = [&](const std::string& name) {
        QTreeWidget* list = main.ListView1();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0).toStdString() == name) list->setCurrentItem(list->topLevelItem(i));
        ASSERT_NE(list->currentItem(), nullptr) << name;
    };
    const QSet<QWidget*> baseWindows = [] {
        const QWidgetList l = QApplication::topLevelWidgets();
        return QSet<QWidget*>(l.begin(), l.end());
    }();
    // A stub of the bars' setup window opens nothing; it comes with the layout storage.
    const bool barsStubbed = [&] {
        TTempDir dir;
        TIniFile ini(dir.File("bar.ini"));
        main.StandardKitBar()->SaveToIni(TIniObject(&ini));
        TStringList sections;
        ini.ReadSections(sections);
        return sections.Count() == 0;
    }();

    TRealDialogs real;
    TModalCloser closer;
    TMDIChild* doc = nullptr;

    // The same start for every command: the one document, active, normal, modified and holding
    // a selection and an edit to undo; the clipboard holding text; the preview shown.
    const auto reset = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!baseWindows.contains(w) && w->isVisible()) w->close();
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        for (QMdiSubWindow* sub : main.MDIClient()->subWindowList()) {
            auto* d = qobject_cast<TMDIChild*>(sub->widget());
            if (d && d->FileName() == page) continue;
            if (d) d->SetModified(false);
            sub->close();
            QApplication::processEvents();
            if (main.MDIClient()->subWindowList().contains(sub)) delete sub;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        doc = main.DocumentWindows().empty() ? nullptr : main.DocumentWindows().front();
        if (!doc) {
            main.OpenDocument(page, false);
            doc = main.ActiveDocumentWindow();
        }
        ASSERT_NE(doc, nullptr);
        auto* sub = qobject_cast<QMdiSubWindow*>(doc->parentWidget());
        main.MDIClient()->setActiveSubWindow(sub);
        sub->showNormal();
        sub->setGeometry(20, 20, 400, 300);
        doc->Editor->SelectAll(true);
        doc->InsertPlain("<P>one two</P>");
        doc->Editor->SelectParaRange(TParaPos{1, 8}, TParaPos{1, 11}, true);
        QApplication::clipboard()->setText(QStringLiteral("clip"));
        if (!main.Item(QStringLiteral("Realtimepreview1"))->isChecked()) main.Item(QStringLiteral("Realtimepreview1"))->trigger();
        main.UpdateMenuItems();
    };
    const auto state = [&] {
        TWalkState s;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            s.Widgets.emplace_back(top, top->isVisible());
            for (QWidget* w : top->findChildren<QWidget*>()) s.Widgets.emplace_back(w, w->isVisible());
        }
        for (TMDIChild* d : main.DocumentWindows())
            s.Documents.push_back(d->FileName() + "|" + DocumentBytes(d->Editor->Store(), "\n") + "|" +
                                  std::to_string(d->Modified()) + std::to_string(d->RealTimePreview) +
                                  std::to_string(d->ShowImages) + "|" + d->Editor->FixedFont().Name() +
                                  std::to_string(d->Editor->FixedFont().Size()));
        for (QMdiSubWindow* sub : main.MDIClient()->subWindowList()) {
            const QRect g = sub->geometry();
            s.SubWindows.push_back(std::to_string(sub->windowState().toInt()) + " " + std::to_string(g.x()) + "," +
                                   std::to_string(g.y()) + "," + std::to_string(g.width()) + "," + std::to_string(g.height()));
        }
        QTreeWidget* list = main.ListView1();
        s.FileList = list->headerItem()->text(0).toStdString();
        for (int i = 0; i < list->topLevelItemCount(); ++i) s.FileList += "|" + list->topLevelItem(i)->text(0).toStdString();
        for (const QString& f : QDir(PathToQ(site.Path())).entryList(QDir::Files)) s.FileList += "/" + f.toStdString();
        s.File = ReadFileBytes(page);
        s.Settings = ReadFileBytes(cfg.StoreFile());
        s.Clipboard = FromQString(QApplication::clipboard()->text());
        return s;
    };
    // Commands that need a state of their own to show what they do.
    const auto prepare = [&](const std::string& name) {
        auto* sub = qobject_cast<QMdiSubWindow*>(doc->parentWidget());
        if (name == "Restore1") sub->showMaximized();
        if (name == "WindowArrangeItem") {
            sub->showMinimized();
            sub->move(30, 30);
        }
        if (name == "FileCloseItem" || name == "CloseAll1") doc->SetModified(false);
        // The file panel's commands: a mask item starts from another mask, Refresh finds a new
        // file, the others act on a selected file.
        static const std::set<std::string> masks = {"AllFiles1", "HTMLFiles1", "ImageFiles1", "CSSFiles1", "ASPFiles1"};
        if (masks.count(name)) main.Item(QLatin1String(name == "AllFiles1" ? "CSSFiles1" : "AllFiles1"))->trigger();
        if (name.rfind("FileList", 0) == 0) main.Item(QStringLiteral("AllFiles1"))->trigger();
        if (name == "FileListRefresh1") site.Write("fresh.htm", "");
        if (name == "FileListDelete1") {
            site.Write("victim.htm", "");
            main.FillFileList();
        }
        if (name == "FileListEdit1" || name == "FileListInsertLink1") selectFile("other.htm");
        if (name == "FileListDelete1") selectFile("victim.htm");
    };

    const std::set<std::string> skipped = {"FileExitItem", "TestHTMLDocument1", "NSTestButton", "IETestButton",
                                           "SyntaxCheck1", "HTMLTidy1"};
    // The commands whose work starts with a modal dialog (each of them is rejected here).
    const std::set<std::string> kOpensDialog = {
        "NewwithDocumentTemplate1", "NewFrameset1", "FileOpenItem", "OpenURL1", "OpenProject1", "OpenStyleSheet1",
        "InsertFile1", "OpenRTFFile1", "ImportTable1", "FileSaveAsItem", "SaveAsUnix1", "SaveWithoutHTMLTags1",
        "SaveAsRemote1", "FileSearch1", "Print1", "PrintSetup1", "DocumentProperties1", "InsertCurrentDateTime1",
        "ColorChooser1", "TableDesigner1", "FormDesigner1", "FrameDesigner1", "MapEditor1", "PageBuilder1",
        "ImageTool1", "Tools2", "Preferences1", "Font1", "CustomButtons1", "EditRightMouseButtonMenu1",
        "TipOftheDay1", "HelpAboutItem", "Modify1", "SpeedItem2", "DocPropButton", "LinkButton", "ImageButton",
        "PrefsButton", "TableButton", "FormButton", "PublishButton", "ImageMapButton", "SpellButton", "FrameButton",
        "UploadButton", "FontButton", "HTMLElementButton"};
    // The tip of the day of the start comes and goes before the walk.
    reset();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    int walked = 0;
    for (const TCommandInfo& row : TMainForm::CommandTable()) {
        if (row.Kind != TRowKind::Item && row.Kind != TRowKind::Check && row.Kind != TRowKind::Button) continue;
        const std::string name = row.Name;
        EXPECT_NE(row.When, &Availability::Missing) << name << " has no tool";
        if (skipped.count(name)) continue;
        SCOPED_TRACE(name);
        reset();
        if (::testing::Test::HasFatalFailure()) return;
        QAction* item = row.Kind == TRowKind::Button ? nullptr : main.Item(QLatin1String(row.Name));
        TSpeedItem* button = row.Kind == TRowKind::Button ? main.Button(QLatin1String(row.Name)) : nullptr;
        ASSERT_TRUE(item || button);
        EXPECT_TRUE(item ? item->isEnabled() : button->Enabled()) << name << " is disabled";
        prepare(name);
        const TWalkState before = state();
        const int modals = closer.Count;
        if (item)
            item->trigger();
        else
            button->ButtonClick();
        QApplication::processEvents();
        const bool popup = QApplication::activePopupWidget() != nullptr;
        const int dialogs = closer.Count - modals;
        const bool customize = name == "CustomizeStandard1" || name == "CustomizeFormatting1";
        if (kOpensDialog.count(name)) {
            EXPECT_GE(dialogs, 1) << name << " showed no dialog";
        } else if (!(customize && barsStubbed)) {
            EXPECT_TRUE(dialogs > 0 || popup || !(state() == before)) << name << " did nothing";
        }
        // A check item is put back as it was.
        if (item && item->isCheckable()) {
            item->trigger();
            QApplication::processEvents();
        }
        ++walked;
    }
    reset();
    EXPECT_GT(walked, 100);
    EXPECT_GT(closer.Count, 20);
}
