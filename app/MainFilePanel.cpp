// The main window's file panel ("Document Manager"): a folder tree above a list of the files of
// the selected folder that match the list's mask. The list opens, links and deletes its files,
// gives them to drags (as file URLs and as the document windows' own format), and takes the
// FTP window's remote entries dropped on it or on a folder of the tree as downloads there.

#include "Main.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QStyle>
#include <QUrl>

#include "Childwin.h"
#include "NetServices.h"
#include "QtText.h"
#include "authoring/TagBuild.h"
#include "engine/SetupMgr.h"
#include "platform/Align.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "widgets/ExtListView.h"
#include "widgets/ItemProp220.h"
#include "widgets/KitSplit.h"
#include "widgets/ShellTree.h"

namespace {

constexpr const char* kHtmlMask = "*.htm;*.html";

// The popup's mask items and the masks they stand for.
struct TMaskItem {
    const char* Name;
    const char* Mask;
};
constexpr TMaskItem kMaskItems[] = {
    {"AllFiles1", "*.*"},          {"ImageFiles1", "*.gif;*.jpg;*.jpeg;*.png"},
    {"HTMLFiles1", kHtmlMask},     {"CSSFiles1", "*.css"},
    {"ASPFiles1", "*.asp"},
};

enum TFileColumn { fcName, fcSize, fcModified, fcType, fcAttributes, fcCount };

// The list of the panel: its items leave a drag as file URLs (for the FTP window and other
// programs) and as kFileListMimeType (for the document windows); what is dragged onto it is
// offered to the owner, which says whether it takes it.
class TFileListView : public TExtListView {
public:
    using TExtListView::TExtListView;
    std::function<QMimeData*(QTreeWidgetItem* item)> OnStartDrag;
    std::function<bool(QObject* source)> OnDragOver;
    std::function<void(QObject* source)> OnDragDrop;

protected:
    QStringList mimeTypes() const override { return {QStringLiteral("text/uri-list"), Q(kFileListMimeType)}; }
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
        return items.isEmpty() || !OnStartDrag ? nullptr : OnStartDrag(items.first());
    }
    // Files are copied out, never moved out of the list.
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
    void dragEnterEvent(QDragEnterEvent* e) override { Offer(*e); }
    void dragMoveEvent(QDragMoveEvent* e) override { Offer(*e); }
    void dropEvent(QDropEvent* e) override {
        if (!Wanted(*e)) {
            e->ignore();
            return;
        }
        Take(*e);
        if (OnDragDrop) OnDragDrop(e->source());
    }

private:
    bool Wanted(const QDropEvent& e) const { return OnDragOver && OnDragOver(e.source()); }
    // Always a copy: a move would have the source list take its entries away.
    static void Take(QDropEvent& e) {
        e.setDropAction(Qt::CopyAction);
        e.accept();
    }
    void Offer(QDropEvent& e) {
        if (Wanted(e)) Take(e);
        else e.ignore();
    }
};

// Runs Shown whenever the watched widget is shown again after being hidden.
class TShowWatcher : public QObject {
public:
    TShowWatcher(QWidget* watched, std::function<void()> shown) : QObject(watched), FShown(std::move(shown)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::ShowToParent && FShown) FShown();
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> FShown;
};

// The file name an item stands for (kept as the system's bytes beside the caption).
std::string ItemFileName(const QTreeWidgetItem* item) { return item->data(fcName, Qt::UserRole).toByteArray().toStdString(); }

// The type column: the MIME database's name of the file's type by its name, else the extension
// upper-cased + " File", else "File".
std::string FileTypeText(const QMimeDatabase& mimes, const QFileInfo& info) {
    const QMimeType type = mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    if (type.isValid() && !type.isDefault() && !type.comment().isEmpty()) return PathFromQ(type.comment());
    const std::string ext = ExtractFileExt(PathFromQ(info.fileName()));
    return ext.size() > 1 ? AnsiUpperCase(ext.substr(1)) + " File" : "File";
}

