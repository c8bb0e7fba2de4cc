#pragma once
// The event loop as code without windows sees it: the application title that captions carry,
// the wait helper and the handling of pending events. The application object itself (the GUI
// target's TApplication) is needed only by code with windows.

#include <chrono>
#include <functional>
#include <string>

// The title of the application (message-box captions), "Velmora" until the main window sets it.
std::string ApplicationTitle();
void SetApplicationTitle(const std::string& title);

// Runs the event loop until done() is true or the deadline passes; true when done() became
// true. Use only where a call must wait for a reply that arrives through the event loop.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
// Handles pending events once.
void ProcessMessages();
