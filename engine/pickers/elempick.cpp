/*
 * The element picker dialog: its constructor fills the list from the element table in table order,
 * so a top-level row's index is its ElementTable index, and the other methods rely on that when
 * they turn a row back into a table entry. Choosing a row writes "<name>" into the edit field and
 * sets EndTag. Each press of the attributes button rebuilds the one menu for the selected element.
 * Menu picks rewrite the edit field's tag through THTMLTag. done reads StartTag from the edit
 * field again, so text typed by hand after the last pick is kept.
 */
#include "elempick.h"

#include <QMenu>

#include "engine/elemtab.h"
#include "engine/parsutil.h"
#include "platform/Win1252.h"
#include "tagmenu.h"
#include "ui_elempick.h"

TElementPicker::TElementPicker(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TElementPicker>()), FMenu(new QMenu(this)) {
    ui->setupUi(this);
    FMenu->setObjectName(QStringLiteral("AttributesMenu"));
    for (int i = 0, n = ElementCount(); i < n; ++i) {
        const TElementRow& r = ElementTable[static_cast<size_t>(i)];
        new QTreeWidgetItem(ui->ElementList, QStringList{ToQString(r.Name), ToQString(r.Description)});
    }
    ui->ElementList->resizeColumnToContents(0);
    // Any change of the current row, whether by mouse, keyboard or SelectElement, runs
    // ElementListClick.
    connect(ui->ElementList, &QTreeWidget::currentItemChanged, this, [this] { ElementListClick(); });
    connect(ui->AttributesButton, &QPushButton::clicked, this, [this] { AttributesButtonClick(); });
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TElementPicker::~TElementPicker() = default;

std::string TElementPicker::TagText() const { return FromQString(ui->TagEdit->text()); }
void TElementPicker::SetTagText(const std::string& text) { ui->TagEdit->setText(ToQString(text)); }

void TElementPicker::SelectElement(int Index) {
    // An index out of range gives no item, and the selection stays as it was.
    if (QTreeWidgetItem* item = ui->ElementList->topLevelItem(Index)) ui->ElementList->setCurrentItem(item);
}

std::string TElementPicker::SelectedName() const {
    const int i = ui->ElementList->indexOfTopLevelItem(ui->ElementList->currentItem());
    // With no current row the index is -1, which gives an empty name.
    return i >= 0 && i < ElementCount() ? ElementTable[static_cast<size_t>(i)].Name : std::string();
}

void TElementPicker::ElementListClick() {
    const int i = ui->ElementList->indexOfTopLevelItem(ui->ElementList->currentItem());
    if (i < 0 || i >= ElementCount()) return;
    const TElementRow& r = ElementTable[static_cast<size_t>(i)];
    SetTagText("<" + r.Name + ">");
    // An element marked Empty clears EndTag, so the previous element's closing tag never stays
    // behind.
    EndTag = r.Empty ? std::string() : "</" + r.Name + ">";
    StartTag = TagText();
}

void TElementPicker::BuildMenu() {
    BuildAttributeMenu(
        FMenu, SelectedName(), [this](const std::string& a, const std::string& v) { ValueClick(a, v); },
        [this](const std::string& a) { AttrClick(a); });
}

void TElementPicker::AttributesButtonClick() {
    // The menu is rebuilt on every press so that it matches the element selected now.
    BuildMenu();
    // The menu opens below the button, at its bottom-left corner in screen coordinates.
    FMenu->popup(ui->AttributesButton->mapToGlobal(QPoint(0, ui->AttributesButton->height())));
}

void TElementPicker::AttrClick(const std::string& Attr) {
    // With an empty edit field there is no tag to add the attribute to.
    if (TagText().empty()) return;
    THTMLTag tag(TagText());
    // The value is two quote characters, which leaves an empty quoted value to fill in.
    tag.SetAttrValue(Attr, "\"\"");
    SetTagText(tag.GetText());
}

void TElementPicker::ValueClick(const std::string& Attr, const std::string& Value) {
    if (Attr.empty() || TagText().empty()) return;
    THTMLTag tag(TagText());
    // The value is quoted here, so for "center" the stored value is "center" with its quotes.
    tag.SetAttrValue(Attr, "\"" + Value + "\"");
    SetTagText(tag.GetText());
}

void TElementPicker::done(int r) {
    // done runs for OK, Cancel and closing alike, so StartTag is the edit text however the dialog
    // ends.
    StartTag = TagText();
    QDialog::done(r);
}
