// The main window's FTP commands with the registered network tools, against pyftpdlib on
// 127.0.0.1.

#include <QApplication>
#include <QMdiArea>

#include "AppFixture.h"
#include "FtpTestServer.h"
#include "app/AuthoringTools.h"
#include "app/Childwin.h"
#include "app/NetServices.h"
#include "app/ToolRegistry.h"
#include "net/FtpSites.h"
#include "net/ui/FtpForm.h"
#include "net/ui/UploadDlg.h"

// Save Remote sends the file: a new document is saved first (its name asked for), and what
// arrives is the whole saved file.
TEST_F(AppFixture, SaveRemoteSavesANewDocumentFirstAndSendsItWhole) {
    TFtpServer server;
    ASSERT_TRUE(server.Start()) << server.Process.Error();
    SaveFtpSites({TConfigEntry{"Test", server.HostText(), TFtpServer::User, TFtpServer::Pass, "", false},
                  TConfigEntry{"Other", "192.0.2.1", "x", "y", "", false}});
    RegisterTools();
    bool sent = false;
    std::string sentName;
    // the dialog as the user works it: the first stored site is chosen, "&Upload" pressed
    NetServices().SaveRemote = [&](QWidget* owner, const std::string& fileName) {
        TUploadDlg dlg(owner);
        dlg.SetLocalFileName(fileName);
        sentName = fileName;
        sent = dlg.UploadClick();
        return mrCancel;
    };
    TMainForm& main = Start();
    main.FileNewItemClick();
    TMDIChild* doc = main.ActiveDocumentWindow();
    ASSERT_NE(doc, nullptr);
    doc->Editor->InsertString("<p>caf\xE9 remote</p>\n<p>second line</p>");
    ASSERT_TRUE(doc->Modified());
    ASSERT_TRUE(main.Item("SaveAsRemote1")->isEnabled());

    script.Answer(TDialogAnswer::Cancelled());  // the save dialog: nothing is sent
    main.Item("SaveAsRemote1")->trigger();
    EXPECT_FALSE(sent);
    EXPECT_TRUE(sentName.empty());

    script.Answer(TDialogAnswer::Accepted(program.Path() + "remote.html"));
    main.Item("SaveAsRemote1")->trigger();
    EXPECT_TRUE(sent);
    EXPECT_EQ(sentName, program.Path() + "remote.html");
    EXPECT_FALSE(doc->Modified());
    const std::string saved = ReadFileBytes(program.Path() + "remote.html");
    EXPECT_NE(saved.find("caf\xE9 remote"), std::string::npos);
    // sent as text: the server stores its own line ends
    EXPECT_EQ(server.Root.Read("remote.html"), StringReplaceAll(saved, "\r\n", "\n"));
    NetServices() = TNetServices{};
    AuthoringTools() = TAuthoringTools{};
}

TEST_F(AppFixture, FileFtpOpensTheFtpWindow) {
    RegisterTools();
    TMainForm& main = Start();
    ASSERT_TRUE(main.Item("OpenRemote1")->isEnabled());
    main.Item("OpenRemote1")->trigger();
    TFTPForm* ftp = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TFTPForm*>(w)) ftp = f;
    ASSERT_NE(ftp, nullptr);
    EXPECT_TRUE(ftp->isVisible());
    EXPECT_EQ(ftp->windowTitle(), "No Connection");
    delete ftp;
    NetServices() = TNetServices{};
    AuthoringTools() = TAuthoringTools{};
}
