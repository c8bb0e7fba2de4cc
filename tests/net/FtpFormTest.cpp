// The FTP window against pyftpdlib on 127.0.0.1, its boxes answered by the dialog seam.

#include "net/ui/FtpForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QPointer>

#include "FtpTestServer.h"
#include "NetTestPeer.h"
#include "TestUtil.h"
#include "net/FtpSites.h"
#include "net/ui/FtpDialogs.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/SecretStore.h"
#include "platform/SysUtils.h"
#include "ui_ChmodDlg.h"

namespace {

class FtpFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        TSecretStore::Reset();
        // Path() is joined to "sub" with no separator, so the server root path is taken to end in
        // a delimiter; the empty sub folder and page.html are the two entries every test expects
        // after connecting.
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Server.Root.Path() + "sub")));
        Server.Root.Write("page.html", "<p>hello</p>\n");
        // A failed start prints the server process's own error text.
        ASSERT_TRUE(Server.Start()) << Server.Process.Error();
        // Sites are saved after the secret store is reset, so each test begins with the right
        // password stored.
        StoreSites(TFtpServer::Pass);
        // The form is held by a QPointer so it turns null if the window deletes itself, which the
        // close test waits for.
        Form = new TFTPForm;
        Form->show();
        // Gives the form the local temp folder; the download tests expect their files there.
        Form->ShowStatus(Local.Path());
    }
    void TearDown() override {
        // The form may already be gone after the close test; otherwise any client work still
        // running is aborted before the window is deleted.
        if (Form) {
            Form->FtpClient().AbortAsync();
            delete Form.data();
        }
    }
    // Two sites, so that the connect dialog opens on the first (the test server).
    void StoreSites(const std::string& password) {
        // Only the password varies between calls; the wrong-password test saves a bad one and then
        // the right one again.
        SaveFtpSites({TConfigEntry{"Test", Server.HostText(), TFtpServer::User, password, "", false},
                      TConfigEntry{"Other", "192.0.2.1", "x", "y", "", false}});
    }
    bool WaitIdle(int ms = 15000) {
        // Returns false if the form was destroyed or is still busy after ms milliseconds, 15000 by
        // default.
        return WaitUntil([&] { return Form && !Form->Busy(); }, std::chrono::milliseconds(ms));
    }
    bool Connect() {
        // The answer is queued before the click because the connect dialog opens inside
        // Connect1Click and takes the next scripted answer.
        Script.AnswerButton(mrOk);  // the connect dialog
        Form->Connect1Click();
        // Success needs all three: the form idle, the client connected and at least one row in the
        // remote list.
        return WaitIdle() && Form->FtpClient().Connected() && Form->FTPDirListBox()->count() > 0;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (int i = 0; i < Form->FTPDirListBox()->count(); ++i) {
            TUNIXFileInfo info;
            // Rows that EntryAt cannot turn into an entry are skipped, and the result is sorted so
            // checks do not depend on the server's order.
            if (Form->EntryAt(i, info)) out.push_back(info.FileName);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> Log() const {
        std::vector<std::string> out;
        for (int i = 0; i < Form->LogListBox()->count(); ++i) out.push_back(Form->LogListBox()->item(i)->text().toStdString());
        return out;
    }
    int Count(const std::string& prefix) const {
        int n = 0;
        // rfind(prefix, 0) == 0 is a starts-with test, so Count("> LIST") counts each LIST command
        // the log shows as sent.
        for (const auto& l : Log()) n += l.rfind(prefix, 0) == 0;
        return n;
    }
    // Empty when no dialog was shown yet; used as the message of failed asserts.
    std::string LastShown() const { return Script.Shown.empty() ? std::string() : Script.Shown.back().Text; }

    TFreshConfig Cfg;
    TFtpServer Server;
    TTempDir Local;
    TDialogScript Script;
    QPointer<TFTPForm> Form;
};

}  // namespace

