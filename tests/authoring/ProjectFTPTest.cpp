/*
 * Runs project publishing against a local FTP server started in SetUp. A TPMWin opens a saved
 * project and the links of its files are found. FTPButtonClick then shows the file list dialog and
 * returns the TProjectFTP that sends the ticked files. It returns nullptr when the options lack a
 * password or the list is cancelled. Other tests plan items with PlanUpload, call TProjectFTP::Run
 * directly and check the result fields and the command log. Windows are held in QPointer because a
 * closed transfer window is deleted through a posted event.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>

#include "DialogDriver.h"
#include "FtpTestServer.h"
#include "RecordingServices.h"
#include "authoring/ui/ProjectFTP.h"
#include "authoring/ui/pm.h"
#include "net/FtpCli.h"
#include "platform/EventLoop.h"
#include "platform/SecretStore.h"
#include "platform/SysUtils.h"

namespace {

// A site of two pages that share a picture, a picture in a folder, and a project file that
// also names a file outside the site; the server is pyftpdlib on 127.0.0.1.
class ProjectFTPTest : public ::testing::Test {
protected:
    // Points the session bus at a socket that does not exist, so no running session bus is
    // reached.
    void SetUp() override {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        TSecretStore::Reset();
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Site.File("img"))));
        // index.html links page2, a fragment, an outside http address and both pictures. page2
        // links the logo again and links index with a fragment, so the logo is reached from two
        // pages.
        Site.Write("index.html", "<BODY BACKGROUND=\"img/bg.gif\"><A HREF=\"page2.html\">2</A><A HREF=\"#top\">t</A>"
                                 "<A HREF=\"http://example.org/\">e</A><IMG SRC=\"img/logo.gif\">");
        Site.Write("page2.html", "<IMG SRC=\"img/logo.gif\"><A HREF=\"index.html#top\">i</A>");
        Site.Write("img/logo.gif", "GIF89a-logo");
        Site.Write("img/bg.gif", "GIF89a-bg");
        Outside.Write("secret.txt", "do not publish");
        // If the server fails to start, the error text of its process is printed.
        ASSERT_TRUE(Server.Start()) << Server.Process.Error();
    }
    // The options are host, user, password, remote folder and site command. secret.txt sits in a
    // second temp folder, outside the project's folder.
    std::string Project(const std::string& password, const std::string& dir = "", const std::string& site = "chmod 644") {
        TProjectData data;
        data.Files = {Site.File("index.html"), Site.File("page2.html"), Outside.File("secret.txt")};
        data.Options = {Server.HostText(), TFtpServer::User, password, dir, site};
        SaveProject(Site.File("site.prj"), data);
        return Site.File("site.prj");
    }
    // The project window on the project with the links of its files found.
    TPMWin* OpenScanned(const std::string& prj) {
        auto* w = new TPMWin(nullptr, prj);
        ProcessMessages();
        // Finding the links of each top-level row is what brings the two pictures into the upload
        // list.
        for (int i = 0; i < w->Root()->childCount(); ++i) w->FindLinks(w->Root()->child(i));
        return w;
    }
    // Returns true once the window is gone, or once its run has finished with the title Transfer
    // Complete. It gives up after 30 seconds.
    static bool WaitDone(QPointer<TProjectFTP>& ftp) {
        return WaitUntil([&] { return !ftp || (!ftp->Running() && ftp->windowTitle() == "Transfer Complete"); },
                         std::chrono::seconds(30));
    }
    static size_t Count(const std::vector<std::string>& lines, const std::string& line) {
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
    TTempDir Site, Outside;
    TFtpServer Server;
    TProjectServices Services;
    TDialogScript Script;  // a box nobody expects must not block the run
};

// Ticks the rows of the real list whose text holds ticked, and sends.
void AnswerList(QWidget* d, std::vector<std::string>& rows, const std::string& ticked) {
    auto* list = d->findChild<QListWidget*>("FileList");
    ASSERT_NE(list, nullptr);
    rows.push_back(d->findChild<QLabel*>("PromptLabel")->text().toStdString());
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        rows.push_back(std::string(item->checkState() == Qt::Checked ? "[x] " : "[ ] ") + item->text().toStdString());
        if (!ticked.empty() && item->text().toStdString().find(ticked) != std::string::npos)
            item->setCheckState(Qt::Checked);
    }
    Click(d, "OKBtn");
}

TEST_F(ProjectFTPTest, PublishesTheSiteWithItsFoldersEachFileOnceAndNothingFromOutsideUnlessTicked) {
    QPointer<TPMWin> w = OpenScanned(Project(TFtpServer::Pass));
    std::vector<std::string> rows;
    QPointer<TProjectFTP> ftp = WithRealDialog([&](QWidget* d) { AnswerList(d, rows, ""); }, [&] { return w->FTPButtonClick(); });
    ASSERT_TRUE(ftp);
    ASSERT_TRUE(WaitDone(ftp));
    // There is one prompt row plus five files: two pages, two pictures and secret.txt.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].rfind("These files will be sent to " + Server.HostText() + ".", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1], "[x] " + Site.File("index.html") + "  \u2192  index.html");
    // A file outside the project's folder starts unticked.
    EXPECT_EQ(rows[5], "[ ] " + Outside.File("secret.txt") + "  \u2192  secret.txt   (outside the project's folder)");

    EXPECT_EQ(Server.Root.Read("index.html"), Site.Read("index.html"));
    EXPECT_EQ(Server.Root.Read("page2.html"), Site.Read("page2.html"));
    EXPECT_EQ(Server.Root.Read("img/logo.gif"), "GIF89a-logo");
    EXPECT_EQ(Server.Root.Read("img/bg.gif"), "GIF89a-bg");
    EXPECT_FALSE(FileExists(Server.Root.File("secret.txt")));
    // Pictures keep their img/ folder on the server and are not also sent to the root.
    EXPECT_FALSE(FileExists(Server.Root.File("logo.gif")));

    const std::vector<std::string> log = ftp->LogLines();
    EXPECT_EQ(Count(log, "> STOR img/logo.gif"), 1u);  // used by both pages, sent once
    EXPECT_EQ(Count(log, "> MKD img"), 1u);
    EXPECT_EQ(Count(log, "> SITE chmod 644 img/logo.gif"), 1u);
    // The password appears masked in the log, and the loop below checks that it occurs in no line.
    EXPECT_EQ(Count(log, "> PASS ******"), 1u);
    EXPECT_EQ(Count(log, "> TYPE I"), 4u);
    EXPECT_EQ(Count(log, "> QUIT"), 1u);
    for (const std::string& line : log) EXPECT_EQ(line.find(TFtpServer::Pass), std::string::npos) << line;
    EXPECT_EQ(ftp->windowTitle(), "Transfer Complete");
    // No override cursor remains once the run has finished.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ftp->close();

    // ticked, the file from outside goes by its bare name
    rows.clear();
    ftp = WithRealDialog([&](QWidget* d) { AnswerList(d, rows, "secret.txt"); }, [&] { return w->FTPButtonClick(); });
    ASSERT_TRUE(ftp && WaitDone(ftp));
    EXPECT_EQ(Server.Root.Read("secret.txt"), "do not publish");
    ftp->close();
    // Flushing deferred deletes carries out the deletion that close scheduled, so the QPointer
    // turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ftp);
    delete w.data();
}

TEST_F(ProjectFTPTest, WithoutAPasswordNothingConnectsAndCancelSendsNothing) {
    QPointer<TPMWin> w = OpenScanned(Project(""));
    // With an empty password a message is shown and no list dialog or connection follows.
    EXPECT_EQ(w->FTPButtonClick(), nullptr);
    ASSERT_EQ(Script.Shown.size(), 1u);
    EXPECT_EQ(Script.Shown[0].Text, "FTP server options not configured.");

    // The project is written again, now with the password, and the next click reads it afresh.
    Project(TFtpServer::Pass);
    Script.Answer(TDialogAnswer::Cancelled());  // the list of files
    EXPECT_EQ(w->FTPButtonClick(), nullptr);
    // The cancelled list dialog is recorded as a ShowModal named ProjectUploadDlg.
    EXPECT_EQ(Script.Shown.back().Kind, "ShowModal");
    EXPECT_EQ(Script.Shown.back().Text, "ProjectUploadDlg");
    // Nothing at all was created on the server.
    EXPECT_TRUE(QDir(QString::fromStdString(Server.Root.Path())).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    delete w.data();
}

TEST_F(ProjectFTPTest, IntoAFolderWithoutSiteCommandAndTheNoAfterAFailedFolderChange) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Server.Root.File("www"))));
    // The remote folder is www and the site command is empty.
    TProjectOptions options{Server.HostText(), TFtpServer::User, TFtpServer::Pass, "www", ""};
    // One picture is planned relative to the project's folder and is sent as img/logo.gif.
    std::vector<TUploadItem> items = PlanUpload(Site.File("site.prj"), {{Site.File("img/logo.gif"), pnPicture}});
    {
        QPointer<TProjectFTP> ftp = new TProjectFTP;
        const TProjectUploadResult r = ftp->Run(options, items);
        EXPECT_TRUE(r.Connected);
        EXPECT_FALSE(r.Stopped);
        EXPECT_EQ(r.Sent, std::vector<std::string>{"img/logo.gif"});
        EXPECT_EQ(Server.Root.Read("www/img/logo.gif"), "GIF89a-logo");
        for (const std::string& line : ftp->LogLines()) EXPECT_EQ(line.rfind("> SITE", 0), std::string::npos) << line;
        EXPECT_TRUE(Script.Shown.empty());
        delete ftp.data();
    }
    // The folder change now fails with a 550 reply, shown as a question ending in Continue?. The
    // answer No stops the run before any file is sent, yet QUIT is still sent and answered.
    options.Directory = "missing";
    Script.AnswerButton(mrNo);
    QPointer<TProjectFTP> ftp = new TProjectFTP;
    const TProjectUploadResult r = ftp->Run(options, items);
    ASSERT_EQ(Script.Shown.size(), 1u);
    EXPECT_EQ(Script.Shown[0].Text.rfind("550 ", 0), 0u) << Script.Shown[0].Text;
    EXPECT_EQ(Script.Shown[0].Text.substr(Script.Shown[0].Text.size() - 10), " Continue?");
    EXPECT_TRUE(r.Stopped);
    EXPECT_TRUE(r.Sent.empty());
    EXPECT_EQ(ftp->LogLines().back().rfind("< 221", 0), 0u) << ftp->LogLines().back();  // QUIT answered
    // After a stopped run the title stays Transferring Files.
    EXPECT_EQ(ftp->windowTitle(), "Transferring Files");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the busy cursor is gone
    delete ftp.data();
}

TEST_F(ProjectFTPTest, ClosingTheWindowDuringAPutFailsThePutAndFreesTheWindowAfterTheRun) {
    // The file is 8 << 20 = 8,388,608 bytes, so progress reports arrive while it is still being
    // sent.
    Site.Write("big.bin", std::string(8 << 20, 'x'));
    const std::vector<TUploadItem> items =
        PlanUpload(Site.File("site.prj"), {{Site.File("big.bin"), pnFile}, {Site.File("index.html"), pnFile}});
    QPointer<TProjectFTP> ftp = new TProjectFTP;
    ftp->show();
    bool closing = false;
    // On the first progress report, a zero-delay timer closes the window from the event loop while
    // the put is running. Later reports do nothing.
    ftp->FtpClient().OnProgress = [&](TCustomFtpCli*, int64_t, bool&) {
        if (closing) return;
        closing = true;
        QTimer::singleShot(0, ftp.data(), [&] { ftp->close(); });
    };
    const TProjectUploadResult r = ftp->Run({Server.HostText(), TFtpServer::User, TFtpServer::Pass, "", "chmod 644"}, items);
    EXPECT_TRUE(closing);
    // The put that was cut short counts as failed.
    EXPECT_EQ(r.Failed, std::vector<std::string>{"big.bin"});
    EXPECT_TRUE(r.Sent.empty());  // the run stops: nothing after the aborted file
    EXPECT_TRUE(r.Stopped);
    EXPECT_TRUE(Script.Shown.empty());  // no "Put failed" for a window the user closed
    ASSERT_TRUE(ftp);                   // still alive until the run is off the stack
    EXPECT_FALSE(ftp->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ftp);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
