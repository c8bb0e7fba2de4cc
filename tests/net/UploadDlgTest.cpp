// "Save Remote" against pyftpdlib on 127.0.0.1.

#include "net/ui/UploadDlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "FtpTestServer.h"
#include "NetTestPeer.h"
#include "TestUtil.h"
#include "net/FtpSites.h"
#include "net/ui/FtpDialogs.h"
#include "platform/Dialogs.h"
#include "platform/SecretStore.h"
#include "ui_UploadDlg.h"

namespace {
// Members are built before SetUp runs, in declaration order, so each test gets a fresh config, its
// own FTP server, a local temp folder and a dialog script.
class UploadDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        TSecretStore::Reset();
        // The "sub" folder must exist under the server root because the "Test" site names it as
        // its directory; the first test expects the upload at sub/pic.gif.
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Server.Root.Path() + "sub")));
        // On failure, the server process's error text is printed.
        ASSERT_TRUE(Server.Start()) << Server.Process.Error();
        SaveFtpSites({TConfigEntry{"Test", Server.HostText(), TFtpServer::User, TFtpServer::Pass, "sub", false},
                      TConfigEntry{"Other", "192.0.2.1", "x", "y", "", false}});
    }
    TFreshConfig Cfg;
    TFtpServer Server;
    TTempDir Local;
    TDialogScript Script;
};
}  // namespace

TEST_F(UploadDlgTest, APictureArrivesWholeThroughTheRealDialog) {
    // Seed 11 gives 200000 repeatable random bytes, and the trailing CR LF LF means any line-end
    // conversion during transfer changes the file and fails SameBytes.
    const std::string picture = RandomBytes(200000, 11) + "\r\n\n";
    Local.Write("pic.gif", picture);
    TRealDialogs real;
    TUploadDlg d;
    EXPECT_EQ(d.windowTitle(), "Save Remote");
    d.SetLocalFileName(Local.File("pic.gif"));
    std::string status;
    // The script clicks Upload, records the status text, then clicks Close so that Execute below
    // can return.
    WhenModal([&](QWidget*) {
        d.Controls().UploadButton->click();  // waits for the whole transfer
        status = d.Controls().Status->text().toStdString();
        d.Controls().CloseButton->click();
    });
    d.Execute();
    EXPECT_TRUE(SameBytes(Server.Root.Read("sub/pic.gif"), picture));
    EXPECT_EQ(status, "200K of 200K   (100%) - Transfer Complete");
    EXPECT_EQ(d.RemoteFileName(), "ftp://" + Server.HostText() + "/sub/pic.gif");
    // After a completed transfer the progress bar is back at 0.
    EXPECT_EQ(d.Controls().ProgressBar1->value(), 0);
}

// UploadClick is called directly, without Execute, and returns whether the upload succeeded.
TEST_F(UploadDlgTest, TextGoesAsAsciiAndEachUploadHasItsOwnSession) {
    TUploadDlg d;
    std::vector<std::string> shown;
    // Every line the client displays is kept, and sent commands appear with a "> " prefix.
    d.FtpClient().OnDisplay = [&](TCustomFtpCli*, std::string& m) { shown.push_back(m); };
    Local.Write("empty.html", "");
    d.SetLocalFileName(Local.File("empty.html"));
    // a wrong password: the dialog stays for another try and says why
    d.Controls().PasswordEdit->setText("wrong");
    // A refused login makes UploadClick return false, puts a reason after "Upload failed: " and
    // leaves the client disconnected, so the next try starts a new session.
    EXPECT_FALSE(d.UploadClick());
    EXPECT_EQ(d.Controls().Status->text().toStdString().rfind("Upload failed: ", 0), 0u);
    EXPECT_FALSE(d.FtpClient().Connected());

    d.Controls().PasswordEdit->setText(TFtpServer::Pass);
    // With the directory empty, the file lands in the server root, and the remote name gets a
    // double slash from joining an empty folder between "/" and "/empty.html".
    d.Controls().DirectoryEdit->clear();  // the log-in folder
    ASSERT_TRUE(d.UploadClick()) << d.FtpClient().ErrorMessage();
    EXPECT_TRUE(FileExists(Server.Root.Path() + "empty.html"));
    // A zero-byte file still reports 100%.
    EXPECT_EQ(d.Controls().Status->text(), "0K of 0K   (100%) - Transfer Complete");
    EXPECT_EQ(d.RemoteFileName(), "ftp://" + Server.HostText() + "//empty.html");
    // The .html file goes in ASCII mode, and at least one QUIT plus the disconnected client show
    // that the session ends with each upload.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "> TYPE A"), shown.end());
    EXPECT_GE(std::count(shown.begin(), shown.end(), "> QUIT"), 1);
    EXPECT_FALSE(d.FtpClient().Connected());
}
