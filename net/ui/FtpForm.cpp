/*
 * Runs the FTP client window: a remote listing drawn in header columns, a session log, an upload
 * queue and a status bar, all driven by one TFtpClient. Commands pass CheckReady, set client
 * fields, then Run starts an asynchronous request and records it in FWaiting. The client's
 * OnRequestDone lands in RequestDone, which ignores any request other than FWaiting, returns to
 * idle and starts the next step: a listing after a directory change, the next queued download or
 * upload, or a fresh listing after a change. Listing lines arrive one by one through DisplayFile
 * and are cached per directory in FCache, and Refresh reuses the cache unless a refresh is forced.
 * Downloads land in a temporary file beside the target and are renamed into place when complete.
 */
#include "FtpForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <cstdio>

#include "FtpDialogs.h"
#include "engine/MainServices.h"
#include "net/FtpSites.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/ShowModal.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_FTPForm.h"

// Dragged remote entries carry this type; dropping onto the list takes only URLs, so an internal
// drag with this type alone is refused there.
const char* const TFTPForm::kRemoteEntriesMime = "application/x-velmora-ftp-entries";

namespace {

// Pairs of description and patterns separated by bars, as handed to the open and save dialogs.
const char* const kFileFilter =
    "HTML files (*.htm, *.html)|*.html;*.htm|CSS files (*.css)|*.css|Project files (*.prj)|*.prj|Text files "
    "(*.txt)|*.txt|Images (*.gif,*.jpg,*.png)|*.gif;*.jpg;*.png|GIF Images (*.gif)|*.gif|JPEG Images (*.jpg)|*.jpg|PNG "
    "Images (*.png)|*.png|All files (*.*)|*.*|";


// Draws a listing line in the columns of the header above the list.
class TDirItemDelegate : public QStyledItemDelegate {
public:
    TDirItemDelegate(QHeaderView* header, QObject* parent) : QStyledItemDelegate(parent), FHeader(header) {}

    // Each item's text is a raw listing line, parsed again on every paint. A parsed line is split
    // over the six header columns; any other line is drawn whole in the first column.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        TUNIXFileInfo info;
        bool ok = false;
        ParseUnixListLine(FromQString(index.data().toString()), info, ok);
        QStyle::StandardPixmap icon = QStyle::SP_FileIcon;
        QColor colour = Qt::black;
        // The type character picks icon and colour for directories, links, character and block
        // devices; every other type keeps the file icon in black.
        switch (info.FType) {
            case 'd': icon = QStyle::SP_DirIcon; colour = Qt::blue; break;
            case 'l': icon = QStyle::SP_FileLinkIcon; colour = Qt::darkGreen; break;
            case 'c': icon = QStyle::SP_DriveCDIcon; colour = Qt::red; break;
            case 'b': icon = QStyle::SP_DriveHDIcon; colour = Qt::red; break;
            default: break;
        }
        p->setPen(selected ? QColor(Qt::white) : colour);
        const QRect r = option.rect;
        const int h = option.fontMetrics.height();
        // Centres one line of text vertically in the row.
        const int top = r.top() + (r.height() - h) / 2;
        const QStyle* style = option.widget ? option.widget->style() : nullptr;
        if (style) p->drawPixmap(r.left() + 2, top, style->standardIcon(icon).pixmap(h, h));
        // Subtracting the header offset makes the columns follow horizontal scrolling, since the
        // constructor moves the header offset with the list's scroll bar.
        auto section = [&](int i) { return FHeader->sectionPosition(i) - FHeader->offset(); };
        auto text = [&](int i, const std::string& s, Qt::Alignment align = Qt::AlignLeft) {
            // Column 0 starts after the icon at h + 4; right-aligned text keeps 6 pixels clear on
            // the right. For example, with no scroll, section 4 at 430 and 80 wide draws from 432
            // to 504.
            int left = i == 0 ? h + 4 : section(i) + 2;
            int right = section(i) + FHeader->sectionSize(i) - (align == Qt::AlignRight ? 6 : 2);
            p->drawText(QRect(r.left() + left, r.top(), right - left, r.height()), int(align | Qt::AlignVCenter),
                        ToQString(s));
        };
        if (ok) {
            text(0, info.FileName);
            text(1, info.Perm);
            text(2, info.User);
            text(3, info.Group);
            text(4, IntToStr(info.Size), Qt::AlignRight);
            text(5, FormatListDate(info.Date));
        } else {
            text(0, FromQString(index.data().toString()));
        }
        p->restore();
    }

private:
    QHeaderView* FHeader;
};

}  // namespace

// ---- controls

TListHeader::TListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    auto* model = new QStandardItemModel(0, 6, this);
    model->setHorizontalHeaderLabels({"Name", "Permissions", "Owner", "Group", "Size", "Date"});
    setModel(model);
    setSectionsMovable(false);
    // Starting widths only; the user can resize, and sectionResized repaints the rows.
    const int widths[6] = {200, 90, 70, 70, 80, 100};
    for (int i = 0; i < 6; ++i) resizeSection(i, widths[i]);
}

TFtpDirListBox::TFtpDirListBox(QWidget* parent) : QListWidget(parent) {
    // Several rows can be dragged at once, and drags always copy.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
}

QStringList TFtpDirListBox::mimeTypes() const { return {TFTPForm::kRemoteEntriesMime}; }

// Whatever actions are proposed, the drag is offered as copy only.
void TFtpDirListBox::startDrag(Qt::DropActions) { QListWidget::startDrag(Qt::CopyAction); }

// The payload is the file names of the dragged rows, each followed by '\n'. Rows that do not parse
// are skipped, so dragging only such rows gives empty data.
QMimeData* TFtpDirListBox::mimeData(const QList<QListWidgetItem*>& items) const {
    auto* data = new QMimeData;
    QByteArray names;
    for (QListWidgetItem* item : items) {
        TUNIXFileInfo info;
        bool ok = false;
        ParseUnixListLine(FromQString(item->text()), info, ok);
        if (ok) names += QByteArray::fromStdString(info.FileName) + '\n';
    }
    data->setData(TFTPForm::kRemoteEntriesMime, names);
    return data;
}

void TFtpDirListBox::dragEnterEvent(QDragEnterEvent* event) {
    // Only URL drops from outside this list are taken.
    if (event->mimeData()->hasUrls() && event->source() != this) event->acceptProposedAction();
    else event->ignore();
}