// "R" read-only (not writable), "H" hidden (a dot name), "S" system (no regular file: a device,
// pipe or socket); no archive flag exists here.
std::string FileAttributesText(const QFileInfo& info) {
    std::string a;
    if (!info.isWritable()) a += 'R';
    if (info.fileName().startsWith(QLatin1Char('.'))) a += 'H';
    if (!info.isFile() && !info.isSymLink()) a += 'S';
    return a;
}

}  // namespace

// --- building ------------------------------------------------------------------------------------

void TMainForm::CreateFilePanel() {
    // Top to bottom: the tree, the splitter that sizes it, the folder's name, the list.
    FShellTree1 = new TShellTree(FDocPanel);
    FShellTree1->setObjectName(QStringLiteral("ShellTree1"));
    FShellTree1->UpdAuto = false;
    FShellTree1->UpdAutoRec = false;
    FShellTree1->UpdAutoThread = false;
    FShellTree1->setRootIsDecorated(false);
    FShellTree1->resize(FShellTree1->width(), 270);
    SetAlign(FShellTree1, alTop);
    FFileSplitter = new TKitSplitter(FDocPanel);
    FFileSplitter->setObjectName(QStringLiteral("FileSplitter"));
    FFileSplitter->resize(FFileSplitter->width(), 4);
    FFileSplitter->SetControlFirst(FShellTree1);
    FFileSplitter->SetAlign(alTop);
    FPathPanel = new QLabel(FDocPanel);
    FPathPanel->setObjectName(QStringLiteral("PathPanel"));
    FPathPanel->setFrameShape(QFrame::Panel);
    FPathPanel->setFrameShadow(QFrame::Sunken);
    FPathPanel->resize(FPathPanel->width(), FPathPanel->sizeHint().height());
    SetAlign(FPathPanel, alTop);

    auto* list = new TFileListView(FDocPanel);
    FListView1 = list;
    list->setObjectName(QStringLiteral("ListView1"));
    list->setColumnCount(fcCount);
    list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Modified"),
                           QStringLiteral("Type"), QStringLiteral("Attributes")});
    const int widths[fcCount] = {170, 55, 120, 130, 75};
    for (int c = 0; c < fcCount; ++c) list->setColumnWidth(c, widths[c]);
    list->headerItem()->setTextAlignment(fcSize, Qt::AlignRight | Qt::AlignVCenter);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->SetAutoColumnSort(acsSortToggle);
    list->SetShowSortArrows(true);
    list->setDragEnabled(true);
    list->setDragDropMode(QAbstractItemView::DragDrop);
    list->setAcceptDrops(true);
    list->setDefaultDropAction(Qt::CopyAction);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->Loaded();
    SetAlign(list, alClient);
    FFileSplitter->SetControlSecond(list);

    FFileListPopup = Menu(QStringLiteral("FileListPopup"));
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& p) {
        UpdateMenuItems();
        FFileListPopup->popup(list->viewport()->mapToGlobal(p));
    });
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1DblClick(); });
    list->OnStartDrag = [this](QTreeWidgetItem* item) -> QMimeData* {
        const std::string folder = FShellTree1->Path();
        const std::string name = ItemFileName(item);
        if (folder.empty() || name.empty()) return nullptr;
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(PathToQ(IncludeTrailingPathDelimiter(folder) + name))});
        data->setData(Q(kFileListMimeType), QByteArray::fromStdString(folder + "\n" + name));
        return data;
    };
    list->OnDragOver = [this](QObject* source) { return ListView1DragOver(source); };
    list->OnDragDrop = [this](QObject* source) { ListView1DragDrop(source); };

    FShellTree1->OnDragOver = [this](QDropEvent& e, TShellNode* target, bool& accept) {
        accept = target && ListView1DragOver(e.source());
    };
    FShellTree1->OnDragDrop = [this](QDropEvent& e, TShellNode* target) { ShellTree1DragDrop(e.source(), target); };
    // A panel shown again shows the folder as it is now (a hidden panel is not kept filled).
    new TShowWatcher(FDocPanel, [this] { FillFileList(); });
}

