/*
 * Runs the preferences dialog. The constructor builds the quick-key grid, connects every button to
 * its handler, and loads all values from the setup manager and its ini file through FormCreate.
 * Word wrap and bold tags reach the open documents as soon as their boxes are clicked. Everything
 * else is written only when the dialog is accepted, in OKBtnClick, which ends by asking the main
 * window to re-read its settings. done runs FormCloseQuery first, so a working folder that does
 * not exist keeps the dialog open whichever button closed it, and a cancel undoes the live
 * changes. The four colours are held in FColors while the dialog is open and drawn as a sample in
 * PaintBox1 through the event filter.
 */
#include "Setup.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>

#include "engine/EntTab.h"
#include "engine/MainServices.h"
#include "engine/Setup.h"
#include "engine/SetupMgr.h"
#include "platform/Classes.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_TabbedNotebookDlg.h"
#include "widgets/BrowseFolder.h"
#include "widgets/KitCtrls.h"

// --- the validator of this system ---------------------------------------------------------------

std::vector<std::string> SystemSgmlDataDirs() {
    // The HTML DTDs of the W3C library first, then the general SGML data.
    return {"/usr/share/xml/w3c-sgml-lib/schema/dtd", "/usr/share/sgml/html/dtd", "/usr/share/sgml/html",
            "/usr/share/sgml"};
}

// The program is looked up on the search path whatever folders are passed. The folders are tried
// in order, and the first one holding "sgml.soc" or "catalog" wins, with "sgml.soc" tried first
// within each folder. Folder order comes before name order: if "/a" holds only "catalog" and "/b"
// holds "sgml.soc", the result is CatalogDir "/a" and Catalog "/a/catalog". Empty or missing
// folders are skipped. When nothing matches, CatalogDir and Catalog stay empty.
TValidatorPaths FindSgmlValidator(const std::vector<std::string>& DataDirs) {
    TValidatorPaths v;
    v.Program = PathFromQ(QStandardPaths::findExecutable(QStringLiteral("onsgmls")));
    for (const std::string& dir : DataDirs) {
        if (dir.empty() || !DirectoryExists(dir)) continue;
        const std::string folder = IncludeTrailingPathDelimiter(dir);
        for (const char* name : {"sgml.soc", "catalog"}) {
            if (FileExists(folder + name)) {
                v.CatalogDir = ExcludeTrailingPathDelimiter(folder);
                v.Catalog = folder + name;
                return v;
            }
        }
    }
    return v;
}

// These defaults fill the extension list only when the ini section holds no entries at all. The
// flag is each extension's checked state in that list.
const TExtensionDefault kDefaultExtensions[5] = {
    {".htm", true}, {".html", true}, {".css", false}, {".asp", true}, {".txt", false}};

namespace {

// The section that holds one entry per extension, each with its checked state. OKBtnClick erases
// it and rewrites it in full.
constexpr const char* kExtensionsSection = "Syntax Highlighting\\Extensions";
// Programs on this system carry no extension, so the program dialogs list every file.
constexpr const char* kProgramFilter = "All files (*)|*";
// Each filter is a chain of description|pattern pairs. The "All files" pair keeps every file
// reachable.
constexpr const char* kDictionaryFilter = "Custom Dictionaries (*.vtc)|*.vtc|All files (*)|*";
constexpr const char* kCatalogFilter = "Catalog files (*.soc)|*.soc|All files (*)|*";

// Plain texts go through the program's text conversion. Paths use the path conversion below, so
// the two must not be mixed for one edit.
std::string Text(const QLineEdit* e) { return FromQString(e->text()); }
void SetText(QLineEdit* e, const std::string& s) { e->setText(ToQString(s)); }
// Paths in edits are the system's bytes.
std::string PathText(const QLineEdit* e) { return PathFromQ(e->text()); }
void SetPathText(QLineEdit* e, const std::string& s) { e->setText(PathToQ(s)); }

// When no main services are registered, the live settings change nothing and no error is raised.
void ForEachDocument(TMainServices::TDocumentSetting setting, int value) {
    if (TMainServices* services = MainServices()) services->ApplyDocumentSetting(setting, value);
}

}  // namespace

// --- the dialog ---------------------------------------------------------------------------------

