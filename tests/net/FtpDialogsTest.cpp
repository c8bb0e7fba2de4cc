// The stored site list, the FTP preferences, the permissions and progress displays, and the
// connect dialog.

#include "net/ui/FtpDialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "KeyringSession.h"
#include "TestUtil.h"
#include "net/FtpSites.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "platform/SecretStore.h"
#include "platform/SysUtils.h"
#include "ui_ChmodDlg.h"
#include "ui_ConnectDlg.h"
#include "ui_FtpPrefsDialog.h"
#include "ui_ProgressForm.h"

namespace {
// The bus address points at a path that does not exist, so no session bus can be reached. The
// store is reset after the change so that it looks for a keyring again.
struct SitesFixture : ::testing::Test {
    SitesFixture() {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);  // secrets for this run only
        TSecretStore::Reset();
    }
    // Reads the settings file as raw bytes, so a test can search it for a password in plain text.
    std::string StoreText() const { return ReadFileBytes(cfg.StoreFile()); }
    TFreshConfig cfg;
    TDialogScript script;
};

// Every site built here has the folder "pub", and Anonymous is false unless the caller passes
// true.
TConfigEntry Site(const char* entry, const char* host, const char* user, const char* pass, bool anon = false) {
    return TConfigEntry{entry, host, user, pass, "pub", anon};
}
}  // namespace

TEST_F(SitesFixture, PasswordsGoToTheKeyringNeverToTheSettingsFile) {
    SaveFtpSites({Site("Home", "ftp.example.org", "ann", "s3cret-one"), Site("Work", "10.0.0.2", "bob", "s3cret-two")});
    const std::string text = StoreText();
    EXPECT_NE(text.find("ftp.example.org"), std::string::npos);
    // Searching for the shared prefix covers both passwords at once.
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    const auto sites = LoadFtpSites();
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(sites[0].Entry, "Home");
    EXPECT_EQ(sites[0].Password, "s3cret-one");
    EXPECT_EQ(sites[1].Password, "s3cret-two");
    EXPECT_EQ(sites[1].Directory, "pub");

    // A password an earlier version left in the clear moves to the keyring.
    TRegIniFile ini(FtpServersKey());
    // A password is written straight into section "1", the first saved site. Loading must return
    // it and then take it out of the file.
    ini.WriteString("1", "Password", "old-clear");
    EXPECT_EQ(LoadFtpSites()[0].Password, "old-clear");
    EXPECT_EQ(StoreText().find("old-clear"), std::string::npos);

    // A shorter list leaves no stale sections behind.
    SaveFtpSites({Site("Only", "h", "u", "p")});
    EXPECT_EQ(LoadFtpSites().size(), 1u);
    // The list shrinks from two sites to one, so section "2" must be removed.
    EXPECT_FALSE(ini.KeyExists("2"));
}

TEST(FtpSites, WithAKeyringThePasswordOutlivesTheRun) {
    TKeyringSession session;
    // Without a session bus and a keyring daemon there is nothing to test, so the test is skipped.
    if (!session.Ready()) GTEST_SKIP() << "no session bus or keyring daemon on this machine";
    TFreshConfig cfg;
    TSecretStore::Reset();
    ASSERT_TRUE(TSecretStore::KeyringAvailable());
    SaveFtpSites({Site("Home", "ftp.example.org", "ann", "caf\xE9-s3cret")});
    // Reset drops what the store holds for this run, so the load below can only get the password
    // from the keyring.
    TSecretStore::Reset();  // as a new run: only the keyring knows the password
    const auto sites = LoadFtpSites();
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0].Password, "caf\xE9-s3cret");
    EXPECT_EQ(ReadFileBytes(cfg.StoreFile()).find("s3cret"), std::string::npos);
    // The test removes its entry so it does not stay in the keyring of the machine after the run.
    TSecretStore::Remove(FtpSiteSecretKey(sites[0]));
}

