/*
 * Helpers the authoring dialogs share: wiring the standard buttons, reaching help through the main
 * window's services, moving field text between Qt strings and the program's std::string text,
 * browsing for a file, and asking the unsaved-changes question.
 */
#include "DlgUtil.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "engine/MainServices.h"
#include "engine/pickers/StuffWidgets.h"
#include "platform/Dialogs.h"
#include "platform/QtDialogs.h"
#include "platform/ShowModal.h"
#include "platform/Win1252.h"

// Pairs of a description and its patterns, separated by '|', with the patterns joined by ';'.
const char* const kPictureFileFilter =
    "Pictures (*.gif *.jpg *.jpeg *.png *.bmp)|*.gif;*.jpg;*.jpeg;*.png;*.bmp|All files (*.*)|*.*";

void OpenHelpTopic(const std::string& topic) {
    if (TMainServices* s = MainServices(); s && s->Provides(TMainService::Help)) s->ShowHelpTopic(topic);
}

void WireDialogButtons(QDialog* dialog, QPushButton* ok, QPushButton* cancel, QPushButton* help,
                       const char* helpTopic) {
    if (ok) QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    if (cancel) QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    if (help) {
        // The topic is copied into the lambda, so helpTopic need not outlive this call; a null
        // topic becomes an empty one.
        const std::string topic = helpTopic ? helpTopic : "";
        QObject::connect(help, &QPushButton::clicked, dialog, [topic] { OpenHelpTopic(topic); });
    }
}

std::string FieldText(const QLineEdit* edit) { return FromQString(edit->text()); }
std::string FieldText(const QComboBox* combo) { return FromQString(combo->currentText()); }
void SetFieldText(QLineEdit* edit, const std::string& text) { edit->setText(ToQString(text)); }
void SetFieldText(QComboBox* combo, const std::string& text) {
    if (combo->isEditable()) {
        combo->setEditText(ToQString(text));
    } else {
        // Text missing from a fixed list makes findText give -1, which leaves the combo with no
        // current item; MatchFixedString matches without regard to case.
        combo->setCurrentIndex(combo->findText(ToQString(text), Qt::MatchFixedString));
    }
}

bool BrowseForFile(const std::string& title, const std::string& filter, const std::string& initialDir,
                   std::string& fileName) {
    TFileDialogOptions o;
    o.Title = title;
    o.Filter = filter;
    o.InitialDir = initialDir;
    if (!OpenFileDialog(o)) return false;
    fileName = o.FileName;
    // OK with an empty file name still counts as false.
    return !fileName.empty();
}

bool MayCloseAfterSaveQuestion(const std::string& question, const std::function<bool()>& save) {
    switch (MessageDlg(question, mtConfirmation, mbYesNoCancel)) {
    case mrYes: return save();
    case mrNo: return true;
    // Cancel, and any result other than Yes or No, keeps the window open.
    default: return false;
    }
}

void CenterOverMainWindow(QWidget* dialog) {
    if (QWidget* main = DialogParent()) CenterDialogOver(dialog, main);
}

bool RunCentered(QDialog& dialog) {
    CenterOverMainWindow(&dialog);
    return ShowModal(dialog) == mrOk;
}