void TFtpDirListBox::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls() && event->source() != this) event->acceptProposedAction();
    else event->ignore();
}

// Non-local URLs are dropped. OnFilesDropped runs only when at least one local file remains; the
// window sets it to upload with the mode chosen by extension.
void TFtpDirListBox::dropEvent(QDropEvent* event) {
    std::vector<std::string> files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files.push_back(PathFromQ(url.toLocalFile()));
    event->acceptProposedAction();
    if (!files.empty() && OnFilesDropped) OnFilesDropped(files);
}

TBusyBar::TBusyBar(QWidget* parent) : QWidget(parent) { setFixedWidth(100); }

void TBusyBar::Reset() {
    // Both edges at 3 leave the bar empty, since paintEvent fills only when the right edge is past
    // the left.
    FLeft = FRight = 3;
    FGoingRight = true;
    update();
}

// Called on each Timer1 tick. Going right, the right edge grows by 2 up to the width; the left
// edge follows once the right edge is past 40 or at the end, and the direction flips when the left
// edge reaches the end. Going back, the left edge moves down to 3, and the right edge follows once
// the left edge is within 40 of the end. With width 100, the bar grows from the left, slides
// right, shrinks at the right edge, then runs back the same way.
void TBusyBar::Step() {
    const int end = width();
    if (FGoingRight) {
        if (FRight < end) FRight += 2;
        if (FRight > 40 || FRight >= end) FLeft += 2;
        if (FLeft >= end) FGoingRight = false;
    } else {
        if (FLeft >= 3) FLeft -= 2;
        if (FLeft <= end - 40) FRight -= 2;
        if (FRight <= 3) FGoingRight = true;
    }
    update();
}

void TBusyBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    if (FRight > FLeft) p.fillRect(QRect(FLeft, 3, FRight - FLeft, height() - 3), Qt::blue);
}

// ---- the window

TFTPForm::TFTPForm(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::FTPForm>()), FFtpClient(std::make_unique<TFtpClient>()) {
    ui->setupUi(this);
    // The window deletes itself when closed; the destructor then unhooks the client callbacks.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* list = static_cast<TFtpDirListBox*>(ui->FTPDirListBox);
    list->setItemDelegate(new TDirItemDelegate(ui->Header1, list));
    // Files dropped on the list are uploaded with binary or ASCII mode chosen per file by
    // extension.
    list->OnFilesDropped = [this](const std::vector<std::string>& files) { UploadFiles(files, true); };
    // Resizing a column repaints the rows. Scrolling the list moves the header by the same offset
    // that the delegate subtracts.
    connect(ui->Header1, &QHeaderView::sectionResized, list->viewport(), [list] { list->viewport()->update(); });
    connect(list->horizontalScrollBar(), &QScrollBar::valueChanged, ui->Header1, &QHeaderView::setOffset);
    connect(list, &QListWidget::itemDoubleClicked, this, [this, list](QListWidgetItem* item) { EntryDoubleClick(list->row(item)); });

    FBusyBar = new TBusyBar(this);
    ui->StatusBar1->addWidget(FBusyBar);
    // Panels 1 to 3 are the request or state text, the local folder (the only stretched panel) and
    // the transfer mode; index 0 is not used, and the busy bar sits before them.
    for (int i = 1; i < 4; ++i) {
        FPanels[i] = new QLabel(this);
        ui->StatusBar1->addWidget(FPanels[i], i == 2 ? 1 : 0);
    }
    Timer1 = new QTimer(this);
    // Each 50 ms tick moves the busy bar's edges by 2 pixels.
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, FBusyBar, &TBusyBar::Step);

    BuildCommands();

    TFtpClient& c = *FFtpClient;
    // Every client event is routed into the window; the client pointer argument is ignored because
    // the window owns a single client.
    c.OnRequestDone = [this](TCustomFtpCli*, TFtpRequest rq, uint16_t error) { RequestDone(rq, error); };
    c.OnDisplay = [this](TCustomFtpCli*, std::string& m) { Display(m); };
    c.OnDisplayFile = [this](TCustomFtpCli*, std::string& m) { DisplayFile(m); };
    c.OnProgress = [this](TCustomFtpCli*, int64_t count, bool& abort) { Progress(count, abort); };
    c.OnStateChange = [this](TCustomFtpCli*) { StateChange(); };
    c.OnSessionClosed = [this](TCustomFtpCli*, uint16_t) {
        // "Session Closed" shows only for a close nobody asked for. FExpectClose is set before
        // deliberate aborts, and a pending QUIT is expected too. The flag is cleared on every
        // close.
        if (!FExpectClose && FWaiting != ftpQuitAsync) ShowMessage("Session Closed");
        FExpectClose = false;
    };

    ShowStatus(GetCurrentDir());
    SetCaption("No Connection");
    // Brings the mode panel in line with the initially checked Binary Mode action.
    SetBinaryMode(Action("BinaryMode1")->isChecked());
    ui->QueueListBox->hide();
    Action("ShowUploadQueue1")->setChecked(false);
    Action("ShowSessionLog1")->setChecked(true);
}

TFTPForm::~TFTPForm() {
    // The callbacks are cleared first, so no client event can call into the window while its
    // members are torn down. DropDownloadTemp then removes any partial download.
    TFtpClient& c = *FFtpClient;
    c.OnRequestDone = nullptr;
    c.OnDisplay = c.OnDisplayFile = nullptr;
    c.OnProgress = nullptr;
    c.OnStateChange = nullptr;
    c.OnSessionClosed = nullptr;
    DropDownloadTemp();
}

// Actions are looked up by object name, so each name given to AddAction must be unique and match
// the strings passed here; an unknown name gives null.
QAction* TFTPForm::Action(const char* objectName) const { return findChild<QAction*>(QString::fromLatin1(objectName)); }
QListWidget* TFTPForm::FTPDirListBox() const { return ui->FTPDirListBox; }
QListWidget* TFTPForm::LogListBox() const { return ui->LogListBox; }
QListWidget* TFTPForm::QueueListBox() const { return ui->QueueListBox; }
// Only panels 1 to 3 exist; any other index gives an empty string.
std::string TFTPForm::StatusText(int panel) const {
    return panel >= 1 && panel < 4 ? FromQString(FPanels[panel]->text()) : std::string();
}

