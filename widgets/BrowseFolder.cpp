/*
 * Runs the folder chooser for TBrowseFolder, either by answering from an active dialog script or
 * by showing a non-native TFolderDialog built on the stack inside Execute. Execute limits the
 * dialog to the folder from RootPath, adds the optional status label and extra button to the
 * dialog's grid layout, and sends currentChanged and directoryEntered to SelectionChanged.
 * FDialog, FButton and FStatus point into that stack dialog only while exec runs. SelectionChanged
 * depends on them. IsFolder and Under decide whether a path may be accepted, and ShortenPath sets
 * the status text.
 */
#include "BrowseFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

#include "platform/Dialogs.h"
#include "platform/Win1252.h"

namespace BrowseFolder {

// A leading '/' gives an empty first part, so the result keeps that slash. With maxLen 20,
// "/home/user/projects/app/src/main.cpp" first becomes "/.../user/projects/app/src/main.cpp" (35).
// Then "user", "projects" and "app" are removed in turn, giving "/.../src/main.cpp" (17).
std::string ShortenPath(const std::string& path, size_t maxLen) {
    if (path.size() <= maxLen) return path;
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1)
        parts.push_back(path.substr(start, slash - start));
    parts.push_back(path.substr(start));
    // With fewer than 3 parts there is no middle part to replace, so a long path such as
    // "a/verylongname" comes back whole.
    if (parts.size() < 3) return path;
    auto join = [&parts] {
        std::string s = parts[0];
        for (size_t i = 1; i < parts.size(); ++i) s += "/" + parts[i];
        return s;
    };
    parts[1] = "...";
    std::string out = join();
    // The first part, "..." and the last part always remain, so the result can still be longer
    // than maxLen.
    while (out.size() > maxLen && parts.size() >= 4) {
        parts.erase(parts.begin() + 2);
        out = join();
    }
    return out;
}

std::string RootPath(TSHFolders root) {
    const std::string home = PathFromQ(QDir::homePath());
    switch (root) {
        case foDesktopExpanded:
            return std::string();
        case foDesktop:
        case foDesktopDirectory: {
            const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
            // If the desktop location is not an existing folder, the home folder is used as the
            // root.
            return QFileInfo(desktop).isDir() ? PathFromQ(desktop) : home;
        }
        default:
            return home;
    }
}

}  // namespace BrowseFolder

namespace {

bool IsFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool Under(const QString& path, const QString& root) {
    // An empty root means there is no root, so every path counts as inside it.
    if (root.isEmpty()) return true;
    const QString p = QDir::cleanPath(path), r = QDir::cleanPath(root);
    // The slash appended to the root stops "/home/ab" from matching a root of "/home/a". A root of
    // "/" is already cleaned to end in '/'.
    return p == r || p.startsWith(r.endsWith('/') ? r : r + '/');
}

// The non-native folder dialog: it accepts only an existing folder and places itself over the
// window that was active when it was made.
class TFolderDialog : public QFileDialog {
public:
    // FOver is captured at construction, before the dialog is shown, so it is the window that was
    // active when Execute began. QPointer turns it null if that window is destroyed.
    TFolderDialog(QWidget* parent, const QString& caption) : QFileDialog(parent, caption), FOver(QApplication::activeWindow()) {}
    // Finds the accept button among the widgets of the non-native dialog. Gives null when there is
    // no button box or no button with the accept role.
    QAbstractButton* AcceptButton() const {
        auto* box = findChild<QDialogButtonBox*>();
        if (!box) return nullptr;
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) return b;
        return nullptr;
    }
    void accept() override {
        const QStringList chosen = selectedFiles();
        // A refused choice returns without closing, so the dialog stays open for another choice.
        if (chosen.isEmpty() || !IsFolder(chosen.front()) || !Under(chosen.front(), Root)) return;
        QFileDialog::accept();
    }
    QString Root;

protected:
    void showEvent(QShowEvent* e) override {
        QFileDialog::showEvent(e);
        // FOver == this guards against centring the dialog over itself.
        if (!FOver || FOver == this) return;
        const QRect over = FOver->frameGeometry();
        // For a window at left 100 and top 50 that is 800 by 600, a 400-wide dialog moves to (300,
        // 200).
        move(over.left() + (over.width() - frameGeometry().width()) / 2, over.top() + over.height() / 4);
    }

private:
    QPointer<QWidget> FOver;
};

}  // namespace

TBrowseFolder::TBrowseFolder(QObject* owner) : QObject(owner) {}
TBrowseFolder::~TBrowseFolder() = default;

void TBrowseFolder::SetCustomButtonEnabled(bool v) {
    FCustomButtonEnabled = v;
    if (FButton) FButton->setEnabled(v);
}

void TBrowseFolder::SetCustomButtonCaption(const std::string& v) {
    FCustomButtonCaption = v;
    if (FButton) FButton->setText(ToQString(v));
}

// Widths of 0 or less become 75.
void TBrowseFolder::SetCustomButtonWidth(int v) { FCustomButtonWidth = v <= 0 ? 75 : v; }

// Empty while no dialog is shown, because FStatus is null then.
std::string TBrowseFolder::StatusText() const { return FStatus ? PathFromQ(FStatus->text()) : std::string(); }

