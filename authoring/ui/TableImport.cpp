/*
 * Runs the Import Table dialog and hands back what it collected. The constructor wires OK, Cancel,
 * the browse button and the five tag buttons. Browsing fills Edit1 and guesses CSV or TSV from the
 * file's first line. OK keeps the dialog open until a file name and a type are set, and Choice
 * reads the controls only after the dialog is accepted. Every tag button pops up the one shared
 * FMenu, built again on each click for the element named in that button's edit; a menu choice
 * rewrites that edit's tag through SetTagAttribute.
 */
#include "TableImport.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "DlgUtil.h"
#include "authoring/Csv.h"
#include "engine/parsutil.h"
#include "engine/pickers/tagmenu.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_TableImportDlg.h"
#include "widgets/KitCtrls.h"

TTableImportDlg::TTableImportDlg(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TableImportDlg>()), FMenu(new QMenu(this)) {
    ui->setupUi(this);
    connect(ui->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Each speed button is paired with the edit whose tag its menu changes.
    const std::pair<TKitSpeedButton*, QLineEdit*> tags[] = {{ui->TableButton, ui->TableEdit},
                                                            {ui->OddRowsButton, ui->OddRowsEdit},
                                                            {ui->EvenRowsButton, ui->EvenRowsEdit},
                                                            {ui->HeaderButon, ui->HeaderEdit},
                                                            {ui->DataButton, ui->DataEdit}};
    for (const auto& [button, edit] : tags) {
        // The init-captures copy the structured bindings, which a C++17 lambda cannot capture
        // directly, so each button keeps its own button and edit after the loop ends.
        button->OnClick = [this, button = button, edit = edit](TObject*) {
            // The menu opens just below the button's bottom-left corner: (0, height) is mapped to
            // screen coordinates.
            AttributeMenu(edit)->popup(button->mapToGlobal(QPoint(0, button->height())));
        };
    }
}

TTableImportDlg::~TTableImportDlg() = default;

void TTableImportDlg::Button1Click() {
    const std::string current = FieldText(ui->Edit1);
    TFileDialogOptions o;
    o.Title = "Import Table";
    o.Filter = "(*.csv, *.tsv)|*.csv;*.tsv|Text files (*.txt)|*.txt|All files (*.*)|*.*|";
    o.FileName = ExtractFileName(current);
    o.InitialDir = ExtractFilePath(current);
    // A cancelled dialog or an empty name leaves Edit1 and the type radios as they were.
    if (!OpenFileDialog(o) || o.FileName.empty()) return;
    SetFieldText(ui->Edit1, o.FileName);
    GuessFileType(o.FileName);
}

void TTableImportDlg::GuessFileType(const std::string& fileName) {
    QFile f(PathToQ(fileName));
    if (!f.open(QIODevice::ReadOnly)) return;
    // Only the first line is read, capped near 64 KiB, so a large file with no line break is not
    // loaded whole.
    const QByteArray line = f.readLine(64 * 1024);
    const char type = Csv::GuessTableFileType(std::string_view(line.constData(), static_cast<size_t>(line.size())));
    // Any guess other than 't' or 'c' leaves both radios as they were.
    if (type == 't') ui->TSVRadio->setChecked(true);
    if (type == 'c') ui->CSVRadio->setChecked(true);
}

void TTableImportDlg::OKBtnClick() {
    if (FieldText(ui->Edit1).empty()) {
        MessageDlg("File name must be specified.", mtError, mbOK);
        return;
    }
    // The checks run in order, so one click reports only the first missing item; returning without
    // accept() keeps the dialog open.
    if (!ui->CSVRadio->isChecked() && !ui->TSVRadio->isChecked()) {
        MessageDlg("File type must be specified.", mtError, mbOK);
        return;
    }
    accept();
}

void TTableImportDlg::SetTagAttribute(QLineEdit* edit, const std::string& attr, const std::string& value,
                                      bool hasValue) {
    THTMLTag tag(FieldText(edit));
    // With hasValue false the attribute gets a pair of empty quotes rather than being removed from
    // the tag.
    tag.SetAttrValue(attr, hasValue ? "\"" + value + "\"" : "\"\"");
    SetFieldText(edit, tag.GetText());
}

QMenu* TTableImportDlg::AttributeMenu(QLineEdit* edit) {
    const std::string element = THTMLTag(FieldText(edit)).Name;
    // The same FMenu is passed on every call, so its entries follow whichever tag button was
    // clicked last; the callbacks capture only the edit pointer that the static SetTagAttribute
    // needs.
    BuildAttributeMenu(
        FMenu, AnsiUpperCase(element),
        [edit](const std::string& a, const std::string& v) { SetTagAttribute(edit, a, v, true); },
        [edit](const std::string& a) { SetTagAttribute(edit, a, std::string(), false); });
    return FMenu;
}

TTableImportChoice TTableImportDlg::Choice() const {
    TTableImportChoice c;
    c.FileName = FieldText(ui->Edit1);
    // Csv is true unless TSV is checked; once OKBtnClick has accepted, one of the two radios is
    // checked.
    c.Csv = !ui->TSVRadio->isChecked();
    c.Header = ui->TableHeaderCheck->isChecked();
    c.TableTag = FieldText(ui->TableEdit);
    c.OddRowTag = FieldText(ui->OddRowsEdit);
    c.EvenRowTag = FieldText(ui->EvenRowsEdit);
    // HeaderTag is blanked when the header check is off, whatever HeaderEdit holds.
    c.HeaderTag = c.Header ? FieldText(ui->HeaderEdit) : std::string();
    c.DataTag = FieldText(ui->DataEdit);
    return c;
}

bool AskTableImport(QWidget* owner, TTableImportChoice& choice) {
    TTableImportDlg dlg(owner);
    // On cancel choice is left untouched; Choice is read only after the dialog has been accepted.
    if (!RunCentered(dlg)) return false;
    choice = dlg.Choice();
    return true;
}