// A null handler lets the caller connect its own lambda; a null menu makes an action for the tool
// bar only.
QAction* TFTPForm::AddAction(QMenu* menu, const char* name, const char* caption, void (TFTPForm::*handler)()) {
    auto* a = new QAction(QString::fromLatin1(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    if (menu) menu->addAction(a);
    if (handler) connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return a;
}

void TFTPForm::BuildCommands() {
    QMenu* m = ui->MainMenu1->addMenu("&FTP");
    m->setObjectName("FTP1");
    AddAction(m, "Connect1", "&Connect...", &TFTPForm::Connect1Click);
    AddAction(m, "Disconnect1", "&Disconnect", &TFTPForm::Disconnect1Click);
    m->addSeparator();
    // Get passes its own action as sender, so Get1Click can tell it from the Download button, the
    // only source that asks for a file name. FOpenInEditor is cleared so a plain get never opens
    // the file.
    QAction* get = AddAction(m, "Get1", "&Get...", nullptr);
    connect(get, &QAction::triggered, this, [this, get] {
        FOpenInEditor = false;
        Get1Click(get);
    });
    AddAction(m, "Put1", "&Put...", &TFTPForm::Put1Click);
    m->addSeparator();
    AddAction(m, "QueueforUpload1", "Queue for Upload...", &TFTPForm::QueueForUploadClick);
    AddAction(m, "QueueforDownload1", "Queue for Download", nullptr)->setEnabled(false);
    AddAction(m, "UploadQueuedFiles1", "Upload Queued Files...", &TFTPForm::UploadQueuedClick);
    QAction* showQueue = AddAction(m, "ShowUploadQueue1", "Show Upload Queue", nullptr);
    showQueue->setCheckable(true);
    // The two check items show and hide the queue and the log directly.
    connect(showQueue, &QAction::toggled, ui->QueueListBox, &QWidget::setVisible);
    QAction* showLog = AddAction(m, "ShowSessionLog1", "Show Session Log", nullptr);
    showLog->setCheckable(true);
    connect(showLog, &QAction::toggled, ui->LogListBox, &QWidget::setVisible);
    m->addSeparator();
    AddAction(m, "Preferences1", "Preferences...", &TFTPForm::PreferencesClick);
    // F5 lists again, bypassing the cache.
    AddAction(m, "Refresh1", "Refresh", &TFTPForm::Refresh1Click)->setShortcut(QKeySequence(Qt::Key_F5));
    QAction* binary = AddAction(m, "BinaryMode1", "Binary Mode", nullptr);
    binary->setCheckable(true);
    binary->setChecked(true);
    connect(binary, &QAction::toggled, this, [this](bool on) { SetBinaryMode(on); });
    QAction* passive = AddAction(m, "PassiveMode1", "Passive Mode", nullptr);
    // Passive mode is read only in Connect1Click, so toggling it during a session takes effect at
    // the next connect.
    passive->setCheckable(true);
    passive->setChecked(true);
    m->addSeparator();
    AddAction(m, "AbortTransfer1", "Abort &Transfer", &TFTPForm::AbortTransferClick);
    AddAction(m, "AbortSession1", "Abort &Session", &TFTPForm::AbortSessionClick);
    m->addSeparator();
    AddAction(m, "About1", "About...", nullptr);
    connect(Action("About1"), &QAction::triggered, this,
            [] { ShowMessage("Velmora FTP\r\nThe FTP client of Velmora Pro 3.0\r\nKorvanel"); });
    AddAction(m, "Close1", "Close", nullptr);
    connect(Action("Close1"), &QAction::triggered, this, &QWidget::close);

    // the tool bar
    QStyle* s = style();
    struct TButton {
        const char* Name;
        const char* Caption;
        QStyle::StandardPixmap Icon;
        void (TFTPForm::*Handler)();
    };
    const TButton buttons[] = {
        {"ConnectButton", "Connect", QStyle::SP_DriveNetIcon, &TFTPForm::Connect1Click},
        {"DisconnectButton", "Disconnect", QStyle::SP_BrowserStop, &TFTPForm::Disconnect1Click},
        {"DownloadButton", "Download", QStyle::SP_ArrowDown, nullptr},
        {"UploadButton", "Upload", QStyle::SP_ArrowUp, &TFTPForm::Put1Click},
        {"RenameButton", "Rename", QStyle::SP_FileDialogDetailedView, &TFTPForm::RenameFileClick},
        {"DeleteButton", "Delete", QStyle::SP_TrashIcon, &TFTPForm::DeleteFileClick},
        {"PermButton", "Permissions", QStyle::SP_FileDialogInfoView, &TFTPForm::ChmodClick},
        {"ParentDirButton", "Parent Directory", QStyle::SP_FileDialogToParent, &TFTPForm::ParentDirClick},
        {"ChangeDirButton", "Change Directory", QStyle::SP_DirOpenIcon, &TFTPForm::ChangeDirClick},
        {"MakeDirButton", "Create Directory", QStyle::SP_FileDialogNewFolder, &TFTPForm::MakeDirClick},
        {"RemoveDirButton", "Remove Directory", QStyle::SP_DialogDiscardButton, &TFTPForm::RemoveDirClick},
    };
    // Tool bar buttons are actions with their own names, so Action finds them separately from the
    // menu items.
    for (const TButton& b : buttons) {
        QAction* a = AddAction(nullptr, b.Name, b.Caption, b.Handler);
        a->setIcon(s->standardIcon(b.Icon));
        ui->ToolBar1->addAction(a);
    }
    // The Download entry has no handler in the table; it is connected here so it can pass itself
    // as sender.
    QAction* download = Action("DownloadButton");
    connect(download, &QAction::triggered, this, [this, download] {
        FOpenInEditor = false;
        Get1Click(download);
    });
    QAction* binaryButton = AddAction(nullptr, "BinaryButton", "Binary", nullptr);
    binaryButton->setIcon(s->standardIcon(QStyle::SP_DialogApplyButton));
    // The Binary button toggles the menu action, whose toggled signal runs SetBinaryMode, so
    // button, menu and panel stay in step.
    connect(binaryButton, &QAction::triggered, this, [this] { Action("BinaryMode1")->toggle(); });
    ui->ToolBar1->addAction(binaryButton);

    // the popup menu of the remote list
    FPopup = new QMenu(this);
    FPopup->setObjectName("PopupMenu1");
    AddAction(FPopup, "OpeninEditor1", "Open in Editor", &TFTPForm::OpenInEditorClick);
    QAction* getFile = AddAction(FPopup, "GetFile1", "Get File", nullptr);
    connect(getFile, &QAction::triggered, this, [this, getFile] {
        FOpenInEditor = false;
        Get1Click(getFile);
    });
    AddAction(FPopup, "PutFile1", "Put File", &TFTPForm::Put1Click);
    AddAction(FPopup, "RenameFile1", "Rename File", &TFTPForm::RenameFileClick);
    AddAction(FPopup, "DeleteFile1", "Delete File", &TFTPForm::DeleteFileClick);
    AddAction(FPopup, "ChangePermissions1", "Change Permissions", &TFTPForm::ChmodClick);
    AddAction(FPopup, "FileInfo1", "File Info", &TFTPForm::FileInfoClick);
    FPopup->addSeparator();
    AddAction(FPopup, "ChangeDirectory1", "Change Directory", &TFTPForm::ChangeDirClick);
    AddAction(FPopup, "RenameDirectory1", "Rename Directory", &TFTPForm::RenameDirClick);
    AddAction(FPopup, "RemoveDirectory1", "Remove Directory", &TFTPForm::RemoveDirClick);
    // The popup opens at the click, mapped from viewport to screen coordinates.
    ui->FTPDirListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->FTPDirListBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { FPopup->popup(ui->FTPDirListBox->viewport()->mapToGlobal(at)); });
}

void TFTPForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The check runs on the first show only. singleShot(0) defers it until the window is up, so a
    // warning and the preferences dialog appear over a visible window.
    if (FShown) return;
    FShown = true;
    QTimer::singleShot(0, this, [this] { CheckDownloadFolder(); });
}

