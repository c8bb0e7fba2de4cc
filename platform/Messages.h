#pragma once
// Window messages that carry work inside the program. A TMessageTarget receives them: Send
// calls its handler at once, Post queues them on the event loop (they arrive in order, after
// what is already queued). A target deleted before a posted message arrives never sees it.

#include <QObject>
#include <cstdint>
#include <functional>

constexpr uint32_t WM_USER = 0x0400;
constexpr uint32_t WM_DROPFILES = 0x0233;
constexpr uint32_t WM_SOCKET_ASYNC = WM_USER + 1;    // socket notifications, WM_USER+1..+3
constexpr uint32_t WM_PROGRESS = WM_USER + 101;      // a percentage for the status bar
constexpr uint32_t WM_LISTVIEW_HEADER = WM_USER + 143;
constexpr uint32_t WM_SHOWTIP = WM_USER + 1003;      // tip of the day after start-up
constexpr uint32_t WM_EDITOR_STATUS = 0x7F02;        // editor caret placed: column, line
constexpr uint32_t WM_SPEEDBAR_NOTIFY = 0xB050;      // tool bar to its setup window
constexpr uint32_t WM_GROUP_BUTTON = 0xB051;         // group-button broadcast
constexpr uint32_t WM_HOOK_ADD = 0xB052;             // to the window-hook list
constexpr uint32_t WM_HOOK_REMOVE = 0xB053;

struct TMessage {
    uint32_t Msg = 0;
    intptr_t WParam = 0;
    intptr_t LParam = 0;
    intptr_t Result = 0;
};

class TMessageTarget : public QObject {
    Q_OBJECT
public:
    explicit TMessageTarget(QObject* parent = nullptr) : QObject(parent) {}
    // Receives every message; set by the owner.
    std::function<void(TMessage&)> OnMessage;

    intptr_t Send(uint32_t msg, intptr_t wParam = 0, intptr_t lParam = 0);
    void Post(uint32_t msg, intptr_t wParam = 0, intptr_t lParam = 0);

protected:
    bool event(QEvent* e) override;
};

// Runs fn on the UI thread after the events already queued (from any thread). With a
// context object, fn is dropped if the context is deleted first.
void PostToUiThread(std::function<void()> fn, QObject* context = nullptr);
