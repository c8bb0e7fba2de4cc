/*
 * Builds the list of files shown before an upload and the log window that carries the upload out.
 * TProjectUploadDlg copies the items, shows one tickable row per item in the same order, and Items
 * reads the ticks back by row index. TProjectFTP owns a TFtpClient whose display callback appends
 * each client message to the log list. Start queues Run on the event loop, and Run drives the
 * client with synchronous calls. Run and closeEvent share FRunning and FAbortRequested: a close
 * during a run only hides the window and sets the flag, and Run frees the window once it returns.
 */
#include "ProjectFTP.h"

#include <QCloseEvent>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <set>

#include "DlgUtil.h"
#include "net/FtpCli.h"
#include "net/FtpSites.h"
#include "platform/Dialogs.h"
#include "platform/Win1252.h"
#include "ui_ProjectFTP.h"
#include "ui_ProjectUploadDlg.h"

// --- the list of files

TProjectUploadDlg::TProjectUploadDlg(QWidget* owner, const std::string& host, const std::vector<TUploadItem>& items)
    : QDialog(owner), ui(std::make_unique<Ui::ProjectUploadDlg>()), FItems(items) {
    ui->setupUi(this);
    ui->PromptLabel->setText(ToQString("These files will be sent to " + host +
                                       ". Files outside the project's folder are sent by their bare names, and "
                                       "only when ticked."));
    // Rows are added in FItems order, so row i always stands for FItems[i]; Items depends on this.
    for (const TUploadItem& item : FItems) {
        QString text = PathToQ(item.LocalPath);
        text += QStringLiteral("  \u2192  ") + PathToQ(item.RemoteName);
        if (!item.Inside) text += QStringLiteral("   (outside the project's folder)");
        auto* row = new QListWidgetItem(text, ui->FileList);
        // Each row can be ticked, and it starts ticked exactly when the item's Send is set.
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(item.Send ? Qt::Checked : Qt::Unchecked);
    }
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
}

TProjectUploadDlg::~TProjectUploadDlg() = default;

// Gives a copy of FItems with each Send replaced by its row's check state. The other fields come
// back as they went in.
std::vector<TUploadItem> TProjectUploadDlg::Items() const {
    std::vector<TUploadItem> items = FItems;
    for (size_t i = 0; i < items.size(); ++i)
        items[i].Send = ui->FileList->item(static_cast<int>(i))->checkState() == Qt::Checked;
    return items;
}

// The caller's items change only when the dialog is accepted; on cancel they stay as passed.
bool ConfirmProjectUpload(QWidget* owner, const std::string& host, std::vector<TUploadItem>& items) {
    TProjectUploadDlg dlg(owner, host, items);
    if (!RunCentered(dlg)) return false;
    items = dlg.Items();
    return true;
}

// --- the log window and the run

TProjectFTP::TProjectFTP(QWidget* owner)
    : QWidget(owner), ui(std::make_unique<Ui::ProjectFTP>()), FFtpClient(std::make_unique<TFtpClient>()) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // The callback captures this; the destructor clears it again before the client member is
    // destroyed.
    FFtpClient->OnDisplay = [this](TCustomFtpCli*, std::string& msg) { Display(msg); };
    connect(ui->Button1, &QPushButton::clicked, this, &QWidget::close);
}

TProjectFTP::~TProjectFTP() { FFtpClient->OnDisplay = nullptr; }

std::vector<std::string> TProjectFTP::LogLines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < ui->LogListBox->count(); ++i) lines.push_back(FromQString(ui->LogListBox->item(i)->text()));
    return lines;
}

void TProjectFTP::Display(const std::string& msg) {
    // Each message becomes one log row through FtpLogLine, and the list scrolls so the newest row
    // stays visible.
    ui->LogListBox->addItem(ToQString(FtpLogLine(msg)));
    ui->LogListBox->scrollToBottom();
}

void TProjectFTP::closeEvent(QCloseEvent* event) {
    if (FRunning) {
        // The waiting call is still on the stack: stop it, and leave the freeing to the run.
        FAbortRequested = true;
        // The message is logged before the abort, so the kept log shows why the run ended.
        Display("! Transfer stopped: the window was closed");
        FFtpClient->AbortAsync();
        // The window is hidden but not closed: Run is still on the stack, and it calls deleteLater
        // once it sees FAbortRequested.
        hide();
        event->ignore();
        return;
    }
    // Outside a run, an open connection is aborted before the window closes; WA_DeleteOnClose then
    // frees the window.
    if (FFtpClient->Connected()) FFtpClient->AbortAsync();
    event->accept();
}

