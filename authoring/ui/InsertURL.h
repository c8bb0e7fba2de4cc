#pragma once
// "Link to URL": an address built from a type, a host and a file, with the address and host
// histories of the configuration folder ("URLS.HIS", "HOSTS.HIS"), and a target.

#include <QDialog>
#include <memory>
#include <string>

#include "platform/Classes.h"

namespace Ui { class InsertURLBox; }

class TInsertURLBox : public QDialog {
    Q_OBJECT
public:
    explicit TInsertURLBox(QWidget* owner = nullptr);
    ~TInsertURLBox() override;

    std::string URL() const;
    std::string Target() const;
    void SetURL(const std::string& url);
    void SetTarget(const std::string& target);
    // Type + host + "/" + file into the address (type + file without a host).
    void BuildURL();
    // Takes a chosen file: with "Include Local Path" its file URL (type "file://", no host),
    // else its name alone; letter case kept.
    void TakeFile(const std::string& fileName);
    void BrowseBtnClick();
    // Adds a new address and host to their histories and saves them.
    void OKBtnClick();

    std::unique_ptr<Ui::InsertURLBox> ui;

private:
    TStringList FURLs, FHosts;
};

// Link2: the start tag of a link, "<A HREF="url"" + TARGET when given + ">", edited from a
// selected A tag (its HREF and TARGET) when tag is one. False when cancelled.
bool EditLink(QWidget* owner, const std::string& tag, std::string& startTag);
