#pragma once
// The application object: an exception that reaches the event loop is shown in an error box
// (EAbort silently) and the loop goes on. Made, it puts the Qt dialogs behind the dialog
// functions of Dialogs.h.

#include <QApplication>
#include <string>

#include "EventLoop.h"

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the exception's message in an error box (nothing for EAbort).
    static void ShowException(const std::exception& e);
};