TEST_F(FtpFormTest, ConnectListsTheFolderAndTheLogMasksThePassword) {
    ASSERT_TRUE(Connect()) << LastShown();
    EXPECT_EQ(Names(), (std::vector<std::string>{"page.html", "sub"}));
    EXPECT_EQ(Form->windowTitle(), "ftp://127.0.0.1/");
    // The PASS command is logged once with stars, and no log line holds the real password;
    // connecting leaves exactly one listing in the cache.
    EXPECT_EQ(Count("> PASS ******"), 1);
    for (const auto& l : Log()) EXPECT_EQ(l.find(TFtpServer::Pass), std::string::npos) << l;
    EXPECT_EQ(Form->Cache().Count(), 1);
}

TEST_F(FtpFormTest, ConnectingWhileQuitRunsIsRefused) {
    ASSERT_TRUE(Connect());
    Form->Disconnect1Click();
    // Disconnect sends QUIT and leaves the form busy, which the next connect must run into.
    ASSERT_TRUE(Form->Busy());
    const size_t before = Script.Shown.size();
    Form->Connect1Click();
    // Exactly one more dialog is shown, the refusal box, and no connect dialog opens.
    ASSERT_EQ(Script.Shown.size(), before + 1);
    EXPECT_EQ(Script.Shown.back().Text, "Operation in progress.");
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Form->windowTitle(), "No Connection");
    // Once QUIT finishes the title falls back and the remote list is emptied.
    EXPECT_EQ(Form->FTPDirListBox()->count(), 0);
}

TEST_F(FtpFormTest, AVisitedFolderComesFromTheCacheUntilAChangeListsItAgain) {
    ASSERT_TRUE(Connect());
    // The LIST count shows whether a listing came from the server: one after connecting, two after
    // entering sub, still two after going back up.
    EXPECT_EQ(Count("> LIST"), 1);
    ASSERT_TRUE(Form->SelectEntry("sub"));
    Form->EntryDoubleClick(Form->FTPDirListBox()->currentRow());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Form->windowTitle(), "ftp://127.0.0.1/sub");
    EXPECT_EQ(Count("> LIST"), 2);
    Form->ParentDirClick();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Count("> LIST"), 2);  // from the cache
    EXPECT_EQ(Names(), (std::vector<std::string>{"page.html", "sub"}));

    Script.Answer(TDialogAnswer::Accepted("made"));
    // Making a folder forces the root to be listed again, so LIST rises to three and the new name
    // shows.
    Form->MakeDirClick();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Count("> LIST"), 3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"made", "page.html", "sub"}));
    // and the cache holds the new listing, not the first one
    Form->ChangeDirClick();  // cancelled: no answer scripted
    ASSERT_TRUE(Form->SelectEntry("sub"));
    Form->EntryDoubleClick(Form->FTPDirListBox()->currentRow());
    ASSERT_TRUE(WaitIdle());
    Form->ParentDirClick();
    ASSERT_TRUE(WaitIdle());
    // Entering sub and leaving it again sends no LIST, and the names include made, so the cache
    // entry was replaced by the listing that followed the change.
    EXPECT_EQ(Count("> LIST"), 3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"made", "page.html", "sub"}));
}

TEST_F(FtpFormTest, DroppedFilesGoAsTextOrBinaryByTheirExtension) {
    ASSERT_TRUE(Connect());
    // The random picture ends in CR LF LF CR, bytes any line-end conversion would change, so a
    // byte-exact copy proves a binary transfer.
    const std::string picture = RandomBytes(300000, 7) + "\r\n\n\r";
    Local.Write("pic.gif", picture);
    Local.Write("Page2.HTML", "<p>two</p>\r\n");
    // Page2.HTML has an upper-case extension, yet the checks below expect a text transfer, so the
    // extension match ignores case.
    Form->UploadFiles({Local.File("Page2.HTML"), Local.File("pic.gif")}, true);
    // Four names: page.html and sub from SetUp plus the two uploads.
    ASSERT_TRUE(WaitUntil([&] { return Names().size() == 4 && !Form->Busy(); }, std::chrono::seconds(20))) << LastShown();
    EXPECT_TRUE(SameBytes(Server.Root.Read("pic.gif"), picture));
    EXPECT_EQ(Server.Root.Read("Page2.HTML"), "<p>two</p>\n");  // a text transfer: the server's line ends
    // Status field 3 shows the type last set, binary for the gif sent second.
    EXPECT_EQ(Form->StatusText(3), "BINARY");
    // the type set before each STOR
    std::vector<std::string> order;
    // Only TYPE and STOR lines are kept, so the entry just before each STOR is the type it was
    // sent with.
    for (const auto& l : Log())
        if (l.rfind("> TYPE", 0) == 0 || l.rfind("> STOR", 0) == 0) order.push_back(l);
    const auto html = std::find(order.begin(), order.end(), "> STOR Page2.HTML");
    const auto gif = std::find(order.begin(), order.end(), "> STOR pic.gif");
    ASSERT_TRUE(html != order.end() && gif != order.end());
    EXPECT_EQ(*std::prev(html), "> TYPE A");
    EXPECT_EQ(*std::prev(gif), "> TYPE I");
}