void TFTPForm::CheckDownloadFolder() {
    // An empty preference leaves the status at the current directory. An existing folder becomes
    // the local folder with a trailing delimiter. A missing folder warns and opens the
    // preferences.
    const std::string folder = ReadFtpPref("Download Folder");
    if (folder.empty()) return;
    if (DirectoryExists(folder)) {
        ShowStatus(IncludeTrailingPathDelimiter(folder));
        return;
    }
    ShowMessage("Warning!  Download Folder " + folder + " does not exist.");
    PreferencesClick();
}

void TFTPForm::ShowStatus(const std::string& text) {
    // FLocalDir is both the shown status and the folder that downloads go to and file dialogs
    // start in.
    FLocalDir = text;
    FPanels[2]->setText(PathToQ(text));
}

void TFTPForm::SetCaption(const std::string& text) { setWindowTitle(ToQString(text)); }

void TFTPForm::SetBinaryMode(bool binary) {
    QAction* a = Action("BinaryMode1");
    // The second call, made through toggled, finds the states equal and only sets the panel.
    if (a && a->isChecked() != binary) a->setChecked(binary);  // comes back here through toggled
    FPanels[3]->setText(binary ? "BINARY" : "ASCII");
}

// ---- the state of the window

bool TFTPForm::CheckReady() {
    // "Not connected" wins over "in progress". FBusy also covers the synchronous Pwd and Cwd calls
    // made while the client reports ready.
    if (!FFtpClient->Connected()) {
        ShowMessage("Not connected.");
        return false;
    }
    if (FFtpClient->State() != ftpReady || FBusy) {
        ShowMessage("Operation in progress.");
        return false;
    }
    return true;
}

// Returns false for a missing row or a line that is not in Unix listing form.
bool TFTPForm::EntryAt(int row, TUNIXFileInfo& info) const {
    QListWidgetItem* item = ui->FTPDirListBox->item(row);
    if (!item) return false;
    bool ok = false;
    ParseUnixListLine(FromQString(item->text()), info, ok);
    return ok;
}

// Selects only the first row whose parsed name matches, after clearing other selections; returns
// false when no row matches.
bool TFTPForm::SelectEntry(const std::string& name) {
    for (int i = 0; i < ui->FTPDirListBox->count(); ++i) {
        TUNIXFileInfo info;
        if (EntryAt(i, info) && info.FileName == name) {
            ui->FTPDirListBox->clearSelection();
            ui->FTPDirListBox->setCurrentRow(i);
            ui->FTPDirListBox->item(i)->setSelected(true);
            return true;
        }
    }
    return false;
}

// Needs exactly one selected row that parses; anything else shows "Invalid selection".
bool TFTPForm::SelectedEntry(TUNIXFileInfo& info) {
    const QList<QListWidgetItem*> sel = ui->FTPDirListBox->selectedItems();
    if (sel.size() != 1 || !EntryAt(ui->FTPDirListBox->row(sel.front()), info)) {
        ShowMessage("Invalid selection");
        return false;
    }
    return true;
}

bool TFTPForm::ReadyWithEntry(TUNIXFileInfo& info, bool directory) {
    if (!CheckReady() || !SelectedEntry(info)) return false;
    // A directory command needs type 'd'; a file command takes a plain file '-' or a link 'l'.
    if (directory ? info.FType != 'd' : info.FType != '-' && info.FType != 'l') {
        ShowMessage(directory ? "Not a directory" : "Invalid selection");
        return false;
    }
    return true;
}

void TFTPForm::StartRequest(TFtpRequest rq) {
    FBusy = true;
    FWaiting = rq;
    setCursor(Qt::WaitCursor);
}

// FWaiting is set before the call, so RequestDone can match this request's completion. An
// FtpException from the start call returns the window to idle and gives false; true means only
// that the request started, and its result comes later in RequestDone.
bool TFTPForm::Run(TFtpRequest rq, void (TCustomFtpCli::*call)()) {
    StartRequest(rq);
    try {
        (FFtpClient.get()->*call)();
        return true;
    } catch (const FtpException&) {
        Idle();
        return false;
    }
}

void TFTPForm::Idle() {
    // Undoes everything a request set: the busy flag, the awaited request, the cursor, the busy
    // bar timer and position, and the progress window, which is destroyed.
    FBusy = false;
    FWaiting = ftpNone;
    unsetCursor();
    Timer1->stop();
    FBusyBar->Reset();
    FProgress.reset();
}

void TFTPForm::DropDownloadTemp() {
    // Deletes the partial download if there is one; used on failure, abort and destruction.
    if (!FDownloadTemp.empty()) DeleteFile(FDownloadTemp);
    FDownloadTemp.clear();
}