void TBrowseFolder::SelectionChanged(const QString& path) {
    FSelection = PathFromQ(path);
    if (FStatus && ShowPathInStatusArea) FStatus->setText(PathToQ(BrowseFolder::ShortenPath(FSelection)));
    // Relies on FDialog being the TFolderDialog that Execute set, so this may only run while
    // Execute is showing the dialog.
    auto* dlg = static_cast<TFolderDialog*>(FDialog);
    const bool ok = IsFolder(path) && Under(path, dlg->Root);
    if (QAbstractButton* accept = dlg->AcceptButton()) accept->setEnabled(ok);
    if (FButton && SyncCustomButton) FButton->setEnabled(ok);
    if (OnSelectionChanged) OnSelectionChanged(this, FDialog, FSelection);
}

// The script branch sets Directory and FSelection from the answer text without checking that it is
// a folder or inside the root.
bool TBrowseFolder::Execute() {
    if (TDialogScript* script = TDialogScript::Active()) {
        TDialogAnswer a = script->Take(TDialogRecord{"Folder", Directory, Title, 0, 0, false});
        if (!a.Accept) return false;
        Directory = a.Text;
        FSelection = a.Text;
        return true;
    }
    QWidget* owner = OwnerWindow;
    if (!owner) owner = qobject_cast<QWidget*>(parent());
    if (!owner) owner = QApplication::activeWindow();
    TFolderDialog dlg(owner, ToQString(Title));
    FDialog = &dlg;
    // Only the non-native dialog has the button box and the grid layout that AcceptButton and the
    // added widgets need.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::Directory);
    if (Flags & bfFileSysDirsOnly) dlg.setOption(QFileDialog::ShowDirsOnly);
    dlg.Root = PathToQ(BrowseFolder::RootPath(RootFolder));
    if (!dlg.Root.isEmpty()) {
        dlg.setSidebarUrls({QUrl::fromLocalFile(dlg.Root)});
        // The user cannot leave the root.
        connect(&dlg, &QFileDialog::directoryEntered, &dlg, [&dlg](const QString& dir) {
            // directoryEntered fires after the move, so a folder outside the root is replaced by
            // the root.
            if (!Under(dir, dlg.Root)) dlg.setDirectory(dlg.Root);
        });
    }
    QString start = PathToQ(Directory);
    // An unusable start folder falls back to the root, or to none when there is no root.
    if (start.isEmpty() || !IsFolder(start) || !Under(start, dlg.Root)) start = dlg.Root.isEmpty() ? QString() : dlg.Root;
    if (!start.isEmpty()) {
        // The start folder is selected inside its parent, as a chosen item.
        const QFileInfo fi(start);
        // When the start folder is the root itself, its parent lies outside, so the dialog opens
        // at the start folder instead.
        dlg.setDirectory(Under(fi.absolutePath(), dlg.Root) ? fi.absolutePath() : start);
        dlg.selectFile(start);
    }

    // If the layout is not a grid, the label and button are still created but are not placed.
    auto* grid = qobject_cast<QGridLayout*>(dlg.layout());
    if (Flags & bfStatusText) {
        FStatus = new QLabel(&dlg);
        FStatus->setObjectName(QStringLiteral("StatusText"));
        if (grid) grid->addWidget(FStatus, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (CustomButtonVisible) {
        if (CustomButtonType == btCheckBox) {
            auto* box = new QCheckBox(ToQString(FCustomButtonCaption), &dlg);
            box->setChecked(CustomButtonChecked);
            FButton = box;
        } else {
            auto* push = new QPushButton(ToQString(FCustomButtonCaption), &dlg);
            push->setAutoDefault(false);
            FButton = push;
        }
        FButton->setObjectName(QStringLiteral("CustomButton"));
        FButton->setMinimumWidth(FCustomButtonWidth);
        FButton->setEnabled(FCustomButtonEnabled);
        if (grid) grid->addWidget(FButton, grid->rowCount(), 0, 1, 1, Qt::AlignLeft);
        connect(FButton, &QAbstractButton::clicked, this, [this] {
            if (OnCustomButtonClick) OnCustomButtonClick(this, FDialog);
        });
    }
    // directoryEntered counts as a selection change only when the entered folder is also the first
    // selected file.
    connect(&dlg, &QFileDialog::currentChanged, this, [this](const QString& p) { SelectionChanged(p); });
    connect(&dlg, &QFileDialog::directoryEntered, this, [this, &dlg](const QString& p) {
        if (dlg.selectedFiles().value(0) == p) SelectionChanged(p);
    });
    // Called once before exec so the OK state, the status line and OnSelectionChanged reflect the
    // start folder from the start.
    SelectionChanged(start.isEmpty() ? dlg.directory().absolutePath() : start);
    if (OnInitialized) OnInitialized(this, FDialog);

    const bool ok = dlg.exec() == QDialog::Accepted;
    if (ok) {
        const QStringList chosen = dlg.selectedFiles();
        // If nothing is selected, the last selection is kept as Directory.
        Directory = chosen.isEmpty() ? FSelection : PathFromQ(QDir::cleanPath(chosen.front()));
        FSelection = Directory;
        if (auto* box = qobject_cast<QCheckBox*>(FButton)) CustomButtonChecked = box->isChecked();
    }
    // These widgets are destroyed with dlg when Execute returns, so the pointers are cleared to
    // keep them from dangling.
    FDialog = nullptr;
    FButton = nullptr;
    FStatus = nullptr;
    return ok;
}