void TMainForm::InitFilePanel() {
    // The mask first, then the tree on the current folder; the list is filled once, at the end.
    FileListMask = FSetup->DocManagerFileListMask();
    ShowFileListMask();
    FShellTree1->SetPath(GetCurrentDir());
    FShellTree1->OnChange = [this](TShellNode* node) {
        if (node) FillFileList();
    };
    FPathPanel->setText(PathToQ(" " + FShellTree1->Path()));
    FillFileList();
}

void TMainForm::ShowFileListMask() {
    for (const TMaskItem& m : kMaskItems) Item(Q(m.Name))->setChecked(FileListMask == m.Mask);
    Item(QStringLiteral("SetAsDefault1"))->setChecked(FileListMask == FSetup->DocManagerFileListMask());
    FListView1->headerItem()->setText(fcName, ToQString("Name (" + FileListMask + ")"));
}

// --- the list ------------------------------------------------------------------------------------

bool TMainForm::MatchesFileMask(const std::string& mask, const std::string& fileName) {
    if (mask.find("*.*") != std::string::npos) return true;
    const std::string ext = AnsiUpperCase(ExtractFileExt(fileName));
    size_t start = 0;
    while (start <= mask.size()) {
        const size_t end = std::min(mask.find(';', start), mask.size());
        const std::string part = Trim(std::string_view(mask).substr(start, end - start));
        const std::string partExt = AnsiUpperCase(ExtractFileExt(part));
        if (!part.empty() && (partExt == ".*" || partExt == ext)) return true;
        start = end + 1;
    }
    return false;
}

void TMainForm::FillFileList() {
    if (FDocPanel->isHidden()) return;
    if (FillingFileList) {
        FFileListRefill = true;
        return;
    }
    FillingFileList = true;
    const std::string folder = FShellTree1->Path();
    FPathPanel->setText(PathToQ(" " + folder));
    TWaitCursor wait;

    FListView1->BeginItemUpdate();
    FListView1->clear();
    if (FileListMask.empty()) {
        FileListMask = kHtmlMask;
        ShowFileListMask();
    }
    const QIcon placeholder = style()->standardIcon(QStyle::SP_FileIcon);
    const QDir dir(PathToQ(folder));
    if (!folder.empty()) {
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            const QByteArray name = QFile::encodeName(info.fileName());
            if (!MatchesFileMask(FileListMask, name.toStdString())) continue;
            auto* item = new QTreeWidgetItem;
            item->setText(fcName, info.fileName());
            item->setData(fcName, Qt::UserRole, name);
            item->setIcon(fcName, placeholder);
            item->setTextAlignment(fcSize, Qt::AlignRight | Qt::AlignVCenter);
            FListView1->addTopLevelItem(item);
        }
    }
    FListView1->EndItemUpdate();

    // The details of each file; one that cannot be read keeps its name and the placeholder.
    // The times are shown in a sortable form of their own: nothing program-wide changes.
    const QFileIconProvider icons;
    const QMimeDatabase mimes;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    for (int i = 0; i < FListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = FListView1->topLevelItem(i);
        const QFileInfo info(dir, PathToQ(ItemFileName(item)));
        if (!info.exists() && !info.isSymLink()) continue;
        const QIcon icon = icons.icon(info);
        if (!icon.isNull()) item->setIcon(fcName, icon);
        item->setText(fcSize, QString::number(info.size() / 1024 + 1) + QStringLiteral("KB"));
        item->setText(fcModified, info.lastModified().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        item->setText(fcType, PathToQ(FileTypeText(mimes, info)));
        item->setText(fcAttributes, QString::fromStdString(FileAttributesText(info)));
        // A large folder keeps the window painting; clicks wait until the list is complete.
        if (sinceEvents.elapsed() > 100) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceEvents.restart();
        }
    }
    FListView1->Resort();
    FillingFileList = false;
    if (FFileListRefill) {
        FFileListRefill = false;
        FillFileList();
    }
}

std::string TMainForm::SelectedListFile() const {
    const QList<QTreeWidgetItem*> selected = FListView1->selectedItems();
    QTreeWidgetItem* item = selected.isEmpty() ? FListView1->currentItem() : selected.first();
    const std::string folder = FShellTree1->Path();
    if (!item || folder.empty()) return std::string();
    return IncludeTrailingPathDelimiter(folder) + ItemFileName(item);
}