// ---- completions and engine events

void TFTPForm::RequestDone(TFtpRequest rq, uint16_t error) {
    // Only the request the window started counts: a synchronous call's end arrives late.
    if (FWaiting == ftpNone || rq != FWaiting) return;
    // Cleared at once, so a second completion of the same kind is ignored until a new request
    // starts.
    FWaiting = ftpNone;
    TFtpClient& c = *FFtpClient;
    // On error, panel 1 shows the client's message, or "Request failed (n)" when that is empty. A
    // partial download is removed and both queues are dropped, so one failure stops a whole batch.
    if (error != 0) {
        FPanels[1]->setText(ToQString(c.ErrorMessage().empty() ? "Request failed (" + IntToStr(error) + ")" : c.ErrorMessage()));
        if (rq == ftpGetAsync) DropDownloadTemp();
        FDownloadQueue.clear();
        FUploadQueue.clear();
        Idle();
        // A failed connect or quit, or a lost connection, ends the session in the window.
        if (rq == ftpConnectAsync || rq == ftpQuitAsync || !c.Connected()) {
            // A session that failed to open, or broke, is closed: the window is free again.
            if (c.Connected()) {
                FExpectClose = true;
                // Aborting with FExpectClose set keeps OnSessionClosed from showing "Session
                // Closed".
                c.AbortAsync();
            }
            ui->FTPDirListBox->clear();
            SetCaption("No Connection");
            // When closing was waiting for the session to end, the window closes now.
            if (FCloseAfterQuit) close();
        }
        return;
    }
    switch (rq) {
        case ftpCwdAsync:
        // After a directory change the new directory is listed, using the cache when it has one.
        case ftpCDupAsync: Refresh(); break;
        case ftpConnectAsync:
            // A start directory from the connect dialog is entered first, and the completion of
            // that change lists it.
            if (!c.HostDirName.empty()) {
                Run(ftpCwdAsync, &TCustomFtpCli::CwdAsync);
            } else {
                Refresh();
            }
            break;
        case ftpDirAsync: {
            // The list already holds the lines that DisplayFile added. They are copied out for the
            // cache under the directory that Refresh stored in FListingDir.
            TStringList lines;
            for (int i = 0; i < ui->FTPDirListBox->count(); ++i) lines.Add(FromQString(ui->FTPDirListBox->item(i)->text()));
            Idle();
            if (!FListingDir.empty()) {
                try {
                    FCache.Add(FListingDir, lines);
                } catch (const Exception&) {
                    // without a cache every visit lists again
                }
            }
            break;
        }
        case ftpGetAsync: {
            Idle();
            // FDownloadTemp is cleared before the rename, so later DropDownloadTemp calls never
            // touch the name. On failure the temp file is deleted here and the rest of the queue
            // is dropped.
            const std::string target = FDownloadTarget, temp = FDownloadTemp;
            FDownloadTemp.clear();
            if (std::rename(temp.c_str(), target.c_str()) != 0) {
                DeleteFile(temp);
                FDownloadQueue.clear();
                MessageDlg("Cannot write " + target, mtError, mbOK);
                break;
            }
            // Only Open in Editor sets FOpenInEditor, and the document opens only when the main
            // services provide OpenDocument.
            if (FOpenInEditor && MainServices() && MainServices()->Provides(TMainService::OpenDocument))
                MainServices()->OpenDocument(target, false);
            // The next queued file starts only after this one is in place.
            if (!FDownloadQueue.empty()) StartNextDownload();
            break;
        }
        case ftpPutAsync:
            Idle();
            // After the last upload the listing is forced fresh so the new files show.
            if (FUploadQueue.empty()) ForceRefresh();
            else StartNextUpload();
            break;
        case ftpMkdAsync:
        case ftpRmdAsync:
        case ftpRenAsync:
        case ftpDeleAsync:
        case ftpQuoteAsync:
            Idle();
            // These requests change the remote folder, which makes the cached listing stale, so a
            // forced listing follows.
            ForceRefresh();
            break;
        case ftpQuitAsync:
            ui->FTPDirListBox->clear();
            Idle();
            SetCaption("No Connection");
            if (FCloseAfterQuit) close();
            break;
        default: Idle(); break;
    }
}

void TFTPForm::Display(std::string& msg) {
    QListWidget* log = ui->LogListBox;
    // FtpLogLine formats the message, and the log scrolls so the latest line shows.
    log->addItem(ToQString(FtpLogLine(msg)));
    log->scrollToBottom();
}

void TFTPForm::DisplayFile(std::string& msg) {
    // The engine hands over whole lines; a header ("total 12") or a line of another layout is
    // not an entry and goes to the log.
    TUNIXFileInfo info;
    bool ok = false;
    ParseUnixListLine(msg, info, ok);
    if (ok) {
        ui->FTPDirListBox->addItem(ToQString(msg));
    } else if (msg.rfind("total", 0) != 0) {
        ui->LogListBox->addItem(ToQString("< " + msg));
    }
}

void TFTPForm::Progress(int64_t count, bool& abort) {
    // Transfers update the progress window, and a count of 0 marks their start by showing the
    // request name. Other requests, such as a listing, show a running byte count.
    const TFtpRequest rq = FFtpClient->RequestType();
    if (rq == ftpGetAsync || rq == ftpPutAsync) {
        if (FProgress) FProgress->Update(count);
        if (count == 0) FPanels[1]->setText(ToQString(FtpRequestName(rq)));
    } else {
        FPanels[1]->setText(ToQString(IntToStr(count) + " bytes"));
    }
    // The abort is one-shot: the flag set by Abort Transfer goes to the client at the next
    // progress call and is then cleared.
    if (FAbortRequest) {
        FAbortRequest = false;
        abort = true;
    }
}

void TFTPForm::StateChange() {
    const TFtpState st = FFtpClient->State();
    // During a name lookup the panel shows the host being looked up; otherwise it shows the state
    // name.
    FPanels[1]->setText(ToQString(st == ftpDnsLookup ? "Looking for " + FFtpClient->HostName : std::string(FtpStateName(st))));
}

