#pragma once
// TInsertImageBox ("Inline Image"): builds an IMG tag from its fields and keeps it, always up
// to date, in the tag box; the caller reads the tag box after OK. Tags that were accepted are
// kept in the history file "IMAGES.HIS" of the working folder (one tag a line, oldest first)
// and offered in the tag box's list.
//
// SRC: a URL (a scheme before "://") goes in as typed. Anything else is a local file: with no
// box checked only its file name; with "Relative Path" the path as typed; with "Include Local
// Path" a file URL of the full path. Back slashes become '/', and the colon of a drive letter
// becomes '|'.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

namespace Ui { class InsertImageBox; }
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// What an IMG tag is built from.
struct TImageTagFields {
    std::string Src;
    bool IncludeLocalPath = false;
    bool RelativePath = false;
    std::string Alt, Align, Width, Height, Border, VSpace, HSpace;
    std::string UseMap;  // a map name, without "#"
    bool IsMap = false;
};

// The SRC value of a typed or browsed name under the two path boxes (rule above).
std::string ImageSrcValue(const std::string& Src, bool IncludeLocalPath, bool RelativePath);
// <IMG SRC="..."> with ALT, ALIGN, WIDTH, HEIGHT, BORDER, VSPACE, HSPACE, USEMAP="#..." for
// the fields that are not empty, in that order, then ISMAP.
std::string BuildImageTagText(const TImageTagFields& Fields);

// The history file of the working folder as it is now.
std::string ImageHistoryFile();

class TInsertImageBox : public QDialog {
    Q_OBJECT
public:
    explicit TInsertImageBox(QWidget* owner = nullptr);
    ~TInsertImageBox() override;

    // An IMG tag to edit; empty for a new image. Read when the dialog is shown.
    std::string TagText;

    void FormCreate();
    void FormShow();
    void BuildImageTag();
    void BrowseButtonClick();
    void UpdateURL() { BuildImageTag(); }
    void SrcEditChange() { BuildImageTag(); }
    void IncludeLocalPathCheckClick() { BuildImageTag(); }
    void IsMapCheckClick();
    void OkButtonClick();
    void HelpButtonClick();

    // The tag as the tag box holds it.
    std::string Tag() const;
    // The fields as they stand now.
    TImageTagFields Fields() const;

    QLineEdit* SrcEdit() const;
    QComboBox* AlignCombo() const;
    QLineEdit* WidthEdit() const;
    QLineEdit* HeightEdit() const;
    QLineEdit* BorderEdit() const;
    QLineEdit* VSpaceEdit() const;
    QLineEdit* HSpaceEdit() const;
    QLineEdit* AltEdit() const;
    QComboBox* UseMapCombo() const;
    QCheckBox* IsMapCheck() const;
    QCheckBox* IncludeLocalPathCheck() const;
    QCheckBox* RelativePathCheck() const;
    QComboBox* TagCombo() const;
    QPushButton* BrowseButton() const;
    QPushButton* OKButton() const;
    QPushButton* CancelButton() const;
    QPushButton* HelpButton() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::InsertImageBox> ui;
    bool FShown = false;
};

// The caller protocols. A picture file: the dialog starts with the name in the image field.
// An existing tag: the dialog reads it (TagText), with the document's map names offered. True
// on OK with the tag to insert.
bool ShowInsertImageBox(QWidget* owner, const std::string& fileName, std::string& tag);
bool EditImageTag(QWidget* owner, const std::string& tagText, const std::vector<std::string>& mapNames,
                  std::string& tag);
