// The main window's file panel: the folder tree and the list of the folder's files, its masks,
// its popup's commands, drags out of the list and drops from the FTP window's remote list.

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDragMoveEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPointer>
#include <QUrl>

#include "AppFixture.h"
#include "FtpTestServer.h"
#include "app/AuthoringTools.h"
#include "app/Childwin.h"
#include "app/NetServices.h"
#include "app/ToolRegistry.h"
#include "engine/SetupMgr.h"
#include "net/FtpSites.h"
#include "net/ui/FtpForm.h"
#include "platform/EventLoop.h"
#include "widgets/ExtListView.h"
#include "widgets/ShellTree.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A folder of a few files, a subfolder, and the panel's tree on it.
struct FilePanel : AppFixture {
    FilePanel() {
        files.Write("index.htm", "");
        files.Write("Page.HTML", std::string(1024, 'x'));
        files.Write(".hidden.htm", "h");
        files.Write("notes.txt", "text");
        files.Write("plainname", "abc");
        files.Write("data.qqq", "");
        files.Write("pic.GIF", "GIF89a");
        ForceDirectories(files.Path() + "site");
        ForceDirectories(files.Path() + "folder.htm");
    }
    ~FilePanel() override { NetServices() = TNetServices{}; }
    std::string Folder() const { return files.Path().substr(0, files.Path().size() - 1); }
    TMainForm& Open() {
        TMainForm& f = Start();
        f.ShellTree1()->SetPath(Folder());
        return f;
    }
    static QTreeWidgetItem* Row(TMainForm& f, const std::string& name) {
        for (int i = 0; i < f.ListView1()->topLevelItemCount(); ++i)
            if (f.ListView1()->topLevelItem(i)->text(0).toStdString() == name) return f.ListView1()->topLevelItem(i);
        return nullptr;
    }
    static std::vector<std::string> Names(TMainForm& f) {
        std::vector<std::string> out;
        for (int i = 0; i < f.ListView1()->topLevelItemCount(); ++i)
            out.push_back(f.ListView1()->topLevelItem(i)->text(0).toStdString());
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::string Cell(TMainForm& f, const std::string& name, int column) {
        QTreeWidgetItem* row = Row(f, name);
        return row ? row->text(column).toStdString() : "<no row " + name + ">";
    }
    static void Select(TMainForm& f, const std::string& name) {
        QTreeWidgetItem* row = Row(f, name);
        ASSERT_NE(row, nullptr) << name;
        f.ListView1()->setCurrentItem(row);
    }
    static std::vector<std::string> CheckedMasks(TMainForm& f) {
        std::vector<std::string> out;
        for (const char* name : {"AllFiles1", "HTMLFiles1", "ImageFiles1", "CSSFiles1", "ASPFiles1"})
            if (f.Item(QLatin1String(name))->isChecked()) out.push_back(name);
        return out;
    }

    TTempDir files;
};

}  // namespace

TEST(FilePanelMask, MatchesFileMaskComparesExtensionsWithoutCase) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.htm;*.html", "A.HTM", true},
        {"*.htm;*.html", "page.Html", true},
        {"*.htm;*.html", "a.txt", false},
        {"*.htm;*.html", "a.htm.bak", false},
        {"*.htm;*.html", "htm", false},
        {"*.*", "README", true},                       // "*.*" anywhere lists everything
        {"*.gif;*.*", "a.txt", true},
        {"page.*", "notes.txt", true},                 // a ".*" part lists everything too
        {"*.gif;*.jpg;*.jpeg;*.png", "photo.JPEG", true},
        {"*.htm; *.css", "site.css", true},            // blanks around a part do not count
        {"*.htm;", "noext", false},                    // an empty part lists nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(TMainForm::MatchesFileMask(c.mask, c.name), c.match) << c.mask << " ~ " << c.name;
}