TTabbedNotebookDlg::TTabbedNotebookDlg(TSetupManager& setup, QWidget* owner)
    : QDialog(owner), FSetup(setup), ui(std::make_unique<Ui::TabbedNotebookDlg>()) {
    ui->setupUi(this);
    // The grid has one row per letter A to Z, with the key name in column 0 and its text in column
    // 1. The headers are hidden and the sizes are fixed.
    ui->StringGrid1->setColumnCount(2);
    ui->StringGrid1->setRowCount(26);
    ui->StringGrid1->horizontalHeader()->hide();
    ui->StringGrid1->verticalHeader()->hide();
    ui->StringGrid1->setColumnWidth(0, 65);
    ui->StringGrid1->setColumnWidth(1, 227);
    for (int r = 0; r < 26; ++r) ui->StringGrid1->setRowHeight(r, 16);
    // PaintBox1 has no paint handler of its own; its paint events are caught in eventFilter and
    // drawn by PaintBox1Paint.
    ui->PaintBox1->installEventFilter(this);

    // Binds a button's clicked signal to a member that takes no arguments. The inner lambda drops
    // the checked flag that clicked carries.
    auto onClick = [this](QAbstractButton* b, void (TTabbedNotebookDlg::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    // OK and Cancel go through accept and reject, and therefore through done, which is where the
    // saving or the undoing happens.
    onClick(ui->OKBtn, &QDialog::accept);
    onClick(ui->CancelButton, &QDialog::reject);
    onClick(ui->HelpButton, &TTabbedNotebookDlg::HelpBtnClick);
    onClick(ui->WordWrap, &TTabbedNotebookDlg::WordWrapClick);
    onClick(ui->BoldTags, &TTabbedNotebookDlg::BoldTagsClick);
    onClick(ui->TestProgBrowseBtn, &TTabbedNotebookDlg::TestProgBrowseBtnClick);
    onClick(ui->ImageEditorBrowseButton, &TTabbedNotebookDlg::ImageEditorBrowseButtonClick);
    onClick(ui->WorkDirButton, &TTabbedNotebookDlg::WorkDirButtonClick);
    onClick(ui->ConfigButton, &TTabbedNotebookDlg::ConfigButtonClick);
    onClick(ui->CustomDictButton, &TTabbedNotebookDlg::CustomDictButtonClick);
    onClick(ui->UseNetscapeRadio, &TTabbedNotebookDlg::UseNetscapeRadioClick);
    onClick(ui->UseIExploreRadio, &TTabbedNotebookDlg::UseIExploreRadioClick);
    onClick(ui->UseOtherRadio, &TTabbedNotebookDlg::UseOtherRadioClick);
    onClick(ui->NormalButton, &TTabbedNotebookDlg::NormalButtonClick);
    onClick(ui->TagsButton, &TTabbedNotebookDlg::TagsButtonClick);
    onClick(ui->EntitiesButton, &TTabbedNotebookDlg::EntitiesButtonClick);
    onClick(ui->QuoteButton, &TTabbedNotebookDlg::QuoteButtonClick);
    onClick(ui->SHExtAddButton, &TTabbedNotebookDlg::SHExtAddButtonClick);
    onClick(ui->SHExtRemoveButton, &TTabbedNotebookDlg::SHExtRemoveButtonClick);
    onClick(ui->UseSPCheck, &TTabbedNotebookDlg::UseSPCheckClick);
    onClick(ui->SPDirButton, &TTabbedNotebookDlg::SPDirButtonClick);
    onClick(ui->NSGMLSPathButton, &TTabbedNotebookDlg::NSGMLSPathButtonClick);
    onClick(ui->SPCatalogDirButton, &TTabbedNotebookDlg::SPCatalogDirButtonClick);
    onClick(ui->SGMLCatalogButton, &TTabbedNotebookDlg::SGMLCatalogButtonClick);
    // Help is offered only where the program has its help window.
    TMainServices* services = MainServices();
    ui->HelpButton->setEnabled(services && services->Provides(TMainService::Help));
    // FormCreate runs after the connections are made. setChecked emits no clicked signal, so
    // FormCreate calls the radio and validator handlers itself to set the enabled states.
    FormCreate();
}

TTabbedNotebookDlg::~TTabbedNotebookDlg() = default;

void TTabbedNotebookDlg::FormCreate() {
    // The dialog always opens on its first page, whatever page was showing when it last closed.
    ui->SetupNoteBook->setCurrentIndex(0);
    TRegIniFile& ini = FSetup.IniFile();

    ui->WordWrap->setChecked(FSetup.WordWrap());
    // These two flags are read straight from the ini, defaulting to false, rather than through the
    // setup manager. OKBtnClick writes them back the same way.
    ui->NewlineAfterTitle->setChecked(ini.ReadBool("Settings", "NewlineAfterTitle", false));
    ui->UseAcualCharacters->setChecked(ini.ReadBool("Settings", "UseActualCharacters", false));
    ui->LowerCaseTags->setChecked(FSetup.LowerCaseTags());
    ui->ForceHTMLExtCheck->setChecked(FSetup.ForceHTMLExt());
    ui->MaximizeCheck->setChecked(FSetup.MDIChildMaximize());
    SetText(ui->DefFileExtEdit, FSetup.DefFileExt());
    ui->UseLogicalStyles->setChecked(FSetup.UseLogicalStyles());
    ui->UseColorNamesCheck->setChecked(FSetup.UseColorNames());
    ui->SplitView->setChecked(FSetup.EWSplitView());
    ui->BoldTags->setChecked(FSetup.BoldTags());
    ui->DocProps->setChecked(FSetup.DocProps());
    ui->TabbedWindows->setChecked(FSetup.TabbedWindows());
    ui->DisplayImages->setChecked(FSetup.DisplayImages());
    ui->DocManager->setChecked(FSetup.ShowDocManager());
    ui->NoAutoSelect->setChecked(FSetup.NoAutoSelect());
    ui->PromptForStyleSheetCheck->setChecked(FSetup.PromptForStyleSheet());
    ui->ShowTagEditorMenus->setChecked(FSetup.ShowTagEditorMenus());
    ui->SyncShellTreePathCheck->setChecked(FSetup.SyncShellTreePath());

    // Two fixed names stand for the two browser radios and leave the program edit empty and
    // disabled. Any other value, an empty one included, is taken as a program path and selects the
    // third radio with the edit enabled.
    const std::string prog = FSetup.ProgPath();
    if (prog == "Netscape") {
        ui->UseNetscapeRadio->setChecked(true);
        UseNetscapeRadioClick();
    } else if (prog == "IExplore") {
        ui->UseIExploreRadio->setChecked(true);
        UseIExploreRadioClick();
    } else {
        SetPathText(ui->TestProgEdit, prog);
        ui->UseOtherRadio->setChecked(true);
        UseOtherRadioClick();
    }
    SetPathText(ui->ImageEditorEdit, FSetup.ImageViewer());
    SetPathText(ui->UserDictPathEdit, FSetup.UserDictionary());
    // The order is text, element, entity, quote. PickColor's index and the sample's pieces rely on
    // it.
    FColors = {FSetup.TextColor(), FSetup.ElementColor(), FSetup.EntityColor(), FSetup.QuoteColor()};
    ui->SyntaxHighlighting->setChecked(FSetup.SyntaxHighlighting());
    ui->smartarrows->setChecked(FSetup.SmartArrows());
    ui->SmartCR->setChecked(FSetup.SmartCR());
    ui->SmartDel->setChecked(FSetup.SmartDEL());
    QLineEdit* names[] = {ui->N1, ui->N2, ui->N3, ui->N4, ui->N5, ui->N6};
    QLineEdit* masks[] = {ui->F1, ui->F2, ui->F3, ui->F4, ui->F5, ui->F6};
    // The setup manager numbers its filters from 1 to 6, while the edits are indexed from 0 to 5,
    // hence the i + 1.
    for (int i = 0; i < 6; ++i) {
        SetText(names[i], FSetup.GetFilterName(i + 1));
        SetText(masks[i], FSetup.GetFilterMask(i + 1));
    }

    // The program-wide flags take the stored values as soon as the dialog opens, before OK or
    // Cancel is pressed.
    Setup::UseActualCharacters = ui->UseAcualCharacters->isChecked();
    Setup::NewlineAfterTitle = ui->NewlineAfterTitle->isChecked();

    // A stored working folder becomes the working directory at once (only while it exists:
    // a vanished folder leaves the working directory as it is).
    const std::string workDir = ini.ReadString("Settings", "WorkDir", "");
    SetPathText(ui->WorkDirEdit, workDir);
    if (!workDir.empty() && DirectoryExists(workDir)) Setup::SetWorkingDir(IncludeTrailingPathDelimiter(workDir));

    // LoadQuickKeys must fill QuickKeys before the grid reads it. Row i is labelled with the
    // letter 'A' + i, so row 2 reads "Ctrl+Q C".
    LoadQuickKeys();
    for (int i = 0; i < 26; ++i) {
        auto* key = new QTableWidgetItem(ToQString(std::string("Ctrl+Q ") + static_cast<char>('A' + i)));
        // The key column is read-only; only the text column can be edited.
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        ui->StringGrid1->setItem(i, 0, key);
        ui->StringGrid1->setItem(i, 1, new QTableWidgetItem(ToQString(QuickKeys[static_cast<size_t>(i)].Text)));
    }

    ui->TabSpaces->setValue(FSetup.TabSpace());
    // The spin box's own value is kept rather than the stored one, so a stored value the box
    // clamps is not counted as a change when OK is pressed.
    FInitialTabWidth = ui->TabSpaces->value();

    ui->UseSPCheck->setChecked(ini.ReadBool("SP Settings", "Use SP", false));
    SetPathText(ui->SPDirEdit, ini.ReadString("SP Settings", "SP Directory", ""));
    SetPathText(ui->NSGMLSPathEdit, ini.ReadString("SP Settings", "NSGMLS Path", ""));
    SetPathText(ui->SPCatalogDirEdit, ini.ReadString("SP Settings", "SP Catalog Directory", ""));
    SetPathText(ui->SGMLCatalogEdit, ini.ReadString("SP Settings", "SGML Catalog", ""));
    // Brings the validator rows' enabled state in line with the stored check.
    UseSPCheckClick();

    TKitCheckListBox* list = ui->SHExtCheckListBox;
    list->Items().Clear();
    TStringList stored;
    ini.ReadSection(kExtensionsSection, stored);
    // Stored entries take precedence over the defaults. An entry is checked only when its value is
    // exactly "1", and anything else leaves it unchecked.
    if (stored.Count() > 0) {
        for (int i = 0; i < stored.Count(); ++i) {
            const int at = list->Items().Add(stored[i]);
            list->SetChecked(at, ini.ReadString(kExtensionsSection, stored[i], "0") == "1");
        }
    } else {
        for (const TExtensionDefault& d : kDefaultExtensions) list->SetChecked(list->Items().Add(d.Name), d.Checked);
    }
    list->Loaded();

    // The edit shows the current config folder from Setup, not the "Config Dir" value that
    // OKBtnClick writes.
    SetPathText(ui->ConfigEdit, Setup::GetConfigDir());
}

// An empty folder is accepted and leaves the working directory alone. A missing folder shows an
// error and refuses to close. An existing folder becomes the working directory with a trailing
// delimiter, so "/tmp/site" becomes "/tmp/site/".
bool TTabbedNotebookDlg::FormCloseQuery() {
    const std::string dir = PathText(ui->WorkDirEdit);
    if (dir.empty()) return true;
    if (!DirectoryExists(dir)) {
        MessageDlg("Working Directory does not exist: " + dir, mtError, mbOK);
        return false;
    }
    Setup::SetWorkingDir(IncludeTrailingPathDelimiter(dir));
    return true;
}

// Runs for OK, Cancel and the window's close button alike. A refused close query returns without
// closing, which lets the folder be corrected first. Accepting saves everything; any other result
// only reverts the live changes.
void TTabbedNotebookDlg::done(int r) {
    if (!FormCloseQuery()) return;
    if (r == QDialog::Accepted)
        OKBtnClick();
    else
        UndoLiveChanges();
    QDialog::done(r);
}

// Nothing has been saved yet, so the setup still holds the values from when the dialog opened. A
// setting is sent to the documents again only when its box differs from that value.
void TTabbedNotebookDlg::UndoLiveChanges() {
    if (ui->WordWrap->isChecked() != FSetup.WordWrap())
        ForEachDocument(TMainServices::TDocumentSetting::WordWrap, FSetup.WordWrap());
    if (ui->BoldTags->isChecked() != FSetup.BoldTags())
        ForEachDocument(TMainServices::TDocumentSetting::BoldTags, FSetup.BoldTags());
}

void TTabbedNotebookDlg::OKBtnClick() {
    TRegIniFile& ini = FSetup.IniFile();
    // 1. The program-wide flags.
    Setup::UseActualCharacters = ui->UseAcualCharacters->isChecked();
    Setup::NewlineAfterTitle = ui->NewlineAfterTitle->isChecked();
    // 2. The options, in their order.
    FSetup.SetForceHTMLExt(ui->ForceHTMLExtCheck->isChecked());
    FSetup.SetEWSplitView(ui->SplitView->isChecked());
    FSetup.SetSyntaxHighlighting(ui->SyntaxHighlighting->isChecked());
    FSetup.SetWordWrap(ui->WordWrap->isChecked());
    ini.WriteBool("Settings", "NewlineAfterTitle", ui->NewlineAfterTitle->isChecked());
    FSetup.SetLowerCaseTags(ui->LowerCaseTags->isChecked());
    FSetup.SetUseLogicalStyles(ui->UseLogicalStyles->isChecked());
    FSetup.SetNoAutoSelect(ui->NoAutoSelect->isChecked());
    FSetup.SetMDIChildMaximize(ui->MaximizeCheck->isChecked());
    ini.WriteBool("Settings", "UseActualCharacters", ui->UseAcualCharacters->isChecked());
    FSetup.SetTextColor(FColors[0]);
    FSetup.SetElementColor(FColors[1]);
    FSetup.SetEntityColor(FColors[2]);
    FSetup.SetQuoteColor(FColors[3]);
    FSetup.SetUseColorNames(ui->UseColorNamesCheck->isChecked());
    FSetup.SetBoldTags(ui->BoldTags->isChecked());
    FSetup.SetTabbedWindows(ui->TabbedWindows->isChecked());
    FSetup.SetShowTagEditorMenus(ui->ShowTagEditorMenus->isChecked());
    FSetup.SetShowDocManager(ui->DocManager->isChecked());
    FSetup.SetDocProps(ui->DocProps->isChecked());
    FSetup.SetSmartArrows(ui->smartarrows->isChecked());
    FSetup.SetSmartCR(ui->SmartCR->isChecked());
    FSetup.SetSmartDEL(ui->SmartDel->isChecked());
    FSetup.SetPromptForStyleSheet(ui->PromptForStyleSheetCheck->isChecked());
    // 3. The default extension without its dot.
    FSetup.SetDefFileExt(StoredExtension(Text(ui->DefFileExtEdit)));
    // 4. Browser, image viewer, working folder, custom dictionary.
    if (ui->UseNetscapeRadio->isChecked())
        SetText(ui->TestProgEdit, "Netscape");
    else if (ui->UseIExploreRadio->isChecked())
        SetText(ui->TestProgEdit, "IExplore");
    // For the two browser radios the edit was just overwritten with the fixed name, so the stored
    // path is the name that FormCreate recognises on the next opening.
    FSetup.SetProgPath(PathText(ui->TestProgEdit));
    FSetup.SetImageViewer(PathText(ui->ImageEditorEdit));
    ini.WriteString("Settings", "WorkDir", PathText(ui->WorkDirEdit));
    FSetup.SetUserDictionary(PathText(ui->UserDictPathEdit));
    // 5. QuickKeys.
    for (int i = 0; i < 26; ++i) {
        const QTableWidgetItem* text = ui->StringGrid1->item(i, 1);
        // A row whose text cell was never created stores an empty text.
        QuickKeys[static_cast<size_t>(i)].Text = text ? FromQString(text->text()) : std::string();
    }
    SaveQuickKeys();
    // 6. Filters.
    const QLineEdit* names[] = {ui->N1, ui->N2, ui->N3, ui->N4, ui->N5, ui->N6};
    const QLineEdit* masks[] = {ui->F1, ui->F2, ui->F3, ui->F4, ui->F5, ui->F6};
    for (int i = 0; i < 6; ++i) FSetup.SetFileFilter(i + 1, Text(names[i]), Text(masks[i]));
    FSetup.SetFilterString(std::string());
    // 7. Tab width, only when it changed.
    const int tab = ui->TabSpaces->value();
    // Documents get the new tab width only when it changed. ApplyDocumentSetting clamps it to
    // 1..255 before it reaches each editor.
    if (tab != FInitialTabWidth) {
        ForEachDocument(TMainServices::TDocumentSetting::TabSize, tab);
        FSetup.SetTabSpace(tab);
    }
    // 8. Images, only when changed.
    if (ui->DisplayImages->isChecked() != FSetup.DisplayImages()) FSetup.SetDisplayImages(ui->DisplayImages->isChecked());
    // 9. The validator.
    ini.WriteBool("SP Settings", "Use SP", ui->UseSPCheck->isChecked());
    ini.WriteString("SP Settings", "SP Directory", PathText(ui->SPDirEdit));
    ini.WriteString("SP Settings", "SP Catalog Directory", PathText(ui->SPCatalogDirEdit));
    ini.WriteString("SP Settings", "NSGMLS Path", PathText(ui->NSGMLSPathEdit));
    ini.WriteString("SP Settings", "SGML Catalog", PathText(ui->SGMLCatalogEdit));
    ini.WriteString("Settings", "Config Dir", PathText(ui->ConfigEdit));
    // 11. The extensions, rewritten.
    ini.EraseSection(kExtensionsSection);
    TKitCheckListBox* list = ui->SHExtCheckListBox;
    for (int i = 0; i < list->count(); ++i) ini.WriteBool(kExtensionsSection, list->Items().Get(i), list->Checked(i));
    // 12.
    FSetup.SetSyncShellTreePath(ui->SyncShellTreePathCheck->isChecked());
    // 2 and 10: the main window's panel and tab set, and the documents' colouring, follow.
    if (TMainServices* services = MainServices()) services->SettingsChanged();
}

// Strips a single leading dot: ".htm" gives "htm", "htm" and "" come back unchanged, and "..x"
// gives ".x".
std::string TTabbedNotebookDlg::StoredExtension(const std::string& text) {
    return !text.empty() && text[0] == '.' ? text.substr(1) : text;
}

// Pages 0 to 3 have topics; any other page index gives an empty topic.
std::string TTabbedNotebookDlg::HelpTopic(int page) {
    static const char* const topics[] = {"setup_options", "setup_paths", "setup_colors", "setup_quickkeys"};
    return page >= 0 && page < 4 ? topics[page] : "";
}

// Help is checked again at click time, so the button does nothing without a help service even if
// it was left enabled.
void TTabbedNotebookDlg::HelpBtnClick() {
    TMainServices* services = MainServices();
    if (services && services->Provides(TMainService::Help))
        services->ShowHelpTopic(HelpTopic(ui->SetupNoteBook->currentIndex()));
}

// Applied to every open document at once. A cancel reverses it through UndoLiveChanges.
void TTabbedNotebookDlg::WordWrapClick() {
    ForEachDocument(TMainServices::TDocumentSetting::WordWrap, ui->WordWrap->isChecked());
}

void TTabbedNotebookDlg::BoldTagsClick() {
    ForEachDocument(TMainServices::TDocumentSetting::BoldTags, ui->BoldTags->isChecked());
}

// --- browsing -----------------------------------------------------------------------------------

std::string TTabbedNotebookDlg::BrowseFile(const std::string& title, const std::string& filter,
                                           const std::string& initialDir) {
    // Returns an empty string on cancel, and every caller then leaves its edit as it was.
    TFileDialogOptions o;
    o.Title = title;
    o.Filter = filter;
    o.InitialDir = initialDir;
    return OpenFileDialog(o) ? o.FileName : std::string();
}

// As with BrowseFile, a cancel returns an empty string and the edit keeps its text.
std::string TTabbedNotebookDlg::BrowseDir(const std::string& title, const std::string& start) {
    TBrowseFolder browse(this);
    browse.Title = title;
    browse.Directory = start;
    browse.ShowPathInStatusArea = true;
    return browse.Execute() ? browse.Directory : std::string();
}

namespace {
// The folder of a file named in an edit, when it exists.
std::string FolderOf(const std::string& path) {
    // "/x/y/prog" gives "/x/y" only while that folder exists; otherwise the result is empty and
    // the file dialog opens at its default place.
    const std::string dir = ExtractFileDir(path);
    return !dir.empty() && DirectoryExists(dir) ? dir : std::string();
}
}  // namespace

void TTabbedNotebookDlg::TestProgBrowseBtnClick() {
    const std::string name = BrowseFile("Specify Test Program", kProgramFilter, FolderOf(PathText(ui->TestProgEdit)));
    if (!name.empty()) SetPathText(ui->TestProgEdit, name);
}

void TTabbedNotebookDlg::ImageEditorBrowseButtonClick() {
    const std::string name = BrowseFile("Specify Image Viewer", kProgramFilter, FolderOf(PathText(ui->ImageEditorEdit)));
    if (!name.empty()) SetPathText(ui->ImageEditorEdit, name);
}

void TTabbedNotebookDlg::CustomDictButtonClick() {
    const std::string name = BrowseFile("Cuntom Dictionary", kDictionaryFilter, FolderOf(PathText(ui->UserDictPathEdit)));
    if (!name.empty()) SetPathText(ui->UserDictPathEdit, name);
}

void TTabbedNotebookDlg::WorkDirButtonClick() {
    const std::string dir = BrowseDir("Working Directory", PathText(ui->WorkDirEdit));
    if (!dir.empty()) SetPathText(ui->WorkDirEdit, dir);
}

void TTabbedNotebookDlg::ConfigButtonClick() {
    const std::string dir = BrowseDir("Configuation Files", PathText(ui->ConfigEdit));
    if (!dir.empty()) SetPathText(ui->ConfigEdit, dir);
}

// The chosen folder is searched before the system's SGML folders, while the program is looked for
// on the search path regardless of the folder. The program and the catalog each report their own
// error. The catalog folder is always overwritten, but the catalog file is filled in only while
// its edit is empty.
void TTabbedNotebookDlg::SPDirButtonClick() {
    const std::string dir = BrowseDir("SP installation directory", PathText(ui->SPDirEdit));
    if (dir.empty()) return;
    SetPathText(ui->SPDirEdit, dir);
    // The chosen folder's own catalog comes first, then the system's SGML data.
    std::vector<std::string> dataDirs = SystemSgmlDataDirs();
    dataDirs.insert(dataDirs.begin(), dir);
    const TValidatorPaths found = FindSgmlValidator(dataDirs);
    if (!found.Program.empty())
        SetPathText(ui->NSGMLSPathEdit, found.Program);
    else
        MessageDlg("onsgmls not found", mtError, mbOK);
    if (!found.CatalogDir.empty()) {
        SetPathText(ui->SPCatalogDirEdit, found.CatalogDir);
        if (ui->SGMLCatalogEdit->text().isEmpty()) SetPathText(ui->SGMLCatalogEdit, found.Catalog);
    } else {
        MessageDlg("Catalog Directory " + dir + " not found", mtError, mbOK);
    }
}

void TTabbedNotebookDlg::NSGMLSPathButtonClick() {
    std::string start = FolderOf(PathText(ui->NSGMLSPathEdit));
    // When the edit gives no usable folder, the dialog starts in the folder of the program found
    // on the search path. The empty list means no data folders are searched.
    if (start.empty()) start = FolderOf(FindSgmlValidator({}).Program);
    const std::string name = BrowseFile("NSGMLS.EXE Path", kProgramFilter, start);
    if (!name.empty()) SetPathText(ui->NSGMLSPathEdit, name);
}

void TTabbedNotebookDlg::SPCatalogDirButtonClick() {
    const std::string dir = BrowseDir("Directory for DTD and catalog files", PathText(ui->SPCatalogDirEdit));
    if (!dir.empty()) SetPathText(ui->SPCatalogDirEdit, dir);
}

void TTabbedNotebookDlg::SGMLCatalogButtonClick() {
    const std::string folder = PathText(ui->SPCatalogDirEdit);
    // The catalog file dialog starts in the catalog folder only while that folder exists.
    const std::string name = BrowseFile("SGML Catalog", kCatalogFilter, DirectoryExists(folder) ? folder : std::string());
    if (!name.empty()) SetPathText(ui->SGMLCatalogEdit, name);
}

// --- radios and the validator rows --------------------------------------------------------------

void TTabbedNotebookDlg::UseNetscapeRadioClick() {
    ui->TestProgEdit->setEnabled(false);
    ui->TestProgBrowseBtn->setEnabled(false);
}

// Both browser radios disable the program edit and its browse button in the same way.
void TTabbedNotebookDlg::UseIExploreRadioClick() { UseNetscapeRadioClick(); }

void TTabbedNotebookDlg::UseOtherRadioClick() {
    ui->TestProgEdit->setEnabled(true);
    ui->TestProgBrowseBtn->setEnabled(true);
}

// All twelve validator widgets follow the check, labels included.
void TTabbedNotebookDlg::UseSPCheckClick() {
    const bool on = ui->UseSPCheck->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->SPDirLabel, ui->SPDirEdit, ui->SPDirButton, ui->NSGMLSPathLabel, ui->NSGMLSPathEdit,
             ui->NSGMLSPathButton, ui->SPCatalogDirLabel, ui->SPCatalogDirEdit, ui->SPCatalogDirButton,
             ui->SGMLCatalogLabel, ui->SGMLCatalogEdit, ui->SGMLCatalogButton})
        w->setEnabled(on);
}

