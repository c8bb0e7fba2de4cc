/*
 * Both print dialogs go through Scripted first, which answers from an active dialog script instead
 * of showing anything. Only when no script is active does Qt's real dialog run on the printer.
 */
#include "PrintDialogs.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/Dialogs.h"
#include "platform/QtDialogs.h"
#include "platform/Win1252.h"

namespace {

// Returns whether a script handled the call, with the answer placed in accepted. The printer is
// switched to PDF output only when the answer is accepted and its text names a file.
bool Scripted(QPrinter& printer, const char* kind, bool& accepted) {
    TDialogScript* s = TDialogScript::Active();
    if (!s) return false;
    const TDialogAnswer a = s->Take(TDialogRecord{kind, "", "", 0, 0, false});
    accepted = a.Accept;
    if (accepted && !a.Text.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(PathToQ(a.Text));
    }
    return true;
}

}  // namespace

bool ExecutePrintDialog(QPrinter& printer) {
    bool accepted = false;
    if (Scripted(printer, "Print", accepted)) return accepted;
    QPrintDialog dlg(&printer, DialogParent());
    return dlg.exec() == QDialog::Accepted;
}

bool ExecutePrintSetupDialog(QPrinter& printer) {
    bool accepted = false;
    if (Scripted(printer, "PrintSetup", accepted)) return accepted;
    QPageSetupDialog dlg(&printer, DialogParent());
    return dlg.exec() == QDialog::Accepted;
}