// A new window replaces any earlier one, which the unique_ptr destroys. Its Cancel button triggers
// Abort Transfer, so cancelling works through the same one-shot flag. The function returns true
// whatever happens.
bool TFTPForm::ShowProgressWindow(const char* caption, const std::string& local, const std::string& remote, int64_t size) {
    FProgress = std::make_unique<TProgressForm>(this);
    FProgress->setWindowTitle(QString::fromLatin1(caption));
    FProgress->SetLocalFile(local);
    FProgress->SetRemoteFile(remote);
    FProgress->SetStart(std::chrono::steady_clock::now());
    FProgress->SetTotal(size);
    connect(FProgress->findChild<QWidget*>("CancelBtn"), SIGNAL(clicked()), Action("AbortTransfer1"), SLOT(trigger()));
    FProgress->show();
    return true;
}

// ---- listing

void TFTPForm::Refresh() {
    // Asks the client for the current directory synchronously, then either fills the list from
    // that directory's cache file or starts a listing request. FBusy is set so CheckReady refuses
    // other commands meanwhile.
    TFtpClient& c = *FFtpClient;
    FBusy = true;
    setCursor(Qt::WaitCursor);
    ui->FTPDirListBox->clear();
    if (!c.Pwd()) {
        Idle();
        return;
    }
    const std::string dir = c.DirResult();
    if (!dir.empty()) SetCaption("ftp://" + c.HostName + dir);
    const std::string cached = FCache.Find(dir);
    // The cache is used unless a refresh is forced. A cache file that cannot be read is dropped
    // from the cache, and the directory is listed again.
    if (!cached.empty() && !FForceRefresh) {
        TStringList lines;
        try {
            lines.LoadFromFile(cached);
            for (int i = 0; i < lines.Count(); ++i) ui->FTPDirListBox->addItem(ToQString(lines[i]));
            Idle();
            return;
        } catch (const Exception&) {
            FCache.Remove(dir);  // list it again
        }
    }
    // The force flag is used up here, so it applies to one listing only.
    FForceRefresh = false;
    FAbortRequest = false;
    Timer1->start();
    // Listing lines come through DisplayFile in ASCII type; if TypeSet fails, the listing is
    // abandoned. Transfers set the type again from the Binary Mode action, so this setting does
    // not carry over to them.
    c.DisplayFileFlag = true;
    c.SetBinary(false);
    if (!c.TypeSet()) {
        Idle();
        return;
    }
    c.HostFileName.clear();
    c.LocalFileName.clear();
    // FListingDir keys the cache entry in RequestDone and builds the remote path shown in the
    // progress windows.
    FListingDir = dir;
    Run(ftpDirAsync, &TCustomFtpCli::DirAsync);
}

void TFTPForm::ForceRefresh() {
    FForceRefresh = true;
    Refresh();
}

void TFTPForm::Refresh1Click() {
    if (!CheckReady()) return;
    ForceRefresh();
}

// ---- session

void TFTPForm::Connect1Click() {
    TFtpClient& c = *FFtpClient;
    // Connecting is refused while connected or busy, so an open session has to be disconnected
    // first.
    if (c.State() != ftpReady || c.Connected() || FBusy) {
        ShowMessage("Operation in progress.");
        return;
    }
    TConnectDlg dlg(this);
    if (dlg.Execute() != mrOk) return;
    std::string host, port;
    // SplitFtpHost separates the host and port from the typed host text.
    SplitFtpHost(dlg.HostName, host, port);
    c.HostName = host;
    c.Port = port;
    c.UserName = dlg.UserName;
    c.PassWord = dlg.Password;
    c.HostDirName = dlg.Directory;
    c.Passive = Action("PassiveMode1")->isChecked();
    // A new session does not close the window when it quits.
    FCloseAfterQuit = false;
    Run(ftpConnectAsync, &TCustomFtpCli::ConnectAsync);
}

void TFTPForm::Disconnect1Click() {
    TFtpClient& c = *FFtpClient;
    if (c.State() != ftpReady || FBusy) {
        ShowMessage("Operation in progress.");
        return;
    }
    Run(ftpQuitAsync, &TCustomFtpCli::QuitAsync);
}

// Only sets the flag; the next Progress call hands it to the client.
void TFTPForm::AbortTransferClick() { FAbortRequest = true; }

void TFTPForm::AbortSessionClick() {
    // The engine ends a running request with 426; the window does not wait for it.
    FExpectClose = true;
    FFtpClient->AbortAsync();
    DropDownloadTemp();
    FDownloadQueue.clear();
    FUploadQueue.clear();
    Idle();
    ui->FTPDirListBox->clear();
    SetCaption("No Connection");
}

void TFTPForm::closeEvent(QCloseEvent* event) {
    // Without a connection the window just closes. When a close-after-quit is already pending and
    // nothing runs, the session is aborted and the close is accepted. Otherwise the user is asked
    // and the close waits for QUIT.
    TFtpClient& c = *FFtpClient;
    if (!c.Connected()) {
        event->accept();
        return;
    }
    if (FCloseAfterQuit && !FBusy) {  // the QUIT that should end the session did not
        FExpectClose = true;
        c.AbortAsync();
        event->accept();
        return;
    }
    // The event is ignored first. The close resumes through close(), called from RequestDone when
    // QUIT ends or right after an abort below.
    event->ignore();
    if (MessageDlg("You are still connected to " + c.HostName + ".  Close program?", mtConfirmation, mbYesNo) != mrYes)
        return;
    FCloseAfterQuit = true;
    // When a request is running, the session is aborted instead. The close() call re-enters
    // closeEvent, which now finds FCloseAfterQuit set and the window idle, and accepts.
    if (c.State() != ftpReady || FBusy) {
        AbortSessionClick();
        close();
        return;
    }
    // If QUIT cannot start, the window falls back to the same abort and close.
    if (!Run(ftpQuitAsync, &TCustomFtpCli::QuitAsync)) {
        AbortSessionClick();
        close();
    }
}

// ---- downloads

void TFTPForm::Get1Click(QObject* sender) {
    // The queue is rebuilt from the current selection and keeps only files and links. Because
    // push_front is used, the queue runs in the reverse of the selectedItems order.
    if (!CheckReady()) return;
    FDownloadQueue.clear();
    const QList<QListWidgetItem*> sel = ui->FTPDirListBox->selectedItems();
    for (QListWidgetItem* item : sel) {
        TUNIXFileInfo info;
        if (EntryAt(ui->FTPDirListBox->row(item), info) && (info.FType == '-' || info.FType == 'l'))
            FDownloadQueue.push_front(info);
    }
    if (FDownloadQueue.empty()) {
        ShowMessage("Invalid selection");
        return;
    }
    // A file name is asked only for a single selection made from the Download button; otherwise
    // each file goes to FLocalDir under its remote name.
    FAskName = sel.size() == 1 && sender == Action("DownloadButton");
    StartNextDownload();
}

