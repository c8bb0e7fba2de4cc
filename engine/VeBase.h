#pragma once
// The controller that every editor control refers to: the key-to-command tables
// (EntryCommands), a timer pool, and the insert state shared by its editors.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "VeCmd.h"
#include "VeTimer.h"

class TVeController : public QObject {
    Q_OBJECT
public:
    explicit TVeController(QObject* Owner = nullptr);
    ~TVeController() override;

    TVeCommandProcessor& EntryCommands() { return *FEntryCommands; }
    int Epoch() const { return FEpoch; }
    void SetEpoch(int v) { if (v >= 1600 && v <= 3999) FEpoch = v; }  // others ignored
    std::string Version() const { return "2.16"; }
    TVeTimerPool& TimerPool() { return *FTimerPool; }

    // Optional controls; the references clear themselves when the controls are freed.
    QPointer<QObject> BtnCancel, BtnHelp, BtnRestore;
    // True for BtnCancel, BtnHelp or BtnRestore; otherwise what OnIsSpecialControl says.
    bool IsSpecialControl(QObject* Control) const;

    // The insert state that the editors of this controller share (handed over on focus changes).
    bool InsertMode = true;

    std::function<void(QObject* Sender, uint16_t Code)> OnError;
    std::function<void(QObject* Sender)> OnDelayNotify;
    std::function<void(QObject* Control, bool& Special)> OnIsSpecialControl;
    std::function<void(QObject* Sender)> OnPostEdit;
    std::function<void(QObject* Sender)> OnPreEdit;
    TTriggerEvent OnTimerTrigger;

private:
    std::unique_ptr<TVeCommandProcessor> FEntryCommands;
    std::unique_ptr<TVeTimerPool> FTimerPool;
    int FEpoch = 1900;
};

// The main window's controller "MainController": the built-in tables, with "Default" extended
// by Ctrl+Q followed by A..Z (second key without shift) as the user commands 256..281.
TVeController* CreateMainController(QObject* Owner);
// A document window's own controller: Ctrl+Q alone is the user command 256.
TVeController* CreateDocumentController(QObject* Owner);