// The folder's files that match the mask, each with its size in whole KB plus one, its local
// modification time, its type and its attributes; folders never.
TEST_F(FilePanel, TheListShowsTheMatchingFilesWithSizeTimeTypeAndAttributes) {
    TMainForm& f = Open();
    EXPECT_EQ(f.ShellTree1()->Path(), Folder());
    EXPECT_EQ(f.PathPanel()->text().toStdString(), " " + Folder());
    EXPECT_EQ(f.ListView1()->headerItem()->text(0).toStdString(), "Name (*.htm;*.html)");
    EXPECT_EQ(Names(f), (std::vector<std::string>{".hidden.htm", "Page.HTML", "index.htm"}));
    EXPECT_EQ(Cell(f, "index.htm", 1), "1KB");
    EXPECT_EQ(Cell(f, "Page.HTML", 1), "2KB");
    const QDateTime modified = QFileInfo(PathToQ(files.File("index.htm"))).lastModified();
    EXPECT_EQ(Cell(f, "index.htm", 2), modified.toString("yyyy-MM-dd HH:mm").toStdString());
    const QMimeDatabase mimes;
    EXPECT_EQ(Cell(f, "index.htm", 3), mimes.mimeTypeForFile("x.htm", QMimeDatabase::MatchExtension).comment().toStdString());
    EXPECT_EQ(Cell(f, "index.htm", 4), "");
    EXPECT_EQ(Cell(f, ".hidden.htm", 4), "H");

    f.Item("AllFiles1")->trigger();
    EXPECT_EQ(f.ListView1()->headerItem()->text(0).toStdString(), "Name (*.*)");
    EXPECT_EQ(Names(f), (std::vector<std::string>{".hidden.htm", "Page.HTML", "data.qqq", "index.htm", "notes.txt",
                                                   "pic.GIF", "plainname"}));
    // Types the MIME database does not know: the extension as a word, or only "File".
    ASSERT_TRUE(mimes.mimeTypeForFile(files.File("plainname").c_str(), QMimeDatabase::MatchExtension).isDefault());
    ASSERT_TRUE(mimes.mimeTypeForFile(files.File("data.qqq").c_str(), QMimeDatabase::MatchExtension).isDefault());
    EXPECT_EQ(Cell(f, "plainname", 3), "File");
    EXPECT_EQ(Cell(f, "data.qqq", 3), "QQQ File");

    // Refresh reads the folder again.
    files.Write("late.css", "");
    f.Item("FileListRefresh1")->trigger();
    EXPECT_NE(Row(f, "late.css"), nullptr);
    EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
}

// A mask command checks its own item only and the list follows; Set As Default stores the mask,
// and its check mark tells whether the mask in use is the stored one.
TEST_F(FilePanel, OneMaskIsCheckedAndSetAsDefaultStoresIt) {
    TMainForm& f = Open();
    EXPECT_EQ(CheckedMasks(f), std::vector<std::string>{"HTMLFiles1"});
    EXPECT_TRUE(f.Item("SetAsDefault1")->isChecked());

    f.Item("ImageFiles1")->trigger();
    EXPECT_EQ(CheckedMasks(f), std::vector<std::string>{"ImageFiles1"});
    EXPECT_EQ(f.FileListMask, "*.gif;*.jpg;*.jpeg;*.png");
    EXPECT_FALSE(f.Item("SetAsDefault1")->isChecked());
    EXPECT_EQ(Names(f), std::vector<std::string>{"pic.GIF"});
    f.Item("ImageFiles1")->trigger();  // choosing it again keeps it chosen
    EXPECT_EQ(CheckedMasks(f), std::vector<std::string>{"ImageFiles1"});

    f.Item("SetAsDefault1")->trigger();
    EXPECT_TRUE(f.Item("SetAsDefault1")->isChecked());
    EXPECT_EQ(f.SetupManager()->DocManagerFileListMask(), "*.gif;*.jpg;*.jpeg;*.png");
    f.Item("SetAsDefault1")->trigger();
    EXPECT_TRUE(f.Item("SetAsDefault1")->isChecked());
    f.Item("CSSFiles1")->trigger();
    EXPECT_FALSE(f.Item("SetAsDefault1")->isChecked());

    // The next start uses the stored mask; a stored mask of no item checks none of them.
    form.reset();
    EXPECT_EQ(CheckedMasks(Open()), std::vector<std::string>{"ImageFiles1"});
    Ini().WriteString("Settings", "DocManagerFileListMask", "*.txt");
    form.reset();
    TMainForm& g = Open();
    EXPECT_TRUE(CheckedMasks(g).empty());
    EXPECT_TRUE(g.Item("SetAsDefault1")->isChecked());
    EXPECT_EQ(Names(g), std::vector<std::string>{"notes.txt"});
}

