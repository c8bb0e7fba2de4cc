/*
 * Routes every event through notify, where an exception from a handler is caught and shown and the
 * event is reported as unhandled; destruction clears the dialog windows.
 */
#include "Application.h"

#include "Dialogs.h"
#include "QtDialogs.h"
#include "SysUtils.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) { InstallQtDialogs(); }

TApplication::~TApplication() { SetDialogWindows(nullptr); }

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowException(Exception("An unknown error occurred"));
    }
    return false;
}

void TApplication::ShowException(const std::exception& e) {
    if (dynamic_cast<const EAbort*>(&e)) return;
    std::string msg = e.what();
    // A full stop is added only when missing: Disk full becomes Disk full.
    if (!msg.empty() && msg.back() != '.') msg += '.';
    MessageDlg(msg, mtError, mbOK);
}
