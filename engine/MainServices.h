#pragma once
// What the lower folders need of the main window and of its document windows: the only way
// authoring, network and imaging code reaches them (never the main window's class). The main
// window implements it and registers itself at start-up; until then (and in tests that build no main
// window) MainServices() is null. A caller that finds a service missing (Provides() false)
// keeps its command disabled rather than pretending to have done the work.

#include <string>

class TSetupManager;
class TVeHtmlEditor;

enum class TMainService {
    ActiveEditor,    // the editor of the active document window
    Insert,          // InsertAtCaret, InsertTagPair
    OpenDocument,    // documents open in their own windows
    BrowserPreview,  // OpenInBrowser
    Help,            // ShowHelpTopic
    EditorPosition   // GotoEditorPosition
};

class TMainServices {
public:
    virtual ~TMainServices() = default;

    // True when the service can do its work now.
    virtual bool Provides(TMainService service) const = 0;

    // The program-wide settings store, alive from start-up to shutdown.
    virtual TSetupManager* SetupManager() = 0;
    // The editor of the active document window; null when the active child is not a document.
    virtual TVeHtmlEditor* ActiveEditor() = 0;
    // Inserts text at the active document's caret (replacing its selection); nothing without
    // an active document.
    virtual void InsertAtCaret(const std::string& text) = 0;
    // Wraps the active document's selection in the pair, or inserts both with the caret between
    // them; nothing without an active document.
    virtual void InsertTagPair(const std::string& opening, const std::string& closing) = 0;
    // Opens a file in a new document window (AsNew: a new untitled document); the main window
    // reports a missing file or an already open copy itself.
    virtual void OpenDocument(const std::string& fileName, bool asNew) = 0;
    // Opens a local file or a web address in the configured browser.
    virtual void OpenInBrowser(const std::string& target) = 0;
    // Shows the help page of a topic ("table_designer", "body", "hr" ...).
    virtual void ShowHelpTopic(const std::string& topic) = 0;

    // --- settings changes (the preferences dialog) ------------------------------------------
    // A setting that the open documents take over at once, before it is stored.
    enum class TDocumentSetting { WordWrap, BoldTags, TabSize };
    // Every open document window takes the value now (Booleans as 0 and 1).
    virtual void ApplyDocumentSetting(TDocumentSetting setting, int value) { (void)setting, (void)value; }
    // The settings store changed: the main window's panels and every open document follow it.
    virtual void SettingsChanged() {}

    // --- positions in documents (the syntax check and search result windows) ----------------
    // Puts the editor's caret on paragraph para (from 1) at position pos (from 1; both clamped to
    // the text), marks that line, scrolls it into view and focuses the editor. Nothing when the
    // editor is not one of the open documents.
    virtual void GotoEditorPosition(TVeHtmlEditor* editor, int para, int pos) = 0;
    // Brings the open document of that name to the front, or opens it; then, with text given,
    // searches it from the start of the document.
    virtual void ShowFileAndFind(const std::string& fileName, const std::string& text) = 0;
};

// The registered services; null before the main window registers itself and after it is gone.
TMainServices* MainServices();
void SetMainServices(TMainServices* services);