// Delete File moves the file to the trash (a private one here) and the list forgets it.
TEST_F(FilePanel, DeleteFileMovesTheFileToTheTrash) {
    TTempDir home;
    SetEnv("HOME", home.Path());
    SetEnv("XDG_DATA_HOME", home.Path() + "data");
    TMainForm& f = Open();
    Select(f, "index.htm");
    f.Item("FileListDelete1")->trigger();
    EXPECT_FALSE(FileExists(files.File("index.htm")));
    EXPECT_TRUE(FileExists(home.Path() + "data/Trash/files/index.htm"));
    EXPECT_EQ(Row(f, "index.htm"), nullptr);
    EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
}

// Without a trash the file goes only after a yes; a file that vanished meanwhile is left alone.
TEST_F(FilePanel, DeleteFileWithoutATrashAsksFirst) {
    TTempDir home;
    home.Write("blocker", "");
    SetEnv("HOME", home.Path());
    SetEnv("XDG_DATA_HOME", home.Path() + "blocker/data");  // no folder can be made there
    TMainForm& f = Open();
    Select(f, "index.htm");
    script.AnswerButton(mrNo);
    f.Item("FileListDelete1")->trigger();
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Kind, "MessageDlg");
    EXPECT_EQ(script.Shown[0].Text.rfind("Delete " + files.File("index.htm") + "?", 0), 0u) << script.Shown[0].Text;
    EXPECT_EQ(script.Shown[0].Buttons, unsigned(mbYesNo));
    EXPECT_TRUE(FileExists(files.File("index.htm")));
    EXPECT_FALSE(QFileInfo::exists("files/index.htm"));  // not put aside under the current folder
    EXPECT_NE(Row(f, "index.htm"), nullptr);

    script.AnswerButton(mrYes);
    f.Item("FileListDelete1")->trigger();
    EXPECT_FALSE(FileExists(files.File("index.htm")));
    EXPECT_EQ(Row(f, "index.htm"), nullptr);

    Select(f, "Page.HTML");
    ASSERT_TRUE(DeleteFile(files.File("Page.HTML")));
    f.Item("FileListDelete1")->trigger();
    EXPECT_EQ(script.Shown.size(), 2u);
}

// Edit opens the file; Insert Link writes the name as it is (other cases name other files
// here), and pictures go to the insert-image road.
TEST_F(FilePanel, EditOpensTheFileAndInsertLinkKeepsTheNamesCase) {
    TMainForm& f = Open();
    f.FileNewItemClick();
    TMDIChild* doc = f.ActiveDocumentWindow();
    ASSERT_NE(doc, nullptr);
    f.UpdateMenuItems();
    EXPECT_TRUE(f.Item("FileListInsertLink1")->isEnabled());
    Select(f, "Page.HTML");
    f.Item("FileListInsertLink1")->trigger();
    EXPECT_EQ(doc->Editor->Store().ParaText(1), "<A HREF=\"Page.HTML\"></A>");

    f.Item("ImageFiles1")->trigger();
    std::string picture;
    f.ShowInsertImageDialog = [&picture](const std::string& name, std::string& tag) {
        picture = name;
        tag = "<IMG>";
        return true;
    };
    Select(f, "pic.GIF");
    f.Item("FileListInsertLink1")->trigger();
    EXPECT_EQ(picture, "pic.GIF");

    f.Item("HTMLFiles1")->trigger();
    Select(f, "index.htm");
    f.Item("FileListEdit1")->trigger();
    ASSERT_NE(f.ActiveDocumentWindow(), doc);
    EXPECT_EQ(f.ActiveDocumentWindow()->Caption(), files.File("index.htm"));
    EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
}