void TFTPForm::OpenInEditorClick() {
    // Set before Get1Click and kept for the whole queue, so every downloaded file opens in the
    // editor.
    FOpenInEditor = true;
    Get1Click(Action("OpeninEditor1"));
}

void TFTPForm::StartNextDownload() {
    // The loop skips entries the user declines or whose names cannot be used, and starts the first
    // acceptable one; RequestDone starts each later one.
    while (!FDownloadQueue.empty()) {
        const TUNIXFileInfo info = FDownloadQueue.front();
        FDownloadQueue.pop_front();
        std::string local;
        if (FAskName) {
            // Only the first file of a queue gets the save dialog.
            FAskName = false;
            TFileDialogOptions o;
            o.Filter = kFileFilter;
            o.InitialDir = FLocalDir;
            o.FileName = CheckedLocalComponent(info.FileName);
            if (!SaveFileDialog(o)) {
                FDownloadQueue.clear();
                return;
            }
            local = o.FileName;
            // The chosen folder becomes the local folder for later downloads and dialogs.
            ShowStatus(ExtractFilePath(local));
            // The replace question is skipped when the dialog has already confirmed the overwrite.
            if (FileExists(local) && !o.OverwriteConfirmed &&
                MessageDlg("Replace " + local + "?", mtConfirmation, mbYesNo) != mrYes)
                continue;
        } else {
            const std::string name = CheckedLocalComponent(info.FileName);
            // An empty result means the remote name cannot serve as a local file name; that file
            // is skipped with an error and the loop goes on.
            if (name.empty()) {
                MessageDlg("The remote name \"" + info.FileName + "\" is not a plain file name; it is not downloaded.",
                           mtError, mbOK);
                continue;
            }
            local = IncludeTrailingPathDelimiter(FLocalDir) + name;
            if (FileExists(local) && MessageDlg("Replace " + local + "?", mtConfirmation, mbYesNo) != mrYes) continue;
        }
        StartDownload(info, local);
        return;
    }
}

void TFTPForm::StartDownload(const TUNIXFileInfo& info, const std::string& localName) {
    TFtpClient& c = *FFtpClient;
    // The file arrives beside its target and replaces it only when complete.
    QTemporaryFile temp(PathToQ(ExtractFilePath(localName) + ".velmora-download-XXXXXX"));
    temp.setAutoRemove(false);
    if (!temp.open()) {
        FDownloadQueue.clear();
        MessageDlg("Cannot write to the folder " + ExtractFilePath(localName), mtError, mbOK);
        return;
    }
    // The temp name is recorded before anything else can fail, so every failure path below can
    // remove the file through DropDownloadTemp.
    FDownloadTemp = PathFromQ(temp.fileName());
    temp.close();
    FDownloadTarget = localName;
    FAbortRequest = false;
    FBusy = true;
    setCursor(Qt::WaitCursor);
    c.HostFileName = info.FileName;
    c.DisplayFileFlag = false;
    c.SetBinary(Action("BinaryMode1")->isChecked());
    if (!c.TypeSet()) {
        DropDownloadTemp();
        FDownloadQueue.clear();
        Idle();
        return;
    }
    c.LocalFileName = FDownloadTemp;
    FTransferSize = info.Size;
    ShowProgressWindow("Downloading File", localName, "ftp://" + c.HostName + FListingDir + "/" + info.FileName, info.Size);
    Timer1->start();
    // Run has already returned the window to idle, so only the temp file and the queue are left to
    // drop.
    if (!Run(ftpGetAsync, &TCustomFtpCli::GetAsync)) {
        DropDownloadTemp();
        FDownloadQueue.clear();
    }
}

// ---- uploads

void TFTPForm::Put1Click() {
    // A multiple selection fills Files, and a single pick may arrive only in FileName, hence the
    // fallback. The mode comes from the Binary Mode action, not from extensions.
    if (!CheckReady()) return;
    TFileDialogOptions o;
    o.Filter = kFileFilter;
    o.AllowMultiSelect = true;
    o.InitialDir = FLocalDir;
    if (!OpenFileDialog(o)) return;
    std::vector<std::string> files = o.Files;
    if (files.empty()) files.push_back(o.FileName);
    UploadFiles(files, false);
}

void TFTPForm::UploadFiles(const std::vector<std::string>& files, bool modeByExtension) {
    if (!CheckReady()) return;
    // Replaces the queue contents; CheckReady has made sure no transfer is running.
    FUploadQueue.assign(files.begin(), files.end());
    FModeByExtension = modeByExtension;
    StartNextUpload();
}

void TFTPForm::QueueForUploadClick() {
    // Queuing needs no connection: the files are only listed here and uploaded later by Upload
    // Queued Files.
    TFileDialogOptions o;
    o.Filter = kFileFilter;
    o.AllowMultiSelect = true;
    o.InitialDir = FLocalDir;
    if (!OpenFileDialog(o)) return;
    std::vector<std::string> files = o.Files;
    if (files.empty()) files.push_back(o.FileName);
    for (const std::string& f : files) ui->QueueListBox->addItem(PathToQ(f));
}

void TFTPForm::UploadQueuedClick() {
    if (!CheckReady()) return;
    std::vector<std::string> files;
    // The row texts are the queue; StartNextUpload removes each file's row as its transfer starts.
    for (int i = 0; i < ui->QueueListBox->count(); ++i) files.push_back(PathFromQ(ui->QueueListBox->item(i)->text()));
    if (files.empty()) return;
    UploadFiles(files, false);
}