TEST(FtpSites, RulesSharedByTheWindowAndTheUploadDialog) {
    const struct {
        const char* Name;
        bool Text;
    } modes[] = {{"index.html", true}, {"INDEX.HTM", true}, {"site.Css", true}, {"notes.txt", true},
                 {"pic.gif", false}, {"photo.JPG", false}, {"Makefile", false}, {"archive.html.gz", false}};
    // The check ignores case and looks at the last extension only: html, htm, css and txt count as
    // text, "archive.html.gz" does not, and a name without an extension is binary.
    for (const auto& m : modes) EXPECT_EQ(IsTextTransferName(m.Name), m.Text) << m.Name;

    const struct {
        const char* Remote;
        const char* Local;
    } names[] = {{"page.html", "page.html"}, {"../x", ""},  {"a/b", ""},          {"..", ""},
                 {".", ""},                  {"", ""},      {"a\\b", ""},         {"name with blanks", "name with blanks"},
                 {"..hidden", "..hidden"}};
    // A name comes back unchanged, or as an empty string when it is empty, is exactly "." or "..",
    // or holds a slash, a backslash or a NUL. "..hidden" passes because only an exact ".." is
    // refused.
    for (const auto& n : names) EXPECT_EQ(CheckedLocalComponent(n.Remote), n.Local) << n.Remote;
    EXPECT_EQ(CheckedLocalComponent(std::string("a\0b", 3)), "");

    std::string host, port;
    // Blanks are trimmed, a port after a colon is split off, and the port defaults to "ftp". "::1"
    // is kept whole rather than cut at a colon.
    SplitFtpHost("ftp.example.org", host, port);
    EXPECT_EQ(host + "|" + port, "ftp.example.org|ftp");
    SplitFtpHost(" 127.0.0.1:2121 ", host, port);
    EXPECT_EQ(host + "|" + port, "127.0.0.1|2121");
    SplitFtpHost("::1", host, port);
    EXPECT_EQ(host + "|" + port, "::1|ftp");
}

TEST(FtpSites, ProgressTexts) {
    // 51,200 of 102,400 bytes is 50%. Shown as 51K of 102K, so K is 1000 bytes here. At 51K/sec,
    // the 51,200 bytes left take one second.
    TProgressTexts t = ProgressTexts(51200, 102400, 1000);
    EXPECT_EQ(t.Percent, 50);
    EXPECT_EQ(t.Status, "51K of 102K   (50%)");
    EXPECT_EQ(t.TimeRemaining, "00:00:01   (51K/sec)");
    // A total of 0 is shown as finished (100%) rather than divided by.
    t = ProgressTexts(0, 0, 0);  // an empty file
    EXPECT_EQ(t.Percent, 100);
    EXPECT_EQ(t.Status, "0K of 0K   (100%)");
    EXPECT_EQ(t.TimeRemaining, "00:00:00   (0K/sec)");
    // 3,600,000 bytes left at 1K/sec take 3600 seconds, which is shown as one hour.
    t = ProgressTexts(1000, 3601000, 1000);  // an hour to go
    EXPECT_EQ(t.TimeRemaining, "01:00:00   (1K/sec)");
}

TEST(FtpDialogs, PermissionsDialogReadsAndWritesTheMode) {
    const struct {
        const char* Perm;
        const char* Mode;
    } cases[] = {{"rwxr-xr-x", "755"}, {"rw-r-----", "640"}, {"---------", "000"}, {"rw", "000"}, {"rwxrwxrwxx", "000"}};
    for (const auto& c : cases) {
        TChmodDlg d;
        d.SetPermissions(c.Perm);
        EXPECT_EQ(d.Mode(), c.Mode) << c.Perm;
    }
    // Through the real dialog: the boxes ticked by hand give the mode.
    TRealDialogs real;
    TChmodDlg d;
    EXPECT_EQ(d.windowTitle(), "Change File Permissions");
    d.SetPermissions("rwxr-xr-x");
    // WhenModal runs once the dialog is shown, so the clicks go through the real dialog.
    WhenModal([&](QWidget*) {
        d.Box(4)->setChecked(true);   // group write
        d.Box(8)->setChecked(false);  // other execute
        d.Controls().OKBtn->click();
    });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    // Starting from 755, adding group write gives 775 and removing other execute gives 774.
    EXPECT_EQ(d.Mode(), "774");
}

