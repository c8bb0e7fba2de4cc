#pragma once
// "Open URL": asks for a web address, offering the addresses entered before ("URLS.HIS" in the
// working folder); OK adds a new address to that history.

#include <QDialog>
#include <memory>
#include <string>

#include "platform/Classes.h"

namespace Ui { class OpenURL; }

class TOpenURL : public QDialog {
    Q_OBJECT
public:
    explicit TOpenURL(QWidget* owner = nullptr);
    ~TOpenURL() override;

    std::string URL() const;
    void OKBtnClick();

    std::unique_ptr<Ui::OpenURL> ui;

private:
    TStringList FURLs;
};

// Shows the dialog; true with the address on OK (an empty address counts as cancelled).
bool AskOpenURL(QWidget* owner, std::string& url);