void TFTPForm::StartNextUpload() {
    if (FUploadQueue.empty()) return;
    TFtpClient& c = *FFtpClient;
    const std::string name = FUploadQueue.front();
    FUploadQueue.pop_front();
    // Only the first matching row is removed, so a file queued twice keeps one row.
    const QList<QListWidgetItem*> queued = ui->QueueListBox->findItems(PathToQ(name), Qt::MatchExactly);
    if (!queued.isEmpty()) delete queued.front();
    // In by-extension mode, set for drops, the Binary Mode action is set for each file, with ASCII
    // for text names. The new state stays for later transfers.
    if (FModeByExtension) SetBinaryMode(!IsTextTransferName(name));
    FAbortRequest = false;
    FBusy = true;
    setCursor(Qt::WaitCursor);
    // The remote name is the local name without its folder, placed in the current remote
    // directory.
    c.HostFileName = ExtractFileName(name);
    c.LocalFileName = name;
    c.DisplayFileFlag = false;
    c.SetBinary(Action("BinaryMode1")->isChecked());
    if (!c.TypeSet()) {
        FUploadQueue.clear();
        Idle();
        return;
    }
    // QFileInfo gives size 0 for a file that does not exist.
    const int64_t size = QFileInfo(PathToQ(name)).size();
    ShowProgressWindow("Uploading File", name, "ftp://" + c.HostName + FListingDir + "/" + c.HostFileName, size);
    Timer1->start();
    if (!Run(ftpPutAsync, &TCustomFtpCli::PutAsync)) FUploadQueue.clear();
}

// ---- folder and file commands

void TFTPForm::EntryDoubleClick(int row) {
    // A directory is entered asynchronously. A link is first tried as a directory with a
    // synchronous Cwd while FBusy is set. A link that is not a directory, and any other entry, is
    // downloaded into FLocalDir without a dialog.
    TUNIXFileInfo info;
    if (!EntryAt(row, info) || !CheckReady()) return;
    TFtpClient& c = *FFtpClient;
    if (info.FType == 'd') {
        c.HostDirName = info.FileName;
        Run(ftpCwdAsync, &TCustomFtpCli::CwdAsync);
        return;
    }
    if (info.FType == 'l') {
        FBusy = true;
        c.HostDirName = info.FileName;
        const bool isDir = c.Cwd();
        FBusy = false;
        if (isDir) {
            Refresh();
            return;
        }
    }
    FOpenInEditor = false;
    FDownloadQueue.clear();
    FDownloadQueue.push_back(info);
    FAskName = false;
    StartNextDownload();
}

void TFTPForm::ChangeDirClick() {
    if (!CheckReady()) return;
    // The last typed directory is offered again.
    std::string dir = FLastDir;
    if (!InputQuery("Change Directory", "Directory:", dir)) return;
    FLastDir = dir;
    FFtpClient->HostDirName = dir;
    Run(ftpCwdAsync, &TCustomFtpCli::CwdAsync);
}

void TFTPForm::ParentDirClick() {
    if (!CheckReady()) return;
    // The parent is reached as a change to "..", not through a separate parent-directory request.
    FFtpClient->HostDirName = "..";
    Run(ftpCwdAsync, &TCustomFtpCli::CwdAsync);
}

void TFTPForm::MakeDirClick() {
    if (!CheckReady()) return;
    std::string dir;
    if (!InputQuery("Create Directory", "Directory:", dir) || dir.empty()) return;
    // MkdAsync takes the new directory name from HostFileName.
    FFtpClient->HostFileName = dir;
    Run(ftpMkdAsync, &TCustomFtpCli::MkdAsync);
}

void TFTPForm::RemoveDirClick() { RemoveEntry(true); }
void TFTPForm::DeleteFileClick() { RemoveEntry(false); }

void TFTPForm::RemoveEntry(bool directory) {
    TUNIXFileInfo info;
    if (!ReadyWithEntry(info, directory)) return;
    const std::string question = (directory ? "Remove the directory " : "Delete the file ") + info.FileName + "?";
    if (MessageDlg(question, mtConfirmation, mbYesNo) != mrYes) return;
    FFtpClient->HostFileName = info.FileName;
    // Both RMD and DELE take the name from HostFileName.
    directory ? Run(ftpRmdAsync, &TCustomFtpCli::RmdAsync) : Run(ftpDeleAsync, &TCustomFtpCli::DeleAsync);
}

void TFTPForm::RenameFileClick() { RenameEntry(false); }
void TFTPForm::RenameDirClick() { RenameEntry(true); }

void TFTPForm::RenameEntry(bool directory) {
    TUNIXFileInfo info;
    if (!ReadyWithEntry(info, directory)) return;
    std::string name = info.FileName;
    if (!InputQuery(directory ? "Rename Directory" : "Rename File", "New name:", name) || name.empty() ||
        name == info.FileName)
        return;
    // The rename request takes the old name from HostFileName and the new one from LocalFileName;
    // an empty or unchanged name sends nothing.
    FFtpClient->HostFileName = info.FileName;
    FFtpClient->LocalFileName = name;
    Run(ftpRenAsync, &TCustomFtpCli::RenAsync);
}


void TFTPForm::ChmodClick() {
    if (!CheckReady()) return;
    TUNIXFileInfo info;
    if (!SelectedEntry(info)) return;
    TChmodDlg dlg(this);
    dlg.SetPermissions(info.Perm);
    dlg.setWindowTitle(dlg.windowTitle() + ": " + ToQString(info.FileName));
    if (ShowModal(dlg) != mrOk) return;
    // The command text travels in LocalFileName; for example, mode "644" and file "a.txt" give
    // "SITE CHMOD 644 a.txt". Its completion forces a fresh listing.
    FFtpClient->LocalFileName = "SITE CHMOD " + dlg.Mode() + " " + info.FileName;
    Run(ftpQuoteAsync, &TCustomFtpCli::QuoteAsync);
}

void TFTPForm::FileInfoClick() {
    // Needs no connection check, since it only reads the selected listing line.
    TUNIXFileInfo info;
    if (!SelectedEntry(info)) return;
    ShowMessage("FType: " + std::string(1, info.FType) + "\r\nPerm: " + info.Perm + "\r\nLinks: " + IntToStr(info.Links) +
                "\r\nUser: " + info.User + "\r\nGroup: " + info.Group + "\r\nSize: " + IntToStr(info.Size) +
                "\r\nDate: " + FormatListDate(info.Date) + "\r\nFileName: " + info.FileName +
                "\r\nLinkTarget: " + info.LinkTarget);
}

void TFTPForm::PreferencesClick() {
    // The dialog writes the preferences but leaves FLocalDir and the status panel as they are.
    TPrefsDialog dlg(this);
    dlg.Execute();
}
