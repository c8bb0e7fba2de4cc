/*
 * The dialog loads the address and host histories from the configuration folder into its two combo
 * boxes, then rebuilds the address whenever the type, host or file field changes. Browse hands a
 * chosen file to TakeFile, which sets those fields and rebuilds the address. OK records the
 * address and host in their histories before accepting. EditLink seeds the dialog from an existing
 * A tag and turns its result into a start tag.
 */
#include "InsertURL.h"

#include "DlgUtil.h"
#include "authoring/History.h"
#include "authoring/TagBuild.h"
#include "engine/Setup.h"
#include "engine/Stuff.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_InsertURLBox.h"

namespace {
std::string URLHistoryFile() { return Setup::GetConfigDir() + "URLS.HIS"; }
std::string HostHistoryFile() { return Setup::GetConfigDir() + "HOSTS.HIS"; }

void FillCombo(QComboBox* combo, const TStringList& list) {
    for (int i = 0; i < list.Count(); ++i) combo->addItem(ToQString(list[i]));
    // An index of -1 leaves no history entry selected, so the field starts without a remembered
    // value.
    combo->setCurrentIndex(-1);
}
}  // namespace

TInsertURLBox::TInsertURLBox(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::InsertURLBox>()) {
    ui->setupUi(this);
    LoadHistory(URLHistoryFile(), FURLs);
    LoadHistory(HostHistoryFile(), FHosts);
    FillCombo(ui->URLCombo, FURLs);
    FillCombo(ui->HostCombo, FHosts);
    WireDialogButtons(this, nullptr, ui->CancelBtn, ui->HelpBtn, "link_url");
    // OKBtnClick catches and shows its own errors, so accept() runs even when saving a history
    // fails.
    connect(ui->OKBtn, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        accept();
    });
    connect(ui->BrowseBtn, &QPushButton::clicked, this, [this] { BrowseBtnClick(); });
    connect(ui->URLTypesCombo, &QComboBox::currentTextChanged, this, [this] { BuildURL(); });
    connect(ui->HostCombo, &QComboBox::currentTextChanged, this, [this] { BuildURL(); });
    connect(ui->FileEdit, &QLineEdit::textChanged, this, [this] { BuildURL(); });
}

TInsertURLBox::~TInsertURLBox() = default;

std::string TInsertURLBox::URL() const { return FieldText(ui->URLCombo); }
std::string TInsertURLBox::Target() const { return FieldText(ui->TargetEdit); }
void TInsertURLBox::SetURL(const std::string& url) { SetFieldText(ui->URLCombo, url); }
void TInsertURLBox::SetTarget(const std::string& target) { SetFieldText(ui->TargetEdit, target); }

void TInsertURLBox::BuildURL() {
    SetURL(::BuildURL(FieldText(ui->URLTypesCombo), FieldText(ui->HostCombo), FieldText(ui->FileEdit)));
}

void TInsertURLBox::TakeFile(const std::string& fileName) {
    if (ui->IncludeLocalPathCheck->isChecked()) {
        const std::string url = FileNameToUrl(fileName);  // "file:///folder/name"
        // Blocking the type and host combos keeps their text changes from running BuildURL on
        // half-set fields; the unblocked FileEdit may still trigger a rebuild once type and host
        // are in place.
        const QSignalBlocker b1(ui->URLTypesCombo), b2(ui->HostCombo);
        SetFieldText(ui->URLTypesCombo, "file://");
        SetFieldText(ui->HostCombo, "");
        SetFieldText(ui->FileEdit, url.rfind("file://", 0) == 0 ? url.substr(7) : url);
    } else {
        SetFieldText(ui->FileEdit, ExtractFileName(fileName));
    }
    // Rebuilds once the three fields hold their final values, in both branches.
    BuildURL();
}

void TInsertURLBox::BrowseBtnClick() {
    std::string name;
    // The configured filter is used, or the default one when it is empty.
    if (BrowseForFile("Select File",
                      Setup::FileDialogFilter.empty() ? Setup::kDefaultFileDialogFilter : Setup::FileDialogFilter,
                      "", name)) TakeFile(name);
}

void TInsertURLBox::OKBtnClick() {
    try {
        // URL() reads the combo's text, so a typed address is remembered as well as one picked
        // from the list.
        RememberHistoryEntry(URLHistoryFile(), FURLs, URL());
        RememberHistoryEntry(HostHistoryFile(), FHosts, FieldText(ui->HostCombo));
    } catch (const Exception& e) {
        MessageDlg(e.Message, mtError, mbOK);
    }
}

bool EditLink(QWidget* owner, const std::string& tag, std::string& startTag) {
    TInsertURLBox box(owner);
    // Only an A tag seeds the address and target; any other tag leaves both fields empty.
    if (IsTagOf(tag, "A")) {
        box.SetURL(ReadAttr(tag, "HREF"));
        box.SetTarget(ReadAttr(tag, "TARGET"));
    }
    if (!RunCentered(box)) return false;
    // The HREF is written first and encoded here; the nameless tag from BuildStartTag loses its
    // first character so that only its TARGET part and closing follow the HREF.
    startTag = "<A HREF=\"" + EncodeAttrValue(box.URL()) + "\"" + BuildStartTag("", {{"TARGET", box.Target()}}).substr(1);
    return true;
}
