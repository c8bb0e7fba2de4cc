/*
 * Runs a dialog modally, or takes its result from the active test script, and turns Qt's accepted
 * and rejected codes into mrOk and mrCancel.
 */
#include "ShowModal.h"

#include "Dialogs.h"
#include "Win1252.h"

int ShowModal(QDialog& dialog) {
    if (TDialogScript* script = TDialogScript::Active()) {
        TDialogAnswer a = script->Take(TDialogRecord{"ShowModal", FromQString(dialog.objectName()),
                                                     FromQString(dialog.windowTitle()), 0, 0, false});
        return a.Result;
    }
    int r = dialog.exec();
    if (r == QDialog::Accepted) return mrOk;
    if (r == QDialog::Rejected) return mrCancel;
    return r;
}