// A file dragged out of the list is a file URL (the FTP window uploads those) and the document
// windows' own format, which a document turns into a link to the file.
TEST_F(FilePanel, AFileDraggedOutCarriesItsUrlAndTheDocumentsFormat) {
    TMainForm& f = Open();
    Select(f, "Page.HTML");
    const QModelIndex index = f.ListView1()->currentIndex();
    std::unique_ptr<QMimeData> data(f.ListView1()->model()->mimeData({index}));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(PathFromQ(data->urls()[0].toLocalFile()), files.File("Page.HTML"));
    ASSERT_TRUE(data->hasFormat(kFileListMimeType));
    EXPECT_EQ(FileListDropPath(data->data(kFileListMimeType).toStdString()), files.File("Page.HTML"));
    EXPECT_EQ(f.ListView1()->model()->supportedDragActions(), Qt::CopyAction);

    f.FileNewItemClick();
    TMDIChild* doc = f.ActiveDocumentWindow();
    ASSERT_NE(doc, nullptr);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(doc->Editor->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(doc->Editor->viewport(), &drop);
    EXPECT_EQ(doc->Editor->Store().ParaText(1), "<A HREF=\"Page.HTML\"></A>");
}

// Only the FTP window's remote list may drop on the list or the tree; a drop downloads into the
// list's folder or the folder dropped on, which the tree then shows.
TEST_F(FilePanel, DropsFromTheRemoteListDownloadIntoTheFolder) {
    QObject remote, other;
    std::vector<std::pair<QObject*, std::string>> downloads;
    bool anySource = false;  // the seam takes every drag, as when the FTP window's list is dragged
    NetServices().IsRemoteListDrag = [&](QObject* source) { return anySource || source == &remote; };
    NetServices().DownloadDragged = [&downloads](QObject* source, const std::string& folder) {
        downloads.emplace_back(source, folder);
    };
    TMainForm& f = Open();
    EXPECT_TRUE(f.ListView1DragOver(&remote));
    EXPECT_FALSE(f.ListView1DragOver(&other));
    EXPECT_FALSE(f.ListView1DragOver(nullptr));

    f.ListView1DragDrop(&other);
    EXPECT_TRUE(downloads.empty());
    f.ListView1DragDrop(&remote);
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0], std::make_pair(&remote, Folder()));

    TShellNode* site = f.ShellTree1()->FindNode(Folder() + "/site");
    ASSERT_NE(site, nullptr);
    f.ShellTree1DragDrop(&remote, site);
    ASSERT_EQ(downloads.size(), 2u);
    EXPECT_EQ(downloads[1], std::make_pair(&remote, Folder() + "/site"));
    EXPECT_EQ(f.ShellTree1()->Path(), Folder() + "/site");
    EXPECT_EQ(f.PathPanel()->text().toStdString(), " " + Folder() + "/site");

    // The list and the tree take a drag only when the seam knows its source.
    QMimeData mime;
    mime.setData("application/x-other", "x");
    for (bool remoteSource : {false, true}) {
        anySource = remoteSource;
        for (QWidget* target : {f.ListView1()->viewport(), f.ShellTree1()->viewport()}) {
            const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
            QDragEnterEvent enter(QPoint(5, 5), actions, &mime, Qt::LeftButton, Qt::ShiftModifier);
            QApplication::sendEvent(target, &enter);
            QDragMoveEvent move(QPoint(5, 5), actions, &mime, Qt::LeftButton, Qt::ShiftModifier);
            QApplication::sendEvent(target, &move);
            EXPECT_EQ(enter.isAccepted() && move.isAccepted(), remoteSource)
                << target->parent()->objectName().toStdString();
            // the remote list keeps its entries: the list takes them as a copy even when a move is offered
            if (remoteSource && target == f.ListView1()->viewport()) {
                EXPECT_EQ(move.dropAction(), Qt::CopyAction);
            }
        }
    }
    EXPECT_EQ(downloads.size(), 2u);
}

