/*
 * Tests the project manager window. It loads a project file, lists its files and reports missing
 * ones. Find Links turns a page's tags into typed child nodes. The tests also cover adding,
 * removing and saving files, opening each kind of node, running an external image viewer, the
 * prompt on close, and the options dialog. The fixture builds a small site in a temporary folder,
 * and Open pumps the event loop because the window reads the project file there. Script records
 * every dialog shown and Services records every editor, find and browser request, and the tests
 * check both. Each window is deleted by hand through QPointer, which does not own it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTreeWidget>
#include <cstdlib>

#include "DialogDriver.h"
#include "RecordingServices.h"
#include "authoring/ui/pm.h"
#include "engine/Setup.h"
#include "platform/EventLoop.h"
#include "platform/Registry.h"
#include "platform/SecretStore.h"
#include "platform/SysUtils.h"
#include "ui_PMWin.h"

namespace {

// A small site: two pages that share a picture, with every kind of link.
class PMWinTest : public ::testing::Test {
protected:
    // The session bus address points at a socket that does not exist, so no real desktop session
    // is reached. The secret store is reset, which lets the keyring check in the options test
    // start from a known state.
    void SetUp() override {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        TSecretStore::Reset();
        // The img folder must exist before files are written into it.
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Site.File("img"))));
        // The page has one link of each kind: a background picture, a page, an anchor in another
        // page, a local anchor, an external address and a picture whose name holds spaces and
        // shell characters. It also has an A tag broken across CRLF lines, to check that the scan
        // reads across line ends.
        Site.Write("index.html",
                   "<BODY BACKGROUND=\"img/bg.gif\"><A HREF=\"page2.html\">2</A>\r\n<A\r\nHREF=\"page2.html#part\">p</A>"
                   "<A HREF=\"#top\">t</A><A HREF=\"http://example.org/\">e</A><IMG SRC=\"img/my pic $(x);.gif\">");
        Site.Write("page2.html", "<IMG SRC=\"img/my pic $(x);.gif\">");
        // Six bytes, which the Properties message later reports as "6 bytes".
        Site.Write("img/bg.gif", "GIF89a");
        Site.Write("img/my pic $(x);.gif", "GIF89a-picture");
    }
    // Writes a CRLF, INI-style project with one File= entry per path and an [Options] section
    // whose Host=h the options test reads back; returns the project's path.
    std::string WriteProject(const std::vector<std::string>& files) {
        std::string text = "[Files]\r\n";
        for (const std::string& f : files) text += "File=" + f + "\r\n";
        Site.Write("site.prj", text + "\r\n[Options]\r\nHost=h\r\n");
        return Site.File("site.prj");
    }
    // Opens the project as the main window does; the file is read from the event loop.
    TPMWin* Open(const std::string& prj) {
        auto* w = new TPMWin(nullptr, prj);
        ProcessMessages();
        return w;
    }
    // Searches only direct children by their display text. On a miss it records a failure and
    // returns the node itself, so the test continues instead of dereferencing null.
    static QTreeWidgetItem* Child(QTreeWidgetItem* node, const std::string& text) {
        for (int i = 0; i < node->childCount(); ++i)
            if (TPMWin::Text(node->child(i)) == text) return node->child(i);
        ADD_FAILURE() << "no node " << text;
        return node;
    }
    TFreshConfig Config;
    TTempDir Site;
    TProjectServices Services;
    TDialogScript Script;
};

// gone.html is in the project but not on disk. It must be reported once as an error and left out
// of the tree, so the root gets two children, and loading alone scans no links.
TEST_F(PMWinTest, LoadingListsTheFilesReportsMissingOnesAndScansNoLinks) {
    const std::string prj = WriteProject({Site.File("index.html"), Site.File("gone.html"), Site.File("page2.html")});
    QPointer<TPMWin> w = Open(prj);
    EXPECT_EQ(w->objectName(), "PMWin");
    EXPECT_EQ(w->windowTitle(), "Project Manager");
    ASSERT_EQ(Script.Shown.size(), 1u);
    EXPECT_EQ(Script.Shown[0].Text, "File not found: " + Site.File("gone.html"));
    EXPECT_EQ(Script.Shown[0].Type, mtError);
    QTreeWidgetItem* root = w->Root();
    EXPECT_EQ(root->text(0).toStdString(), prj);
    EXPECT_EQ(TPMWin::Kind(root), pnRoot);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->childCount() + root->child(1)->childCount(), 0);
    EXPECT_FALSE(w->Modified());

    // Find Links on a page: every kind, the tag split over lines included
    w->FindLinks(root->child(0));
    // Children come in document order, with the background attribute first and the picture at the
    // end last.
    QTreeWidgetItem* index = root->child(0);
    ASSERT_EQ(index->childCount(), 6);
    const std::pair<const char*, TProjectNodeKind> kinds[] = {
        {"img/bg.gif", pnPicture}, {"page2.html", pnFile},          {"page2.html#part", pnAnchor},
        {"#top", pnAnchor},        {"http://example.org/", pnExternal}, {"img/my pic $(x);.gif", pnPicture}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(TPMWin::Text(index->child(i)), kinds[i].first);
        EXPECT_EQ(TPMWin::Kind(index->child(i)), kinds[i].second);
    }
    // A link's path is resolved against its page's folder, giving an absolute file path.
    EXPECT_EQ(TPMWin::NodePath(index->child(0)), Site.File("img/bg.gif"));
    // Running the scan again replaces the children rather than appending, so the count stays 6 and
    // does not become 12.
    w->FindLinks(index);  // again: the old children go first
    EXPECT_EQ(index->childCount(), 6);
    EXPECT_TRUE(w->ui->Label1->text().isEmpty());
    // QPointer does not own the window, so it is deleted explicitly through data().
    delete w.data();
}

TEST_F(PMWinTest, AddingFilesSkipsOnesAlreadyThereBySameCanonicalPath) {
    // An empty project path gives an unnamed project titled "New Project".
    QPointer<TPMWin> w = Open("");
    EXPECT_EQ(w->Root()->text(0), "New Project");
    // The scripted open dialog returns two paths separated by a newline, standing for a multiple
    // selection.
    Script.Answer(TDialogAnswer::Accepted(Site.File("index.html") + "\n" + Site.File("page2.html")));
    w->AddButtonClick();
    ASSERT_EQ(Script.Shown.size(), 1u);
    EXPECT_EQ(Script.Shown[0].Kind, "Open");
    EXPECT_EQ(Script.Shown[0].Caption, "Add to Project");
    ASSERT_EQ(w->Root()->childCount(), 2);
    EXPECT_EQ(w->Root()->child(0)->childCount(), 6);  // added files are scanned at once
    EXPECT_TRUE(w->Modified());

    // img/.. resolves back to index.html. The symlink alias.html resolves to page2.html. Both
    // match existing entries by canonical path, so nothing is added and one information message is
    // shown for each; the test checks the first.
    const std::string sameFile = Site.Path() + "img/../index.html";
    ASSERT_TRUE(QFile::link(QString::fromStdString(Site.File("page2.html")), QString::fromStdString(Site.File("alias.html"))));
    w->AddFiles({sameFile, Site.File("alias.html")});
    EXPECT_EQ(w->Root()->childCount(), 2);
    ASSERT_EQ(Script.Shown.size(), 3u);
    EXPECT_EQ(Script.Shown[1].Text, sameFile + " is already in the project");
    EXPECT_EQ(Script.Shown[1].Type, mtInformation);

    // With the root selected, Remove does nothing; only child nodes can be removed.
    w->ui->TreeView1->setCurrentItem(w->Root());
    w->RemButtonClick();  // the root stays
    EXPECT_EQ(w->Root()->childCount(), 2);
    w->ui->TreeView1->setCurrentItem(w->Root()->child(1));
    w->RemButtonClick();
    EXPECT_EQ(w->Root()->childCount(), 1);

    // the save asks for a name and writes the file nodes only
    Script.Answer(TDialogAnswer::Accepted(Site.File("new.prj")));
    ASSERT_TRUE(w->Save());
    EXPECT_EQ(Script.Shown.back().Caption, "Save Project");
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(w->Root()->text(0).toStdString(), Site.File("new.prj"));
    const std::string saved = Site.Read("new.prj");
    // rfind with position 0 equals 0 only when the saved text starts with the given prefix.
    EXPECT_EQ(saved.rfind("[Files]\r\nFile=" + Site.File("index.html") + "\r\n\r\n[Options]\r\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("SITE Command=chmod 644\r\n"), std::string::npos);
    delete w.data();
}

TEST_F(PMWinTest, NodesOpenWhereTheyBelong) {
    QPointer<TPMWin> w = Open(WriteProject({Site.File("index.html")}));
    QTreeWidgetItem* index = w->Root()->child(0);
    w->FindLinks(index);
    // The root opens nothing. File and page links go to the editor. Anchors go to the find service
    // as "file|#anchor", where a bare "#top" takes its own page (index.html) as the file. External
    // addresses go to the browser.
    w->OpenNode(w->Root());
    w->OpenNode(index);
    w->OpenNode(Child(index, "page2.html"));
    w->OpenNode(Child(index, "page2.html#part"));
    w->OpenNode(Child(index, "#top"));
    w->OpenNode(Child(index, "http://example.org/"));
    EXPECT_EQ(Services.Opened, (std::vector<std::string>{Site.File("index.html"), Site.File("page2.html")}));
    EXPECT_EQ(Services.Found, (std::vector<std::string>{Site.File("page2.html") + "|#part", Site.File("index.html") + "|#top"}));
    EXPECT_EQ(Services.Browsed, std::vector<std::string>{"http://example.org/"});

    // For a picture, the editor refuses it with a message. The browser takes its path without a
    // message. Properties reports the size ("GIF89a" is 6 bytes). Opening it with no viewer
    // configured gives the third message.
    w->ui->TreeView1->setCurrentItem(Child(index, "img/bg.gif"));
    w->OpenInEditorClick();
    w->OpenInBrowserClick();
    w->PropertiesClick();
    w->OpenNode(Child(index, "img/bg.gif"));  // no viewer configured
    ASSERT_EQ(Script.Shown.size(), 3u);
    EXPECT_EQ(Script.Shown[0].Text, "This item can not be opened in the editor.");
    EXPECT_EQ(Script.Shown[1].Text, Site.File("img/bg.gif") + ": 6 bytes");
    EXPECT_EQ(Script.Shown[2].Text, "Image Viewer not configured.  Use Options|Preferences to confgiure.");
    EXPECT_EQ(Services.Browsed.back(), Site.File("img/bg.gif"));
    delete w.data();
}

TEST_F(PMWinTest, TheViewerGetsThePicturesPathAsOneArgumentWithoutAShell) {
    TTempDir tools;
    const std::string out = tools.File("args.txt");
    // The script writes its argument count and arguments to a .part file and then renames it, so
    // the output file only ever appears complete while the test polls for it.
    tools.Write("viewer.sh", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + out + ".part'\nmv '" + out + ".part' '" + out + "'\n");
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(tools.File("viewer.sh")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The viewer is taken from the ImageViewer value in the Settings section of the application's
    // registry key.
    TRegIniFile(Setup::GetRegistryKeyPath()).WriteString("Settings", "ImageViewer", tools.File("viewer.sh"));
    QPointer<TPMWin> w = Open(WriteProject({Site.File("index.html")}));
    w->FindLinks(w->Root()->child(0));
    w->OpenNode(Child(w->Root()->child(0), "img/my pic $(x);.gif"));
    // The viewer runs as a separate process, so the test polls for its output for up to ten
    // seconds.
    ASSERT_TRUE(WaitUntil([&] { return FileExists(out); }, std::chrono::seconds(10)));
    // "1" as the argument count shows the path arrived as one argument despite the spaces, '$',
    // parentheses and ';' in it, so no shell split or expanded it.
    EXPECT_EQ(ReadFileBytes(out), "1\n" + Site.File("img/my pic $(x);.gif") + "\n");
    EXPECT_TRUE(Script.Shown.empty());

    // A viewer path that does not exist yields one "Error running:" message. The first launch
    // showed none, so the count is 1.
    TRegIniFile(Setup::GetRegistryKeyPath()).WriteString("Settings", "ImageViewer", tools.File("no-such-viewer"));
    w->OpenNode(Child(w->Root()->child(0), "img/bg.gif"));
    ASSERT_EQ(Script.Shown.size(), 1u);
    EXPECT_EQ(Script.Shown[0].Text, "Error running: " + tools.File("no-such-viewer"));
    delete w.data();
}

TEST_F(PMWinTest, ClosingAModifiedProjectAsksAndCancelKeepsTheWindow) {
    QPointer<TPMWin> w = Open("");
    w->show();
    w->AddFiles({Site.File("index.html")});
    // Cancel on the save prompt keeps the window open. Yes followed by a cancelled Save dialog
    // also keeps it, so nothing is lost; the three dialogs recorded are prompt, prompt and Save.
    Script.AnswerButton(mrCancel);
    EXPECT_FALSE(w->close());
    Script.AnswerButton(mrYes);
    Script.Answer(TDialogAnswer::Cancelled());  // no name chosen: nothing saved, nothing lost
    EXPECT_FALSE(w->close());
    ASSERT_EQ(Script.Shown.size(), 3u);
    EXPECT_EQ(Script.Shown[0].Text, "Project not saved.  Save before closing?");
    EXPECT_EQ(Script.Shown[0].Buttons, unsigned(mbYesNoCancel));
    EXPECT_EQ(Script.Shown[2].Kind, "Save");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Root()->childCount(), 1);

    // through the real box: "No" closes without saving, and the window frees itself
    {
        // Within this scope real Qt boxes are shown. WhenModal finds the prompt and clicks the
        // button whose text is "No" once '&' mnemonics are removed.
        TRealDialogs real;
        WhenModal([](QWidget* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), "Project not saved.  Save before closing?");
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove('&') == "No") b->click();
        });
        EXPECT_TRUE(w->close());
    }
    // Closing on "No" schedules the window's own deletion; delivering deferred deletes runs it, so
    // the QPointer becomes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
}

TEST_F(PMWinTest, OptionsDialogWritesTheFileAndThePasswordGoesToTheKeyring) {
    const std::string prj = WriteProject({Site.File("index.html")});
    QPointer<TPMWin> w = Open(prj);
    // The first function fills the real Project Options dialog once it is shown; the second opens
    // it through the options button.
    WithRealDialog(
        [](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), "Project Options");
            EXPECT_EQ(d->findChild<QLineEdit*>("HostEdit")->text(), "h");
            // The site command edit holds "chmod 644" by default with CheckBox1 checked.
            // Unchecking the box should leave SITE Command empty in the written file.
            EXPECT_EQ(d->findChild<QLineEdit*>("SiteEdit")->text(), "chmod 644");  // the default
            EXPECT_TRUE(d->findChild<QCheckBox*>("CheckBox1")->isChecked());
            EXPECT_EQ(d->findChild<QLineEdit*>("PasswordEdit")->echoMode(), QLineEdit::Password);
            SetEdit(d, "HostEdit", "ftp.example.org");
            SetEdit(d, "UsernameEdit", "ann");
            SetEdit(d, "PasswordEdit", "s3cret");
            SetEdit(d, "DirectoryEdit", "www");
            d->findChild<QCheckBox*>("CheckBox1")->setChecked(false);
            Click(d, "OKBtn");
        },
        [&] {
            w->SpeedButton4Click();
            return 0;
        });
    const std::string text = Site.Read("site.prj");
    // The Password entry in the file stays empty. The typed password appears nowhere in the file
    // and is found in the secret store under the key derived from the project path.
    EXPECT_NE(text.find("Host=ftp.example.org\r\nUsername=ann\r\nPassword=\r\nDirectory=www\r\nSITE Command=\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_NE(text.find("File=" + Site.File("index.html")), std::string::npos);
    EXPECT_EQ(TSecretStore::Read(ProjectSecretKey(prj)), "s3cret");

    // a new project is saved before its options are edited; no name, no options
    QPointer<TPMWin> fresh = Open("");
    // An unnamed project must be saved before its options can be edited. Cancelling the Save
    // dialog opens no options dialog, so Save is the only dialog recorded.
    Script.Answer(TDialogAnswer::Cancelled());
    fresh->SpeedButton4Click();
    ASSERT_EQ(Script.Shown.size(), 1u);
    EXPECT_EQ(Script.Shown[0].Kind, "Save");
    delete fresh.data();
    delete w.data();
}

}  // namespace
