#pragma once
// What a document window asks of the window that holds it: the settings, its number and key
// controller, the preview check marks, its tab, the status bar and the recent-files list. The
// main window implements it; a document window never reaches into the main window's members.

#include <QIcon>
#include <QSize>
#include <cstdint>
#include <string>

struct TFindRequest;
class TSetupManager;
class TVeController;

class TDocumentHost {
public:
    virtual ~TDocumentHost() = default;

    // The program-wide settings store; null after shutdown has begun.
    virtual TSetupManager* SetupManager() = 0;
    // The running number the next document window (and its tab) gets.
    virtual int32_t NextDocumentNumber() const = 0;
    // The key-command controller shared by all editors.
    virtual TVeController* KeyController() const = 0;
    // The size of the area the document windows live in.
    virtual QSize DocumentArea() const = 0;

    // The check marks of View > Preview window and View > View images.
    virtual void CheckPreviewItems(bool preview, bool images) = 0;
    virtual void UncheckPreviewItem() = 0;

    // The tab of a document, found by the document's number.
    virtual void SelectDocumentTab(int32_t number) = 0;
    virtual void RenameDocumentTab(int32_t number, const std::string& fileName) = 0;
    virtual void RemoveDocumentTab(int32_t number) = 0;

    // The status bar: caret position, modified mark and file kind panels; the one-line hint.
    virtual void ShowDocumentStatus(const std::string& position, const std::string& modified,
                                    const std::string& kind) = 0;
    virtual void RepaintStatus() = 0;
    virtual void ShowHint(const std::string& hint) = 0;
    virtual void ClearHint() = 0;

    // A document was saved under a new name: it joins the recent files.
    virtual void DocumentSavedAs(const std::string& fileName) = 0;
    // The commands follow the document's state.
    virtual void UpdateMenuItems() = 0;

    // The markup command that ran last in any document (its item's name; empty: none yet),
    // which Repeat Last Markup runs again on the active document.
    virtual void MarkupCommandRan(const std::string& name) = 0;
    virtual std::string LastMarkupCommand() const = 0;

    // The window's replace dialog, shown (titled "Find and Replace") for the document's Find
    // and Replace commands; gives the options it shows. Its searches come back to the active
    // document window.
    virtual TFindRequest ShowReplaceDialog() = 0;
    // The text of the last search, which Find Next repeats.
    virtual std::string& FindDialogText() = 0;

    // --- the context menu's custom items ----------------------------------------------------
    // Where a custom item's command is looked up: the window's menu items and tool-bar buttons,
    // or its custom button bar.
    enum class TCommandPlace { Window, CustomBar };
    // The command of that name (letter case ignored) in that place: its caption and picture;
    // false when there is none.
    virtual bool FindCommand(TCommandPlace place, const std::string& name, std::string& caption, QIcon& icon) {
        (void)place, (void)name, (void)caption, (void)icon;
        return false;
    }
    // Clicks it; false when there is none.
    virtual bool ClickCommand(TCommandPlace place, const std::string& name) {
        (void)place, (void)name;
        return false;
    }
    // The help pages that hold a word, in the help window.
    virtual void SearchHelp(const std::string& word) { (void)word; }
    // A file dialog of the document moved to another folder: the file panel may follow it.
    virtual void FileDialogFolderChanged(const std::string& folder) { (void)folder; }
};
