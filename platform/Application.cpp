#include "Application.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <cstdio>

#include "Dialogs.h"
#include "SysUtils.h"

namespace {
std::string& Title() {
    static std::string t = "Velmora";
    return t;
}
}  // namespace

std::string ApplicationTitle() { return Title(); }
void SetApplicationTitle(const std::string& title) { Title() = title; }

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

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
    if (!msg.empty() && msg.back() != '.') msg += '.';
    MessageDlg(msg, mtError, mbOK);
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() >= timeout.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void ProcessMessages() { QCoreApplication::processEvents(); }
