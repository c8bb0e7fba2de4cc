#pragma once
// The application object: an exception that reaches the event loop is shown in an error box
// (EAbort silently) and the loop goes on.

#include <QApplication>
#include <chrono>
#include <functional>
#include <string>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the exception's message in an error box (nothing for EAbort).
    static void ShowException(const std::exception& e);
};

// The title of the application (message-box captions), "Velmora" until the main window sets it.
std::string ApplicationTitle();
void SetApplicationTitle(const std::string& title);

// Runs the event loop until done() is true or the deadline passes; true when done() became
// true. Use only where a call must wait for a reply that arrives through the event loop.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
// Handles pending events once.
void ProcessMessages();
