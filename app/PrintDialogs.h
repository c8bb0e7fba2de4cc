#pragma once
// The print and printer set-up dialogs of Qt's print support, behind the dialog seam: while a
// TDialogScript is active nothing is shown, the call is recorded ("Print", "PrintSetup") and
// answered from the script; an accepted answer whose text names a file makes the printer write
// a PDF file of that name.

#include <string>

class QPrinter;

// True when the user chose to print.
bool ExecutePrintDialog(QPrinter& printer);
// True when the user accepted the settings.
bool ExecutePrintSetupDialog(QPrinter& printer);
