/*
 * Builds IMG start tags from the Insert Image dialog's fields and runs that dialog for new and
 * edited images. BuildImageTag takes a snapshot of every control and turns it into text through
 * ImageSrcValue and BuildImageTagText. It writes the result into the tag combo. The combo's list
 * is a history of earlier tags, loaded from a file in the working directory when the dialog is
 * created and saved back on OK. The two caller functions preset the source or the tag being
 * edited, show the dialog modally, and return the combo's final text.
 */
#include "Testbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include "engine/Setup.h"
#include "engine/Stuff.h"
#include "platform/Classes.h"
#include "platform/Dialogs.h"
#include "platform/PictureSize.h"
#include "platform/ShowModal.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_InsertImageBox.h"

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A scheme ("http", "ftp", "file" ...) directly before "://".
bool IsUrl(const std::string& s) {
    const size_t p = s.find("://");
    if (p == std::string::npos || p == 0 || !IsAsciiLetter(s[0])) return false;
    for (size_t i = 1; i < p; ++i) {
        const char c = s[i];
        if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// "C:\..." or "C:/...": a Windows drive path as a user may type it.
bool HasDriveLetter(const std::string& s) {
    return s.size() >= 3 && IsAsciiLetter(s[0]) && s[1] == ':' && (s[2] == '\\' || s[2] == '/');
}

std::string Text(const QLineEdit* e) { return FromQString(e->text()); }
std::string Text(const QComboBox* c) { return FromQString(c->currentText()); }

void AddAttr(std::string& tag, const char* name, const std::string& value) {
    if (!value.empty()) tag += std::string(" ") + name + "=\"" + value + "\"";
}

}  // namespace

std::string ImageSrcValue(const std::string& Src, bool IncludeLocalPath, bool RelativePath) {
    if (IsUrl(Src)) return Src;
    const bool drive = HasDriveLetter(Src);
    std::string s = Src;
    if (!IncludeLocalPath && !RelativePath) {
        const size_t cut = s.find_last_of("/\\");
        if (cut != std::string::npos) s.erase(0, cut + 1);
    }
    for (char& c : s)
        if (c == '\\') c = '/';
    if (drive && s.size() >= 2 && s[1] == ':') s[1] = '|';
    if (IncludeLocalPath) {
        if (drive) return "file:///" + s;
        return QUrl::fromLocalFile(QFileInfo(ToQString(s)).absoluteFilePath()).toEncoded().toStdString();
    }
    return s;
}

// SRC is always written, even when empty; the others appear only when filled, in this fixed order.
// USEMAP gets '#' before the map name, and ISMAP is written without a value.
std::string BuildImageTagText(const TImageTagFields& f) {
    std::string tag = "<IMG SRC=\"" + ImageSrcValue(f.Src, f.IncludeLocalPath, f.RelativePath) + "\"";
    AddAttr(tag, "ALT", f.Alt);
    AddAttr(tag, "ALIGN", f.Align);
    AddAttr(tag, "WIDTH", f.Width);
    AddAttr(tag, "HEIGHT", f.Height);
    AddAttr(tag, "BORDER", f.Border);
    AddAttr(tag, "VSPACE", f.VSpace);
    AddAttr(tag, "HSPACE", f.HSpace);
    if (!f.UseMap.empty()) tag += " USEMAP=\"#" + f.UseMap + "\"";
    if (f.IsMap) tag += " ISMAP";
    return tag + ">";
}

std::string ImageHistoryFile() { return Setup::GetWorkingDir() + "IMAGES.HIS"; }

// --- the dialog ---------------------------------------------------------------------------------

TInsertImageBox::TInsertImageBox(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::InsertImageBox>()) {
    ui->setupUi(this);
    // No alignment is preselected, so ALIGN stays out of the tag until one is chosen.
    ui->AlignCombo->setCurrentIndex(-1);
    ui->AlignCombo->clearEditText();
    // These fire for changes made from code too, such as FormShow filling the fields.
    for (QLineEdit* e : {ui->WidthEdit, ui->HeightEdit, ui->BorderEdit, ui->VSpaceEdit, ui->HSpaceEdit, ui->AltEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateURL(); });
    for (QComboBox* c : {ui->AlignCombo, ui->UseMapCombo})
        connect(c, &QComboBox::editTextChanged, this, [this] { UpdateURL(); });
    connect(ui->SrcEdit, &QLineEdit::textChanged, this, [this] { SrcEditChange(); });
    connect(ui->IncludeLocalPathCheck, &QCheckBox::toggled, this, [this] { IncludeLocalPathCheckClick(); });
    connect(ui->RelativePathCheck, &QCheckBox::toggled, this, [this] { BuildImageTag(); });
    connect(ui->IsMapCheck, &QCheckBox::toggled, this, [this] { IsMapCheckClick(); });
    connect(ui->BrowseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
    connect(ui->OKButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(ui->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
    FormCreate();
}

TInsertImageBox::~TInsertImageBox() = default;

// A history file that fails to load is reported, and the dialog still opens. The edit text is
// cleared so that no earlier tag shows as preselected.
void TInsertImageBox::FormCreate() {
    TStringList history;
    const std::string name = ImageHistoryFile();
    try {
        history.LoadFromFile(name);
    } catch (const Exception& e) {
        MessageDlg(e.Message, mtError, mbOK);
    }
    for (int i = 0; i < history.Count(); ++i) ui->TagCombo->addItem(ToQString(history[i]));
    ui->TagCombo->setCurrentIndex(-1);
    ui->TagCombo->clearEditText();
}

// With no TagText, the tag is built from what the caller set. Otherwise each field is filled from
// the tag's attributes and the tag is rebuilt from them.
void TInsertImageBox::FormShow() {
    if (TagText.empty()) {
        BuildImageTag();
        return;
    }
    const auto value = [this](const char* attr) { return ToQString(ExtractAttrValue(TagText, attr)); };
    const QString src = value("SRC");
    // A tag being edited keeps the path its SRC was written with.
    if (src.contains(QLatin1Char('/')) || src.contains(QLatin1Char('\\'))) ui->RelativePathCheck->setChecked(true);
    ui->SrcEdit->setText(src);
    ui->BorderEdit->setText(value("BORDER"));
    ui->WidthEdit->setText(value("WIDTH"));
    ui->HeightEdit->setText(value("HEIGHT"));
    ui->HSpaceEdit->setText(value("HSPACE"));
    ui->VSpaceEdit->setText(value("VSPACE"));
    ui->AltEdit->setText(value("ALT"));
    ui->AlignCombo->setEditText(value("ALIGN"));
    QString map = value("USEMAP");
    // Dropped here because BuildImageTagText adds the '#' back.
    if (map.startsWith(QLatin1Char('#'))) map.remove(0, 1);
    ui->UseMapCombo->setEditText(map);
    BuildImageTag();
}

void TInsertImageBox::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // FormShow runs only on the first show, so later shows keep the user's changes.
    if (FShown) return;
    FShown = true;
    FormShow();
}

TImageTagFields TInsertImageBox::Fields() const {
    TImageTagFields f;
    f.Src = Text(ui->SrcEdit);
    f.IncludeLocalPath = ui->IncludeLocalPathCheck->isChecked();
    f.RelativePath = ui->RelativePathCheck->isChecked();
    f.Alt = Text(ui->AltEdit);
    f.Align = Text(ui->AlignCombo);
    f.Width = Text(ui->WidthEdit);
    f.Height = Text(ui->HeightEdit);
    f.Border = Text(ui->BorderEdit);
    f.VSpace = Text(ui->VSpaceEdit);
    f.HSpace = Text(ui->HSpaceEdit);
    f.UseMap = Text(ui->UseMapCombo);
    f.IsMap = ui->IsMapCheck->isChecked();
    return f;
}

// Overwrites the combo's edit text, so hand edits to the tag are lost on the next rebuild.
void TInsertImageBox::BuildImageTag() { ui->TagCombo->setEditText(ToQString(BuildImageTagText(Fields()))); }

std::string TInsertImageBox::Tag() const { return Text(ui->TagCombo); }

// A cancelled file dialog changes nothing. Width and height are filled only for .GIF or .JPG files
// whose reader succeeds with both sizes at least 1. The chosen folder becomes the next browse's
// starting folder.
void TInsertImageBox::BrowseButtonClick() {
    TFileDialogOptions o;
    o.Filter = Setup::ImageDlgFilter;
    o.InitialDir = Setup::ImageDir;
    if (!OpenFileDialog(o)) return;
    ui->SrcEdit->setText(PathToQ(o.FileName));
    BuildImageTag();
    const std::string ext = AnsiUpperCase(ExtractFileExt(o.FileName));
    int w = 0, h = 0;
    const bool known = (ext == ".GIF" && ReadGIFSize(o.FileName, w, h)) || (ext == ".JPG" && ReadJPEGSize(o.FileName, w, h));
    if (known && w >= 1 && h >= 1) {
        ui->WidthEdit->setText(QString::number(w));
        ui->HeightEdit->setText(QString::number(h));
    }
    Setup::ImageDir = ExtractFilePath(o.FileName);
}

void TInsertImageBox::IsMapCheckClick() {
    BuildImageTag();
    // The map combo can be used only while ISMAP is checked.
    ui->UseMapCombo->setEnabled(ui->IsMapCheck->isChecked());
}

// The whole list, with the new tag added if no item matches it exactly, is written back.
void TInsertImageBox::OkButtonClick() {
    const QString tag = ui->TagCombo->currentText();
    // Two tags that differ only in letter case name different files on this system.
    if (ui->TagCombo->findText(tag, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) ui->TagCombo->addItem(tag);
    TStringList history;
    for (int i = 0; i < ui->TagCombo->count(); ++i) history.Add(FromQString(ui->TagCombo->itemText(i)));
    try {
        history.SaveToFile(ImageHistoryFile());
    } catch (const Exception& e) {
        // The tag is still inserted; only its place in the history is lost.
        MessageDlg(e.Message, mtError, mbOK);
    }
    // Puts the typed tag back as the combo's text before accepting, so Tag() returns it.
    ui->TagCombo->setEditText(tag);
    accept();
}

void TInsertImageBox::HelpButtonClick() { ShowHelpContents(); }

QLineEdit* TInsertImageBox::SrcEdit() const { return ui->SrcEdit; }
QComboBox* TInsertImageBox::AlignCombo() const { return ui->AlignCombo; }
QLineEdit* TInsertImageBox::WidthEdit() const { return ui->WidthEdit; }
QLineEdit* TInsertImageBox::HeightEdit() const { return ui->HeightEdit; }
QLineEdit* TInsertImageBox::BorderEdit() const { return ui->BorderEdit; }
QLineEdit* TInsertImageBox::VSpaceEdit() const { return ui->VSpaceEdit; }
QLineEdit* TInsertImageBox::HSpaceEdit() const { return ui->HSpaceEdit; }
QLineEdit* TInsertImageBox::AltEdit() const { return ui->AltEdit; }
QComboBox* TInsertImageBox::UseMapCombo() const { return ui->UseMapCombo; }
QCheckBox* TInsertImageBox::IsMapCheck() const { return ui->IsMapCheck; }
QCheckBox* TInsertImageBox::IncludeLocalPathCheck() const { return ui->IncludeLocalPathCheck; }
QCheckBox* TInsertImageBox::RelativePathCheck() const { return ui->RelativePathCheck; }
QComboBox* TInsertImageBox::TagCombo() const { return ui->TagCombo; }
QPushButton* TInsertImageBox::BrowseButton() const { return ui->BrowseButton; }
QPushButton* TInsertImageBox::OKButton() const { return ui->OKButton; }
QPushButton* TInsertImageBox::CancelButton() const { return ui->CancelButton; }
QPushButton* TInsertImageBox::HelpButton() const { return ui->HelpButton; }

// --- callers ------------------------------------------------------------------------------------

bool ShowInsertImageBox(QWidget* owner, const std::string& fileName, std::string& tag) {
    // With TagText empty, the first show builds the tag from this file name. On cancel the result
    // is false and tag is left unchanged.
    TInsertImageBox box(owner);
    box.SrcEdit()->setText(PathToQ(fileName));
    box.BuildImageTag();
    if (ShowModal(box) != mrOk) return false;
    tag = box.Tag();
    return true;
}

bool EditImageTag(QWidget* owner, const std::string& tagText, const std::vector<std::string>& mapNames,
                  std::string& tag) {
    // Setting TagText before showing makes the first show fill the fields from it. The map names
    // are offered in the map combo with none selected.
    TInsertImageBox box(owner);
    box.TagText = tagText;
    for (const std::string& name : mapNames) box.UseMapCombo()->addItem(ToQString(name));
    box.UseMapCombo()->setCurrentIndex(-1);
    box.UseMapCombo()->clearEditText();
    if (ShowModal(box) != mrOk) return false;
    tag = box.Tag();
    return true;
}
