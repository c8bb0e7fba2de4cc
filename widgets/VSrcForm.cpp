/*
 * Backs the View Source dialog: the constructor builds the generated form, gives the memo a
 * fixed-width font and wires the button to close the dialog, while SetLines joins entries with
 * newlines into the memo and Lines splits them back out.
 */
#include "VSrcForm.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/Classes.h"
#include "platform/Win1252.h"
#include "ui_VSrcForm.h"

TVSrcForm::TVSrcForm(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::VSrcForm>()) {
    ui->setupUi(this);
    ui->Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

TVSrcForm::~TVSrcForm() = default;

void TVSrcForm::SetLines(const TStringList& lines) {
    std::vector<std::string> v;
    for (int i = 0; i < lines.Count(); ++i) v.push_back(lines[i]);
    SetLines(v);
}

void TVSrcForm::SetLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Newlines go only between entries, so {"a","b"} becomes "a\nb" with no trailing newline.
        if (i) text += '\n';
        text += lines[i];
    }
    ui->Memo1->setPlainText(ToQString(text));
}

std::vector<std::string> TVSrcForm::Lines() const {
    std::vector<std::string> out;
    const QString text = ui->Memo1->toPlainText();
    // An empty memo gives no lines rather than one empty line, so SetLines({""}) reads back as an
    // empty vector.
    if (text.isEmpty()) return out;
    for (const QString& p : text.split(QLatin1Char('\n'))) out.push_back(FromQString(p));
    return out;
}

QPlainTextEdit* TVSrcForm::Memo1() const { return ui->Memo1; }
QPushButton* TVSrcForm::Button1() const { return ui->Button1; }

void TVSrcForm::Button1Click() { close(); }
