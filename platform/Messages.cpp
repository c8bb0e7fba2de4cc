/*
 * Delivers internal messages to TMessageTarget handlers, either at once or through Qt's event
 * queue. Send calls OnMessage directly and returns the Result it set (0 if there is no handler).
 * Post wraps a copy in a custom event, which event() later unwraps. PostToUiThread queues a
 * function on an object's thread.
 */
#include "Messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

namespace {
const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent : public QEvent {
public:
    explicit MessageEvent(const TMessage& m) : QEvent(kMessageEvent), Msg(m) {}
    TMessage Msg;
};
}  // namespace

intptr_t TMessageTarget::Send(uint32_t msg, intptr_t wParam, intptr_t lParam) {
    TMessage m{msg, wParam, lParam, 0};
    if (OnMessage) OnMessage(m);
    return m.Result;
}

void TMessageTarget::Post(uint32_t msg, intptr_t wParam, intptr_t lParam) {
    QCoreApplication::postEvent(this, new MessageEvent(TMessage{msg, wParam, lParam, 0}));
}

bool TMessageTarget::event(QEvent* e) {
    if (e->type() == kMessageEvent) {
        // Result changes made by the handler are discarded, since a posted message has no caller
        // waiting.
        TMessage m = static_cast<MessageEvent*>(e)->Msg;
        if (OnMessage) OnMessage(m);
        return true;
    }
    return QObject::event(e);
}

void PostToUiThread(std::function<void()> fn, QObject* context) {
    QObject* target = context ? context : QCoreApplication::instance();
    QMetaObject::invokeMethod(target, std::move(fn), Qt::QueuedConnection);
}