// --- the popup's commands ------------------------------------------------------------------------

void TMainForm::ListView1DblClick() {
    const std::string file = SelectedListFile();
    if (!file.empty() && FileExists(file)) OpenDocument(file, false);
}

void TMainForm::FileListInsertLink1Click() {
    const std::string file = SelectedListFile();
    if (file.empty() || !FileExists(file)) return;
    const std::string name = ExtractFileName(file);
    const std::string ext = AnsiUpperCase(ExtractFileExt(name));
    if (ext == ".GIF" || ext == ".JPG" || ext == ".JPEG")
        InsertImageFile(name);
    else  // the name as it is: names that differ only in letter case are different files here
        InsertTagPair("<A HREF=\"" + EncodeAttrValue(name) + "\">", "</A>");
}

void TMainForm::FileListMaskClick(const char* itemName) {
    // A mask chosen while the list fills keeps the one in use (its check mark included).
    if (!FillingFileList)
        for (const TMaskItem& m : kMaskItems)
            if (std::string_view(m.Name) == itemName) FileListMask = m.Mask;
    ShowFileListMask();
    if (!FillingFileList) FillFileList();
}

void TMainForm::AllFiles1Click() { FileListMaskClick("AllFiles1"); }
void TMainForm::HTMLFiles1Click() { FileListMaskClick("HTMLFiles1"); }
void TMainForm::ImageFiles1Click() { FileListMaskClick("ImageFiles1"); }
void TMainForm::CSSFiles1Click() { FileListMaskClick("CSSFiles1"); }
void TMainForm::ASPFiles1Click() { FileListMaskClick("ASPFiles1"); }

void TMainForm::SetAsDefault1Click() {
    FSetup->SetDocManagerFileListMask(FileListMask);
    Item(QStringLiteral("SetAsDefault1"))->setChecked(true);
}

void TMainForm::FileDialogFolderChanged(const std::string& folder) {
    if (FSetup && FSetup->SyncShellTreePath() && FShellTree1 && DirectoryExists(folder)) FShellTree1->SetPath(folder);
}

void TMainForm::FileListRefresh1Click() {
    FShellTree1->RefreshNodes();
    FillFileList();
}

void TMainForm::FileListDelete1Click() {
    const std::string file = SelectedListFile();
    if (file.empty() || !FileExists(file)) return;
    // Into the trash, where the user can get the file back; where there is none, only after a yes.
    if (!MoveToTrash(PathToQ(file))) {
        if (MessageDlg("Delete " + file + "?  It cannot be moved to the trash and is deleted for good.",
                       mtConfirmation, mbYesNo) != mrYes)
            return;
        if (!DeleteFile(file) && FileExists(file)) {
            MessageDlg("Cannot delete " + file, mtError, mbOK);
            return;
        }
    }
    FillFileList();
}

// --- drags from the FTP window -------------------------------------------------------------------

bool TMainForm::ListView1DragOver(QObject* source) const {
    const TNetServices& net = NetServices();
    return net.IsRemoteListDrag && net.DownloadDragged && net.IsRemoteListDrag(source);
}

void TMainForm::DownloadDropped(QObject* source, const std::string& folder) {
    if (folder.empty() || !ListView1DragOver(source)) return;
    // The list does not repaint while the FTP window starts the download (whatever it reports).
    struct TItemUpdate {
        TExtListView* List;
        explicit TItemUpdate(TExtListView* list) : List(list) { List->BeginItemUpdate(); }
        ~TItemUpdate() { List->EndItemUpdate(); }
    } update(FListView1);
    NetServices().DownloadDragged(source, folder);
}

void TMainForm::ListView1DragDrop(QObject* source) { DownloadDropped(source, FShellTree1->Path()); }

void TMainForm::ShellTree1DragDrop(QObject* source, TShellNode* target) {
    if (!target || target->GetPath().empty()) return;
    const std::string folder = target->GetPath();
    DownloadDropped(source, folder);
    FShellTree1->SetPath(folder);
}