void TProjectFTP::Start(const TProjectOptions& options, const std::vector<TUploadItem>& items) {
    // A zero-delay single shot lets Start return before the transfer begins, so the caller can
    // show the window first. Options and items are captured by value, so the caller's copies need
    // not outlive the call.
    QTimer::singleShot(0, this, [this, options, items] { Run(options, items); });
}

TProjectUploadResult TProjectFTP::Run(const TProjectOptions& options, const std::vector<TUploadItem>& items) {
    TProjectUploadResult result;
    // A Run started while another is running returns an empty result at once (Connected and
    // Stopped both false).
    if (FRunning) return result;
    FRunning = true;
    FAbortRequested = false;
    bool complete = false;
    {
        // The wait cursor lasts until the end of this block, which covers the whole transfer.
        TWaitCursor wait;
        TFtpClient& c = *FFtpClient;
        // The host text may carry a port; SplitFtpHost fills both of the client's fields from it.
        SplitFtpHost(options.Host, c.HostName, c.Port);
        c.UserName = options.Username;
        c.PassWord = options.Password;
        c.HostDirName = options.Directory;
        c.Passive = true;
        // Each box below is asked only while the user still watches the run.
        auto report = [this](const std::string& text) {
            if (!FAbortRequested) MessageDlg(text, mtError, mbOK);
        };
        if (!c.Connect()) {
            report("Connect Failed");
            // A failed connect still counts as complete, so Stopped stays false and the title
            // changes, unless the window was closed meanwhile.
            complete = !FAbortRequested;
        } else {
            result.Connected = true;
            bool goOn = true;
            // The folder change is tried only when a directory is set. If it fails, the user
            // decides whether to upload into the current folder.
            if (!c.HostDirName.empty() && !c.Cwd()) {
                goOn = !FAbortRequested &&
                       MessageDlg(c.LastResponse() + " Continue?", mtConfirmation, mbYesNo) == mrYes;
                // Answering "No" quits the session but leaves complete false, so the result
                // reports Stopped. After an abort, neither the question nor the quit is sent.
                if (!goOn && !FAbortRequested) c.Quit();
            }
            if (goOn) {
                std::set<std::string> folders;  // remote folders made (or found) in this run
                for (const TUploadItem& item : items) {
                    if (FAbortRequested) break;
                    if (!item.Send) continue;
                    for (const std::string& folder : RemoteFolders(item.RemoteName)) {
                        // A folder named by several items is created only once per run; later
                        // items skip the Mkd for it.
                        if (!folders.insert(folder).second) continue;
                        c.HostFileName = folder;
                        c.Mkd();  // fails harmlessly when the folder is there already
                    }
                    c.LocalFileName = item.LocalPath;
                    c.HostFileName = item.RemoteName;
                    c.SetBinary(true);
                    // Binary type is set again for every file. An abort that arrives during Put
                    // marks the file as failed even if Put returned true.
                    const bool sent = c.TypeSet() && c.Put() && !FAbortRequested;
                    if (!sent) {
                        result.Failed.push_back(item.RemoteName);
                        report("Put failed");
                        // A failed file does not end the run; the loop goes on with the next
                        // ticked item unless the window was closed.
                        continue;
                    }
                    result.Sent.push_back(item.RemoteName);
                    if (!options.SiteCommand.empty()) {
                        // Quote takes its command line from LocalFileName. It follows each sent
                        // file, and its own result is not checked.
                        c.LocalFileName = "SITE " + options.SiteCommand + " " + item.RemoteName;
                        c.Quote();
                    }
                }
                // The session is quit only when the window is still open; complete then depends on
                // that same flag.
                if (!FAbortRequested && !c.Quit()) report("Quit failed");
                complete = !FAbortRequested;
            }
        }
    }
    // Stopped covers the "No" after a failed folder change and a close during the run; a failed
    // connect, failed puts or a failed quit leave it false.
    result.Stopped = !complete;
    FRunning = false;
    if (complete) setWindowTitle(QStringLiteral("Transfer Complete"));
    if (FAbortRequested) deleteLater();  // closed during the run: freed once the run is off the stack
    return result;
}