// A panel hidden at start is not filled; turning the Document Manager on fills it.
TEST_F(FilePanel, TheDocumentManagerCommandShowsAFilledPanel) {
    Ini().WriteBool("Settings", "ShowDocManager", false);
    TMainForm& f = Open();
    EXPECT_TRUE(f.docpanel()->isHidden());
    EXPECT_EQ(f.ListView1()->topLevelItemCount(), 0);
    f.Item("DocumentManager1")->trigger();
    EXPECT_FALSE(f.docpanel()->isHidden());
    EXPECT_TRUE(f.SetupManager()->ShowDocManager());
    EXPECT_EQ(Names(f), (std::vector<std::string>{".hidden.htm", "Page.HTML", "index.htm"}));
    f.Item("DocumentManager1")->trigger();
    EXPECT_TRUE(f.docpanel()->isHidden());
    EXPECT_FALSE(f.SetupManager()->ShowDocManager());
}

// The registered seams with a real FTP window against pyftpdlib: its remote list is known as
// such, and its selected entry dropped on the panel arrives in the panel's folder unasked.
TEST_F(FilePanel, ARemoteEntryDroppedOnTheListIsDownloadedThere) {
    TFtpServer server;
    server.Root.Write("remote.html", "<p>from the server</p>\n");
    ASSERT_TRUE(server.Start()) << server.Process.Error();
    SaveFtpSites({TConfigEntry{"Test", server.HostText(), TFtpServer::User, TFtpServer::Pass, "", false},
                  TConfigEntry{"Other", "192.0.2.1", "x", "y", "", false}});
    RegisterTools();
    TMainForm& f = Open();
    QPointer<TFTPForm> ftp = new TFTPForm;
    ftp->show();
    QWidget* list = ftp->FTPDirListBox();
    EXPECT_TRUE(NetServices().IsRemoteListDrag(list));
    EXPECT_FALSE(NetServices().IsRemoteListDrag(ftp));
    EXPECT_FALSE(NetServices().IsRemoteListDrag(f.ListView1()));
    EXPECT_TRUE(f.ListView1DragOver(list));

    script.AnswerButton(mrOk);  // the connect dialog
    ftp->Connect1Click();
    ASSERT_TRUE(WaitUntil([&] { return ftp && !ftp->Busy() && ftp->FTPDirListBox()->count() > 0; },
                          std::chrono::seconds(20)))
        << ::testing::PrintToString(Shown());
    ASSERT_TRUE(ftp->SelectEntry("remote.html"));
    f.ListView1DragDrop(list);
    EXPECT_EQ(ftp->StatusText(2), Folder());
    ASSERT_TRUE(WaitUntil([&] { return ftp && !ftp->Busy() && FileExists(files.File("remote.html")); },
                          std::chrono::seconds(20)))
        << ::testing::PrintToString(Shown());
    EXPECT_EQ(files.Read("remote.html"), "<p>from the server</p>\n");
    f.Item("FileListRefresh1")->trigger();
    EXPECT_NE(Row(f, "remote.html"), nullptr);
    ftp->FtpClient().AbortAsync();
    delete ftp.data();
    AuthoringTools() = TAuthoringTools{};
}

// "Synchronize File Manager": the tree follows the folder the user moves to in the real open
// dialog and in a document's save dialog; with the setting off it stays where it was.
TEST_F(FilePanel, TheTreeFollowsTheFolderOfTheOpenAndSaveDialogs) {
    TMainForm& f = Open();
    TTempDir other, third;
    const auto folder = [](const TTempDir& d) { return d.Path().substr(0, d.Path().size() - 1); };
    const auto moveTo = [](const std::string& dir) {
        WhenModal([dir](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            dialog->setDirectory(PathToQ(dir));
            dialog->reject();
        });
    };
    TRealDialogs real;
    moveTo(folder(other));
    f.Item("FileOpenItem")->trigger();
    EXPECT_EQ(f.ShellTree1()->Path(), folder(other));

    f.FileNewItemClick();
    moveTo(folder(third));
    f.Item("FileSaveAsItem")->trigger();
    EXPECT_EQ(f.ShellTree1()->Path(), folder(third));

    f.SetupManager()->SetSyncShellTreePath(false);
    moveTo(folder(other));
    f.Item("FileOpenItem")->trigger();
    EXPECT_EQ(f.ShellTree1()->Path(), folder(third));
}