TEST_F(FtpFormTest, DownloadsStayInTheLocalFolderAndAskBeforeReplacing) {
    ASSERT_TRUE(Connect());
    // Names a server may send that are no plain file name are refused.
    Form->FTPDirListBox()->addItem("-rw-r--r-- 1 u g 5 Jan 1 2001 ../escaped");
    Form->FTPDirListBox()->addItem("-rw-r--r-- 1 u g 5 Jan 1 2001 dir/inner");
    Form->FTPDirListBox()->clearSelection();
    Form->FTPDirListBox()->item(2)->setSelected(true);
    Form->FTPDirListBox()->item(3)->setSelected(true);
    // Only the selected rows are acted on; each refused name shows its own box and sends no RETR.
    Form->Get1Click(Form->Action("Get1"));
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(Script.Shown.size(), 3u);  // the connect dialog and two refusals
    EXPECT_NE(Script.Shown[1].Text.find("is not a plain file name"), std::string::npos);
    EXPECT_EQ(Count("> RETR"), 0);
    // ExcludeTrailingPathDelimiter then ExtractFilePath gives the parent of the local folder,
    // where "../escaped" would have landed.
    EXPECT_FALSE(FileExists(ExtractFilePath(ExcludeTrailingPathDelimiter(Local.Path())) + "escaped"));

    // An existing local file is replaced only after asking.
    Local.Write("page.html", "mine");
    ASSERT_TRUE(Form->SelectEntry("page.html"));
    // Answering No to the replace question keeps the local "mine" content.
    Script.AnswerButton(mrNo);
    Form->Get1Click(Form->Action("Get1"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(LastShown(), "Replace " + Local.File("page.html") + "?");
    EXPECT_EQ(Local.Read("page.html"), "mine");
    Script.AnswerButton(mrYes);
    Form->Get1Click(Form->Action("Get1"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Local.Read("page.html"), "<p>hello</p>\n");
    // Hidden files are listed too, so no partial or temporary file is left beside the replaced
    // page.html.
    EXPECT_EQ(QDir(QString::fromStdString(Local.Path())).entryList(QDir::Files | QDir::Hidden), QStringList{"page.html"});
}

TEST_F(FtpFormTest, FileAndFolderCommandsAskAndRenameDirectoryRenames) {
    // The folder is made before connecting so that the first listing already holds it.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Server.Root.Path() + "olddir")));
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Form->SelectEntry("olddir"));
    Script.Answer(TDialogAnswer::Accepted("newdir"));
    Form->RenameDirClick();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(DirectoryExists(Server.Root.Path() + "newdir"));
    EXPECT_FALSE(DirectoryExists(Server.Root.Path() + "olddir"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"newdir", "page.html", "sub"}));

    ASSERT_TRUE(Form->SelectEntry("newdir"));
    Script.AnswerButton(mrNo);
    Form->RemoveDirClick();
    // Answering No starts nothing: the form is not busy right after the call and the folder stays.
    EXPECT_FALSE(Form->Busy());
    EXPECT_TRUE(DirectoryExists(Server.Root.Path() + "newdir"));
    Script.AnswerButton(mrYes);
    Form->RemoveDirClick();
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(DirectoryExists(Server.Root.Path() + "newdir"));

    ASSERT_TRUE(Form->SelectEntry("page.html"));
    Script.AnswerButton(mrNo);
    Form->DeleteFileClick();
    // The question names the selected file.
    EXPECT_EQ(LastShown(), "Delete the file page.html?");
    EXPECT_TRUE(FileExists(Server.Root.Path() + "page.html"));
    Script.AnswerButton(mrYes);
    Form->DeleteFileClick();
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(FileExists(Server.Root.Path() + "page.html"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"sub"}));
}

