// The help window: page titles, the generated index and colour table, link routing, the search
// through the help's own form, and the copy of a help folder that cannot be written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>

#include "AppFixture.h"
#include "TestUtil.h"
#include "app/hlpchild.h"
#include "platform/Application.h"
#include "platform/Win1252.h"
#include "viewer/FrameView.h"

namespace {

// Each search resumes one character after the last hit, so overlapping matches would count too;
// none of the strings counted below can overlap itself, so the counts equal plain occurrences.
int Occurrences(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

}  // namespace

TEST(HelpPages, TitlesAndTheIndexBytes) {
    TTempDir dir;
    dir.Write("a.htm", "<html><TITLE>Zeta\r\nlines</TITLE>");
    dir.Write("b.htm", "<p>no title");
    dir.Write("c.htm", "<title>alpha</title>");
    dir.Write("hlpindex.htm", "<title>old index</title>");
    dir.Write("notes.txt", "<title>not a page</title>");
    std::string title = "kept";
    GetHtmlTitle(dir.File("missing.htm"), title);
    // A file that does not exist leaves the title argument untouched, so the caller's value
    // survives.
    EXPECT_EQ(title, "kept");
    GetHtmlTitle(dir.File("a.htm"), title);
    // The CR LF inside the title is dropped rather than turned into a blank.
    EXPECT_EQ(title, "Zetalines");

    // The folder given to the constructor is replaced before either generator runs, so the index
    // and colour table are written into HelpDir.
    THelpChild help(dir.Path() + "..", nullptr);
    help.HelpDir = dir.Path();
    help.IndexGenButtonClick();
    // Only .htm pages other than hlpindex.htm itself are listed, so notes.txt and the old index
    // are left out; entries come with the untitled b.htm first and "alpha" before "Zetalines",
    // which plain byte order would reverse because 'Z' sorts below 'a'.
    EXPECT_EQ(dir.Read("hlpindex.htm"),
              "<HTML>\r\n<HEAD>\r\n<TITLE>Help Index</TITLE>\r\n</HEAD>\r\n"
              "<BODY BGCOLOR=\"#FFFFFF\" LINK=\"#0000FF\" VLINK=\"#0000FF\" ALINK=\"#0000FF\">\r\n"
              "<FONT FACE=\"Verdana,Arial\">\r\n<P><B>Help Index</B></P>\r\n"
              "<A HREF=\"b.htm\"></A><BR>\r\n<A HREF=\"c.htm\">alpha</A><BR>\r\n<A HREF=\"a.htm\">Zetalines</A><BR>\r\n"
              "</FONT>\r\n</BODY>\r\n</HTML>\r\n");
    help.ColorGenButtonClick();
    const std::string table = dir.Read("colortab.htm");
    EXPECT_EQ(Occurrences(table, "<td width=\"16%\""), 216);
    EXPECT_EQ(Occurrences(table, "<font color=\"#ffffff\">"), 36);
    EXPECT_EQ(Occurrences(table, "<tr>"), 36);
    EXPECT_NE(table.find("<td width=\"16%\" bgcolor=\"#336699\"><a href=\"color://#336699\">#336699</a></td>"),
              std::string::npos);
}

TEST(HelpPages, SearchTextIsEscapedAndFindsPagesByContent) {
    TTempDir dir;
    dir.Write("one.htm", "<title>One</title>a needle here");
    dir.Write("two.htm", "<title>Two</title>nothing");
    TStringList lines;
    // Only pages whose text holds the search word are listed, each linked by its full path with
    // its title as the link text.
    BuildSearchPage(dir.Path(), "needle", lines);
    EXPECT_NE(lines.Text().find("<A HREF=\"" + dir.File("one.htm") + "\">One</A><BR>"), std::string::npos);
    EXPECT_EQ(lines.Text().find("two.htm"), std::string::npos);
    TStringList evil;
    // The search text appears in the results title with <, >, " and & turned into entities, and a
    // search with no hits still yields a page saying "Not found".
    BuildSearchPage(dir.Path(), "<b>\"&x", evil);
    EXPECT_NE(evil.Text().find("<TITLE>Search Results for: &lt;b&gt;&quot;&amp;x</TITLE>"), std::string::npos);
    EXPECT_NE(evil.Text().find("Not found"), std::string::npos);
}

TEST(HelpPages, LinkRouting) {
    TTempDir dir;
    THelpChild help(dir.Path(), nullptr);
    bool handled = false;
    help.ViewerHotSpotTargetClick("", "color://#336699", handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "#336699");
    handled = false;
    help.ViewerHotSpotTargetClick("", "http://example.invalid/page", handled);
    EXPECT_TRUE(handled) << "web addresses go to the browser";
    // handled is still true from the previous call, so the false result shows the method clears it
    // for ordinary pages and leaves them to the viewer.
    help.ViewerHotSpotTargetClick("main", "file.htm", handled);
    EXPECT_FALSE(handled) << "pages are followed in the window";
}

TEST(HelpPages, AReadOnlyHelpFolderIsCopiedToTheUsersOwn) {
    // The test relies on mode 0555 making the folder unwritable, which does not hold for the
    // superuser.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
    TTempDir program, data;
    ASSERT_TRUE(QDir().mkpath(ToQString(program.File("help"))));
    program.Write("help/contents.htm", "<title>C</title>");
    ::chmod(program.File("help").c_str(), 0555);
    ::setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    // The result is taken while the folder is read-only; write permission is given back at once so
    // the temporary folder can be removed afterwards.
    const std::string dir = THelpChild::WritableHelpDir(program.File("help/"));
    ::chmod(program.File("help").c_str(), 0755);
    // The copy goes to the application's help folder under XDG_DATA_HOME, with each page copied
    // byte for byte.
    EXPECT_EQ(dir, data.Path() + "velmora/help/");
    EXPECT_EQ(data.Read("velmora/help/contents.htm"), "<title>C</title>");
}

using HelpWindow = AppFixture;

TEST_F(HelpWindow, ContentsOpensOneWindowAndTheSearchFormFindsPages) {
    program.Write("help/contents.htm", "<title>Help</title><frameset cols=\"30%,*\"><frame name=toc src=toc.htm>"
                                       "<frame name=main src=search.frm></frameset>");
    program.Write("help/toc.htm", "<title>Contents</title><a href=file.htm target=main>File</a>");
    program.Write("help/file.htm", "<title>File menu</title>Open and save documents.");
    program.Write("help/search.frm", "<form action=Search method=Int target=main><input name=Target>"
                                     "<input type=submit name=go value=Find></form>");
    TMainForm& f = Start();
    f.show();
    f.Item("Contents1")->trigger();
    // Triggering Contents twice must still leave one help window, so the second trigger reuses the
    // open one.
    f.Item("Contents1")->trigger();
    ProcessMessages();
    int windows = 0;
    THelpChild* help = nullptr;
    for (QMdiSubWindow* sub : f.MDIClient()->subWindowList())
        if (auto* h = qobject_cast<THelpChild*>(sub->widget())) {
            ++windows;
            help = h;
        }
    ASSERT_EQ(windows, 1);
    EXPECT_EQ(help->objectName(), "HelpChild");
    EXPECT_EQ(help->windowTitle(), "Velmora Pro Help");
    // The pages have room: the window opens at its own size, not at the button row's.
    EXPECT_GE(help->Viewer->height(), 300);
    // The index generator button is hidden in the window opened from the menu.
    EXPECT_FALSE(help->Button("IndexGenButton")->isVisibleTo(help));
    EXPECT_EQ(help->Viewer->GetCurrentFile(), program.File("help/contents.htm"));
    // contents.htm is a frameset, so the viewer holds its two frames and the search form loads in
    // the frame named "main".
    EXPECT_EQ(help->Viewer->CurFrameSet()->Frames.size(), 2u);

    TPageViewer* form = help->Viewer->CurFrameSet()->FindFrame("main")->Viewer;
    auto* edit = form->PaintPanel()->findChild<QLineEdit*>("Target");
    ASSERT_NE(edit, nullptr);
    edit->setText("save");
    // Both the text and the textEdited signal are set, as typing would produce them, before the
    // form is submitted.
    emit edit->textEdited("save");
    auto* go = form->PaintPanel()->findChild<QPushButton*>("go");
    ASSERT_NE(go, nullptr);
    go->click();
    ProcessMessages();
    // The search writes its results into one temporary file, which the window lists in TempFiles
    // and shows in place of the contents.
    ASSERT_EQ(help->TempFiles.Count(), 1);
    const std::string results = help->TempFiles[0];
    EXPECT_EQ(help->Viewer->GetCurrentFile(), results);
    EXPECT_EQ(help->Viewer->DocumentTitle(), "Search Results for: save");
    QFile page(PathToQ(results));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_NE(page.readAll().toStdString().find("File menu</A>"), std::string::npos);
    page.close();
    EXPECT_TRUE(help->Button("BackButton")->isEnabled());
    f.MDIClient()->closeAllSubWindows();
    // Closing only schedules deletion; sending the posted DeferredDelete events destroys the help
    // window, after which its temporary results file must be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(QFile::exists(PathToQ(results)));
}

// A dialog's Help button reaches the help window through the main window's services: any topic
// opens the contents.
TEST_F(HelpWindow, AHelpTopicOpensTheContents) {
    program.Write("help/contents.htm", "<title>Help</title>Contents");
    TMainForm& f = Start();
    f.show();
    ASSERT_TRUE(f.Provides(TMainService::Help));
    // Any topic name opens contents.htm rather than a page for that topic.
    f.ShowHelpTopic("setup_options");
    ProcessMessages();
    THelpChild* help = nullptr;
    for (QMdiSubWindow* sub : f.MDIClient()->subWindowList())
        if (auto* h = qobject_cast<THelpChild*>(sub->widget())) help = h;
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->Viewer->GetCurrentFile(), program.File("help/contents.htm"));
    // No message dialog is shown on the way to the help window.
    EXPECT_TRUE(Shown().empty());
}