// --- colours ------------------------------------------------------------------------------------

void TTabbedNotebookDlg::PickColor(int which) {
    // Works on a copy, and FColors changes only when the picker is confirmed. The sample is
    // repainted in either case.
    TColor c = FColors[static_cast<size_t>(which)];
    std::string text;
    if (Setup::PickColor(c, text)) FColors[static_cast<size_t>(which)] = c;
    ui->PaintBox1->update();
}

void TTabbedNotebookDlg::NormalButtonClick() { PickColor(0); }
void TTabbedNotebookDlg::TagsButtonClick() { PickColor(1); }
void TTabbedNotebookDlg::EntitiesButtonClick() { PickColor(2); }
void TTabbedNotebookDlg::QuoteButtonClick() { PickColor(3); }

// Draws a sample in the current colours: normal text, then a tag in bold element colour with its
// quoted value in the quote colour, then an entity in the entity colour. x advances by each
// piece's width, so the pieces on a line abut, and it is reset to 10 for each new line. The y
// values are line tops; the font ascent is added because drawText places text on its baseline.
void TTabbedNotebookDlg::PaintBox1Paint(QPainter& canvas) {
    const QRect r = ui->PaintBox1->rect();
    canvas.fillRect(r, ToQColor(clWindow));
    canvas.setPen(Qt::black);
    canvas.drawRect(r.adjusted(0, 0, -1, -1));
    // If that family is missing, the style hint asks for a monospace fallback.
    QFont plain(QStringLiteral("Courier New"));
    plain.setStyleHint(QFont::Monospace);
    QFont bold = plain;
    bold.setBold(true);
    auto piece = [&canvas](int& x, int y, const char* text, TColor color, const QFont& font) {
        canvas.setFont(font);
        canvas.setPen(ToQColor(color));
        const QFontMetrics fm(font);
        canvas.drawText(x, y + fm.ascent(), QString::fromLatin1(text));
        x += fm.horizontalAdvance(QString::fromLatin1(text));
    };
    int x = 10;
    piece(x, 10, "This is normal text.", FColors[0], plain);
    x = 10;
    piece(x, 30, "<A HREF=", FColors[1], bold);
    piece(x, 30, "\"index.htm\"", FColors[3], plain);
    piece(x, 30, ">", FColors[1], bold);
    piece(x, 30, "Click Here", FColors[0], plain);
    piece(x, 30, "</A>", FColors[1], bold);
    x = 10;
    piece(x, 50, "Copyright", FColors[0], plain);
    piece(x, 50, " &#169; ", FColors[2], plain);
    piece(x, 50, "1999", FColors[0], plain);
}

bool TTabbedNotebookDlg::eventFilter(QObject* o, QEvent* e) {
    // Returning true stops the default painting of the box. Every other event goes to the base
    // filter.
    if (o == ui->PaintBox1 && e->type() == QEvent::Paint) {
        QPainter canvas(ui->PaintBox1);
        PaintBox1Paint(canvas);
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// --- extensions ---------------------------------------------------------------------------------

void TTabbedNotebookDlg::SHExtAddButtonClick() {
    // A cancel or an empty answer adds nothing. A missing dot is prepended, so "php" becomes
    // ".php".
    std::string ext;
    if (!InputQuery("Add File Extension", "Enter file extension:", ext) || ext.empty()) return;
    if (ext[0] != '.') ext = "." + ext;
    ui->SHExtCheckListBox->Items().Add(ext);
}

void TTabbedNotebookDlg::SHExtRemoveButtonClick() {
    // With no selection the index is -1 and nothing is removed.
    const int i = ui->SHExtCheckListBox->ItemIndex();
    if (i >= 0) ui->SHExtCheckListBox->Items().Delete(i);
}