TEST_F(FtpFormTest, PermissionsThroughTheRealDialog) {
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Form->SelectEntry("page.html"));
    // Real dialogs replace the script for this test; the WhenModal callback gets the chmod dialog
    // when it opens modally.
    TRealDialogs real;
    WhenModal([](QWidget* w) {
        auto* d = qobject_cast<TChmodDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Change File Permissions: page.html");
        // Boxes 0, 1 and 3 are checked; the expected SITE CHMOD 640 shows the nine boxes run user
        // rwx, group rwx, other rwx, so 6 = read 4 + write 2 for the user, 4 = read for the group,
        // 0 for others.
        for (int i = 0; i < 9; ++i) d->Box(i)->setChecked(i == 0 || i == 1 || i == 3);
        d->Controls().OKBtn->click();
    });
    Form->ChmodClick();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Count("> SITE CHMOD 640 page.html"), 1);
    // The 0x0FFF mask drops Qt's separate owner flags and keeps the user, group and other bits.
    EXPECT_EQ(QFileInfo(QString::fromStdString(Server.Root.Path() + "page.html")).permissions() & 0x0FFF,
              QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);  // 640
}

TEST_F(FtpFormTest, AWrongPasswordLeavesTheWindowIdle) {
    StoreSites("wrong");
    Script.AnswerButton(mrOk);
    Form->Connect1Click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(Form->Busy());
    EXPECT_FALSE(Form->FtpClient().Connected());
    EXPECT_EQ(Form->windowTitle(), "No Connection");
    // No CWD is logged, so nothing runs after the failed login.
    EXPECT_EQ(Count("> CWD"), 0);
    // and the next try is not refused
    StoreSites(TFtpServer::Pass);
    // Connecting again with the right password must succeed, so the failed attempt left no busy
    // state behind.
    ASSERT_TRUE(Connect()) << LastShown();
}

TEST_F(FtpFormTest, AbortSessionLeavesTheWindowUsable) {
    // 30 << 20 is 31457280 bytes, large enough that the download is still running when it is
    // aborted.
    Server.Root.Write("big.bin", RandomBytes(30 << 20, 3));
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Form->SelectEntry("big.bin"));
    Form->Get1Click(Form->Action("Get1"));
    ASSERT_TRUE(Form->Busy());
    // Waiting for the first bytes makes the abort land in the middle of the transfer.
    ASSERT_TRUE(WaitUntil([&] { return Form->FtpClient().ByteCount() > 0; }, std::chrono::seconds(10)));
    Form->AbortSessionClick();
    // The abort returns to idle and no connection within the call, without waiting for the event
    // loop.
    EXPECT_FALSE(Form->Busy());
    EXPECT_EQ(Form->windowTitle(), "No Connection");
    // Queued events run before the local folder is checked, so a file removed late would still be
    // caught.
    ProcessMessages();
    // no part of the file is left behind
    EXPECT_TRUE(QDir(QString::fromStdString(Local.Path())).entryList(QDir::Files | QDir::Hidden).isEmpty());
    ASSERT_TRUE(Connect()) << LastShown();
}

TEST_F(FtpFormTest, ClosingWhileConnectedAsksOnce) {
    ASSERT_TRUE(Connect());
    Script.AnswerButton(mrNo);
    Form->close();
    // Answering No to the close question keeps the window shown and the session connected.
    EXPECT_EQ(LastShown(), "You are still connected to 127.0.0.1.  Close program?");
    ProcessMessages();
    ASSERT_TRUE(Form);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->FtpClient().Connected());
    const size_t asked = Script.Shown.size();
    Script.AnswerButton(mrYes);
    Form->close();
    // After Yes the window sends QUIT and deletes itself, which turns the QPointer null.
    ASSERT_TRUE(WaitUntil([&] { return Form.isNull(); }, std::chrono::seconds(10)));
    EXPECT_EQ(Script.Shown.size(), asked + 1);  // asked once more, then closed after QUIT
}
