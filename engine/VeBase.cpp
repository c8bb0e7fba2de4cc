/*
 * Builds controllers. Each controller owns a new command processor, which starts with the three
 * built-in tables, and a new timer pool whose triggers are all passed on to OnTimerTrigger. The
 * two factories differ only in the entries they add to "Default".
 */
#include "VeBase.h"

#include "platform/VirtualKeys.h"

TVeController::TVeController(QObject* Owner)
    : QObject(Owner), FEntryCommands(std::make_unique<TVeCommandProcessor>()), FTimerPool(std::make_unique<TVeTimerPool>()) {
    // OnTimerTrigger is checked at each trigger, so it can be set or cleared after construction.
    FTimerPool->OnAllTriggers = [this](int h, int64_t elapsed, uint16_t interval) {
        if (OnTimerTrigger) OnTimerTrigger(h, elapsed, interval);
    };
}

TVeController::~TVeController() = default;

bool TVeController::IsSpecialControl(QObject* Control) const {
    if (Control && (Control == BtnCancel || Control == BtnHelp || Control == BtnRestore)) return true;
    bool special = false;
    if (OnIsSpecialControl) OnIsSpecialControl(Control, special);
    return special;
}

TVeController* CreateMainController(QObject* Owner) {
    auto* c = new TVeController(Owner);
    c->setObjectName("MainController");
    for (int i = 0; i < 26; ++i)
        c->EntryCommands().AddCommand("Default", TVeCommandEntry{'Q', ssCtrlBit, static_cast<uint8_t>('A' + i), 0,
                                                                static_cast<uint16_t>(ccUserFirst + i)});
    return c;
}

TVeController* CreateDocumentController(QObject* Owner) {
    auto* c = new TVeController(Owner);
    c->EntryCommands().AddCommand("Default", TVeCommandEntry{'Q', ssCtrlBit, 0, 0, ccUserFirst});
    return c;
}
