#pragma once
// TTabbedNotebookDlg, "Preferences": the modal dialog in which the user edits the program's
// options on six pages (Options, Directories, Colors, Keyboard, File Dialog Filters, Syntax
// Checking). It reads its controls from the settings store when it is made and writes them back
// when it closes with OK; "Word wrap" and "Bold tags" act on the open documents at once as they
// are clicked, and closing with Cancel gives the documents their stored state again.
//
// Closing (by either button) is refused while the working folder names a folder that does not
// exist; otherwise that folder becomes the working directory, for OK and Cancel alike. With OK
// the values are stored only once the folder has been found, so a refused close stores nothing.
//
// The open documents and the main window are reached through TMainServices only. (The program
// paths of the same unit live in engine/Setup.h.)

#include <QDialog>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"

class QPainter;
class TSetupManager;
namespace Ui { class TabbedNotebookDlg; }

// The SGML validator of this system: "onsgmls" found on PATH, and the first of DataDirs that
// holds an SGML catalog ("sgml.soc" or "catalog") with that catalog. A part not found is empty.
struct TValidatorPaths {
    std::string Program;
    std::string CatalogDir;
    std::string Catalog;
};
// The folders of the system's SGML data for HTML, in the order they are tried.
std::vector<std::string> SystemSgmlDataDirs();
TValidatorPaths FindSgmlValidator(const std::vector<std::string>& DataDirs = SystemSgmlDataDirs());

// The extension list's contents when the settings hold none: ".htm", ".html" and ".asp" checked,
// ".css" and ".txt" not.
struct TExtensionDefault {
    const char* Name;
    bool Checked;
};
extern const TExtensionDefault kDefaultExtensions[5];

class TTabbedNotebookDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTabbedNotebookDlg(TSetupManager& setup, QWidget* owner = nullptr);
    ~TTabbedNotebookDlg() override;

    // --- handlers, under their given names ---------------------------------------------------
    void FormCreate();
    // False keeps the dialog open (a working folder that does not exist).
    bool FormCloseQuery();
    // Stores every control's value (run by an OK close once FormCloseQuery allowed it).
    void OKBtnClick();
    void HelpBtnClick();
    void WordWrapClick();
    void BoldTagsClick();
    void TestProgBrowseBtnClick();
    void ImageEditorBrowseButtonClick();
    void WorkDirButtonClick();
    void ConfigButtonClick();
    void CustomDictButtonClick();
    void UseNetscapeRadioClick();
    void UseIExploreRadioClick();
    void UseOtherRadioClick();
    void PaintBox1Paint(QPainter& canvas);
    void NormalButtonClick();
    void TagsButtonClick();
    void EntitiesButtonClick();
    void QuoteButtonClick();
    void SHExtAddButtonClick();
    void SHExtRemoveButtonClick();
    void UseSPCheckClick();
    void SPDirButtonClick();
    void NSGMLSPathButtonClick();
    void SPCatalogDirButtonClick();
    void SGMLCatalogButtonClick();

    // The syntax colours being edited: text, tags, entities, quoted values.
    TColor EditedColor(int which) const { return FColors[static_cast<size_t>(which)]; }
    // The help topic of a page ("" for the pages without one).
    static std::string HelpTopic(int page);
    // The default file extension as stored: a leading "." dropped.
    static std::string StoredExtension(const std::string& text);

    // The dialog closes through here: FormCloseQuery first, then the OK handler or, for Cancel,
    // the open documents' wrap and bold state put back.
    void done(int r) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void PickColor(int which);
    // An open-file dialog (the current folder stays as it is); the chosen name, or empty.
    std::string BrowseFile(const std::string& title, const std::string& filter, const std::string& initialDir);
    // The folder chooser starting at start; empty when cancelled.
    std::string BrowseDir(const std::string& title, const std::string& start);
    void UndoLiveChanges();

    TSetupManager& FSetup;
    std::unique_ptr<Ui::TabbedNotebookDlg> ui;
    std::array<TColor, 4> FColors{};
    int FInitialTabWidth = 8;
};