TEST_F(SitesFixture, ConnectDialogOpensOnTheFirstOfTwoOrMoreSites) {
    SaveFtpSites({Site("Only", "h1", "u1", "p1")});
    {
        // With a single site, no row is chosen and the fields stay empty.
        TConnectDlg d;  // one site: nothing chosen
        EXPECT_EQ(d.Controls().ListBox1->count(), 1);
        EXPECT_EQ(d.Controls().ListBox1->currentRow(), -1);
        EXPECT_TRUE(d.Controls().HostEdit->text().isEmpty());
        EXPECT_EQ(d.Controls().PasswordEdit->echoMode(), QLineEdit::Password);
    }
    SaveFtpSites({Site("First", "h1", "u1", "p1"), Site("Second", "h2", "u2", "p2")});
    TConnectDlg d;
    EXPECT_EQ(d.Controls().ListBox1->currentRow(), 0);
    EXPECT_EQ(d.Controls().HostEdit->text(), "h1");
    EXPECT_EQ(d.Controls().PasswordEdit->text(), "p1");
    // Save stays disabled until something changes. The click on the anonymous box below is what
    // enables it.
    EXPECT_FALSE(d.Controls().SaveButton->isEnabled());
    d.Controls().ListBox1->SelectRow(1);
    EXPECT_EQ(d.Controls().UsernameEdit->text(), "u2");

    // Anonymous log-in fills in the e-mail address; Save keeps it in the chosen site.
    WriteFtpPref("E-Mail Address", "me@example.net");
    // The anonymous log-in takes its password from the stored E-Mail Address preference.
    d.Controls().AnonCheck->click();
    EXPECT_EQ(d.Controls().UsernameEdit->text(), "anonymous");
    EXPECT_EQ(d.Controls().PasswordEdit->text(), "me@example.net");
    EXPECT_FALSE(d.Controls().UsernameEdit->isEnabled());
    EXPECT_TRUE(d.Controls().SaveButton->isEnabled());
    d.Controls().SaveButton->click();

    // A new site with nothing chosen takes the boxes; Delete asks first.
    d.Controls().ListBox1->SelectRow(-1);
    d.Controls().HostEdit->setText("h3");
    script.Answer(TDialogAnswer::Accepted("Third"));
    d.Controls().NewButton->click();
    ASSERT_EQ(d.Controls().ListBox1->count(), 3);
    EXPECT_EQ(d.Controls().ListBox1->currentRow(), 2);
    // Answering No to the confirmation keeps all three sites.
    script.AnswerButton(mrNo);
    d.Controls().DeleteButton->click();
    EXPECT_EQ(d.Controls().ListBox1->count(), 3);

    script.AnswerButton(mrCancel);  // "Close"
    EXPECT_EQ(d.Execute(), mrCancel);
    // Execute copies the boxes into the public fields even when the dialog is closed with Cancel.
    EXPECT_EQ(d.HostName, "h3");
    const auto sites = LoadFtpSites();
    ASSERT_EQ(sites.size(), 3u);
    EXPECT_EQ(sites[1].UserName, "anonymous");
    EXPECT_EQ(sites[1].Password, "me@example.net");
    EXPECT_TRUE(sites[1].Anonymous);
    EXPECT_EQ(sites[2].Entry, "Third");
    EXPECT_EQ(sites[2].HostName, "h3");
}

TEST_F(SitesFixture, ConnectDialogThroughTheRealDialog) {
    SaveFtpSites({Site("First", "h1", "u1", "p1"), Site("Second", "h2", "u2", "p2")});
    TRealDialogs real;
    TConnectDlg d;
    WhenModal([&](QWidget*) {
        d.Controls().DirectoryEdit->setText("incoming");
        d.Controls().ConnectButton->click();
    });
    // Connect ends the dialog with mrOk. The first site's values come together with the folder
    // typed by hand.
    EXPECT_EQ(d.Execute(), mrOk);
    EXPECT_EQ(d.HostName, "h1");
    EXPECT_EQ(d.UserName, "u1");
    EXPECT_EQ(d.Password, "p1");
    EXPECT_EQ(d.Directory, "incoming");
}

TEST_F(SitesFixture, PreferencesAskAboutAMissingFolder) {
    TTempDir dir;
    {
        TPrefsDialog d;
        EXPECT_EQ(d.Controls().EMailAddressEdit->text(), kDefaultFtpEMail);
        d.Controls().DownloadEdit->setText(QString::fromStdString(dir.Path() + "missing"));
        // The first answer ends the dialog, which saves the folder even though it does not exist.
        script.AnswerButton(mrOk);    // the dialog
        EXPECT_EQ(d.Execute(), mrOk);
        EXPECT_EQ(ReadFtpPref("Download Folder"), dir.Path() + "missing");
        script.AnswerButton(mrNo);  // "does not exist.  Continue?"
        // Accepting the dialog again raises the warning about the missing folder. It is answered
        // No, and its text is checked.
        d.done(QDialog::Accepted);
        ASSERT_FALSE(script.Shown.empty());
        EXPECT_EQ(script.Shown.back().Text, "Warning!  Download Folder " + dir.Path() + "missing does not exist.  Continue?");
    }
    TRealDialogs real;
    TPrefsDialog d;
    WhenModal([&](QWidget*) {
        d.Controls().DownloadEdit->setText(QString::fromStdString(dir.Path()));
        d.Controls().EMailAddressEdit->setText("me@example.net");
        d.Controls().OKBtn->click();
    });
    EXPECT_EQ(d.Execute(), mrOk);
    EXPECT_EQ(ReadFtpPref("Download Folder"), dir.Path());
    EXPECT_EQ(ReadFtpPref("E-Mail Address"), "me@example.net");
}

TEST(FtpDialogs, ProgressWindowShowsTheTransfer) {
    TProgressForm f;
    f.SetTotal(0);
    f.Update(0);
    // A total of 0 fills the bar to 100, matching the texts ProgressTexts gives for an empty file.
    EXPECT_EQ(f.Controls().ProgressBar1->value(), 100);
    EXPECT_EQ(f.Controls().Status->text(), "0K of 0K   (100%)");
    f.SetTotal(102400);
    f.Update(51200);
    EXPECT_EQ(f.Controls().ProgressBar1->value(), 50);
}
