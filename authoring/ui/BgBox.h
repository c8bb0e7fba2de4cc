#pragma once
// "Document Properties": title, document type, background picture and sound, style sheet, the
// five page colours with a sample, and (through "More...") the four META texts. The caller hands
// in the head text and the BODY tag and, on OK, rewrites the document from what the dialog gives
// back.

#include <QDialog>
#include <memory>
#include <string>

#include "authoring/DocProps.h"
#include "platform/Classes.h"

namespace Ui { class TBackgroundBox; class DocInfoDlg; }

class TDocInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TDocInfoDlg(QWidget* owner = nullptr);
    ~TDocInfoDlg() override;
    std::unique_ptr<Ui::DocInfoDlg> ui;
};

class TTBackgroundBox : public QDialog {
    Q_OBJECT
public:
    explicit TTBackgroundBox(QWidget* owner = nullptr);
    ~TTBackgroundBox() override;

    // Fills the dialog: the document type, the head's values and, unless the document is a
    // frameset, the BODY tag's.
    void Setup(bool frameset, const std::string& docType, const std::string& head, const std::string& bodyTag);
    // The dialog's values as they stand now.
    TDocProps Props() const;
    std::string DocType() const;
    // Built by OK: the BODY and BGSOUND tags; the document types written to the settings.
    std::string BodyTag;
    std::string BGSoundTag;

    void ColorButtonClick(TColor TDocProps::*which);
    void DefaultsButtonClick();
    void DocInfoButtonClick();
    void NewDocTypeButtonClick();
    void ImageBrowseButtonClick();
    void SoundBrowseButtonClick();
    void CSSBrowseButtonClick();
    void OKBtnClick();

    std::unique_ptr<Ui::TBackgroundBox> ui;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PaintSample();
    TDocProps FProps;  // colours and META texts (the edits hold the rest)
    TStringList FDocTypes;
    bool FFrameset = false;
};

struct TDocPropsResult {
    std::string DocType, Title, StyleSheet, Keywords, Description, Author, Owner;
    std::string BGSoundTag;  // empty without a sound
    std::string BodyTag;     // empty for a frameset document
};

// Shows the dialog for a document; true with what to write on OK.
bool EditDocumentProperties(QWidget* owner, bool frameset, const std::string& docType, const std::string& head,
                            const std::string& bodyTag, TDocPropsResult& result);
