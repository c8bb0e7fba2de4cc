#pragma once
// A window of the main window, other than a document window, that keeps a file of its own (the
// style sheet editor). File > Save, Save As and Save All reach such windows through this
// interface alone, so the main window needs no knowledge of their classes.

class TSaveableWindow {
public:
    virtual ~TSaveableWindow() = default;
    // Saves under the window's file name, asking for one when it has none; false when nothing
    // was saved (cancelled, or the error has been shown).
    virtual bool SaveWindow() = 0;
    // Saves under a name the user chooses; false when cancelled or failed.
    virtual bool SaveWindowAs() = 0;
    // The window holds changes not yet saved.
    virtual bool WindowModified() const = 0;
};
