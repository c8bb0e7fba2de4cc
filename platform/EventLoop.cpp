/*
 * Keeps the application title in a function-local static and lets code without windows wait on or
 * drain Qt events. WaitUntil checks done between rounds that each handle events for up to 20 ms,
 * until the deadline passes.
 */
#include "EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace {
std::string& Title() {
    static std::string t = "Velmora";
    return t;
}
}  // namespace

std::string ApplicationTitle() { return Title(); }
void SetApplicationTitle(const std::string& title) { Title() = title; }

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
