/*
 * Asks for an address, offering earlier ones from URLS.HIS in the working folder. OK records the
 * trimmed address in that history before accepting, and AskOpenURL reads it afterwards.
 */
#include "OpenURL.h"

#include "DlgUtil.h"
#include "authoring/History.h"
#include "engine/Setup.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_OpenURL.h"

namespace {
std::string HistoryFile() { return Setup::GetWorkingDir() + "URLS.HIS"; }
}  // namespace

TOpenURL::TOpenURL(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::OpenURL>()) {
    ui->setupUi(this);
    LoadHistory(HistoryFile(), FURLs);
    for (int i = 0; i < FURLs.Count(); ++i) ui->URLCombo->addItem(ToQString(FURLs[i]));
    // No history entry is selected at first, so the field starts empty.
    ui->URLCombo->setCurrentIndex(-1);
    WireDialogButtons(this, nullptr, ui->CancelBtn);
    // A failed history write is reported but does not stop the dialog from closing.
    connect(ui->OKBtn, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        accept();
    });
}

TOpenURL::~TOpenURL() = default;

std::string TOpenURL::URL() const { return Trim(FieldText(ui->URLCombo)); }

void TOpenURL::OKBtnClick() {
    try {
        RememberHistoryEntry(HistoryFile(), FURLs, URL());
    } catch (const Exception& e) {
        MessageDlg(e.Message, mtError, mbOK);
    }
}

bool AskOpenURL(QWidget* owner, std::string& url) {
    TOpenURL dlg(owner);
    if (!RunCentered(dlg) || dlg.URL().empty()) return false;
    url = dlg.URL();
    return true;
}
