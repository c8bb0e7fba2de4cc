/*
 * Builds and runs the spell check's correction dialog. The constructor fills the context view with
 * the unknown word highlighted, the suggestion list and the "Change to" field. It wires each
 * action button, and a double-click on a suggestion, to done() with its TSpellAction value, so the
 * dialog's modal result is the chosen action. RunSpellDlg shows the dialog, treats any result that
 * is not an action as Cancel, and reads the replacement text before the dialog is destroyed.
 */
#include "SpellDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>

#include "platform/ShowModal.h"
#include "platform/Win1252.h"
#include "ui_SpellDlg.h"

TSpellDlg::TSpellDlg(const TSpellQuery& query, QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::SpellDlg>()) {
    ui->setupUi(this);
    // The context with the word in bold; everything else as plain text.
    const size_t start = std::min(query.WordStart, query.Context.size());
    const size_t len = std::min(query.Word.size(), query.Context.size() - start);
    // Each part is escaped before the markup is added, so a "<" or "&" in the document shows as
    // text rather than as HTML.
    const QString before = ToQString(query.Context.substr(0, start)).toHtmlEscaped();
    const QString word = ToQString(query.Context.substr(start, len)).toHtmlEscaped();
    const QString after = ToQString(query.Context.substr(start + len)).toHtmlEscaped();
    ui->ContextView->setHtml(before + QStringLiteral("<b><font color=\"red\">") + word + QStringLiteral("</font></b>") + after);
    for (const std::string& s : query.Suggestions) ui->SuggestionsList->addItem(ToQString(s));
    ui->ChangeToEdit->setText(ToQString(query.Suggestions.empty() ? query.Word : query.Suggestions.front()));
    if (!query.Suggestions.empty()) ui->SuggestionsList->setCurrentRow(0);
    // The list reports empty text when it has no current item; the check keeps the field's text in
    // that case.
    connect(ui->SuggestionsList, &QListWidget::currentTextChanged, this,
            [this](const QString& text) { if (!text.isEmpty()) ui->ChangeToEdit->setText(text); });
    connect(ui->SuggestionsList, &QListWidget::itemDoubleClicked, this, [this] { done(saReplace); });
    for (const int action : {saReplace, saReplaceAll, saIgnore, saIgnoreAll, saAdd, saCancel})
        connect(Button(TSpellAction(action)), &QPushButton::clicked, this, [this, action] { done(action); });
    ui->ChangeToEdit->setFocus();
}

TSpellDlg::~TSpellDlg() = default;

std::string TSpellDlg::ChangeTo() const { return FromQString(ui->ChangeToEdit->text()); }

QTextBrowser* TSpellDlg::ContextView() const { return ui->ContextView; }
QLineEdit* TSpellDlg::ChangeToEdit() const { return ui->ChangeToEdit; }
QListWidget* TSpellDlg::SuggestionsList() const { return ui->SuggestionsList; }

QPushButton* TSpellDlg::Button(TSpellAction action) const {
    switch (action) {
    case saReplace: return ui->ReplaceButton;
    case saReplaceAll: return ui->ReplaceAllButton;
    case saIgnore: return ui->IgnoreButton;
    case saIgnoreAll: return ui->IgnoreAllButton;
    case saAdd: return ui->AddButton;
    case saCancel: return ui->CancelButton;
    }
    return nullptr;
}

TSpellAnswer RunSpellDlg(const TSpellQuery& query) {
    TSpellDlg dlg(query, QApplication::activeWindow());
    int result = ShowModal(dlg);
    // Closing the window is Cancel; any other ending is one of the buttons.
    if (result != saReplace && result != saReplaceAll && result != saIgnore && result != saIgnoreAll && result != saAdd)
        result = saCancel;
    TSpellAnswer answer;
    answer.Action = result;
    // The field is read after ShowModal returns, while dlg still exists; other actions leave
    // Replacement empty.
    if (result == saReplace || result == saReplaceAll) answer.Replacement = dlg.ChangeTo();
    return answer;
}
