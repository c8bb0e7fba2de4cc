/*
 * Lets several watchers intercept one control's events through a single shared event filter per
 * control. THookList keeps one TControlHook per control; TKitWindowHook::Hook finds or creates it
 * and registers with it. From then on, the hook's eventFilter runs the watchers' before handlers,
 * passes the event to the filters installed earlier and to the control, then runs the after
 * handlers. A hook whose last watcher leaves uninstalls at once and is deleted later from a
 * zero-delay timer. Hook and watcher clear each other's back pointers when either goes.
 */
#include "KitHook.h"

#include <QEvent>
#include <QThread>
#include <QTimer>
#include <QtCore/private/qobject_p.h>
#include <algorithm>

// The hook is a child of its control, so it never outlives it.
TControlHook::TControlHook(QWidget* control) : QObject(control), FControl(control) {}

// FDestroying is set first, so eventFilter, Install and NotifyWatchers do nothing during teardown.
// Clearing each watcher's pointer stops it from reaching this hook once it is freed.
TControlHook::~TControlHook() {
    FDestroying = true;
    THookList::Instance().Remove(this);
    while (!FWatchers.empty()) {
        TKitWindowHook* w = FWatchers.back();
        FWatchers.pop_back();
        w->FControlHook = nullptr;
    }
    Uninstall();
}

// A watcher is listed once however often it is added. Its control becomes the hook's control,
// which moves the filter if it differs.
void TControlHook::AddWatcher(TKitWindowHook* watcher) {
    if (std::find(FWatchers.begin(), FWatchers.end(), watcher) == FWatchers.end()) FWatchers.push_back(watcher);
    watcher->FControlHook = this;
    AttachControl(watcher->FControl);
    Install();
}

// Only uninstalls; deleting the hook is left to the caller through PostRelease.
void TControlHook::RemoveWatcher(TKitWindowHook* watcher) {
    watcher->FControlHook = nullptr;
    auto it = std::find(FWatchers.begin(), FWatchers.end(), watcher);
    if (it != FWatchers.end()) FWatchers.erase(it);
    if (FWatchers.empty()) Uninstall();
}

// The hook leaves the old control's filter list and becomes a child of the new control, so it is
// deleted with that control.
void TControlHook::AttachControl(QWidget* control) {
    if (control == FControl) return;
    Uninstall();
    FControl = control;
    setParent(control);
    if (!FWatchers.empty()) Install();
}

// FInstalled keeps the filter from being installed twice on the same control.
void TControlHook::Install() {
    if (!FControl || FDestroying || FInstalled) return;
    FControl->installEventFilter(this);
    FInstalled = true;
}

void TControlHook::Uninstall() {
    if (FControl && FInstalled) FControl->removeEventFilter(this);
    FInstalled = false;
}

void TControlHook::NotifyWatchers(QEvent* e, bool& handled, bool before) {
    if (FWatchers.empty() || !FControl || FDestroying) return;
    // A copy: a watcher may unregister itself (or another) while it is called.
    std::vector<QPointer<TKitWindowHook>> watchers(FWatchers.rbegin(), FWatchers.rend());
    // Copied in reverse order, so the most recently registered watcher runs first. Watchers that
    // were deleted or moved to another hook are skipped.
    for (auto& w : watchers) {
        if (!w || w->FControlHook != this) continue;
        if (before)
            w->DoBeforeMessage(e, handled);
        else
            w->DoAfterMessage(e, handled);
        if (handled) break;
    }
}

bool TControlHook::eventFilter(QObject* o, QEvent* e) {
    // Deferred deletion is left to Qt's normal handling, so deleteLater on the control still
    // works.
    if (o != FControl || FDestroying || e->type() == QEvent::DeferredDelete) return false;
    bool handled = false;
    QPointer<QObject> guard(o);
    NotifyWatchers(e, handled, true);
    if (handled) return true;
    // A watcher destroyed the control: the event is reported as consumed, so Qt does not deliver
    // it to a freed object.
    if (!guard) return true;
    // What the control had before the hook (the filters installed earlier), then the control's
    // own handling, so that the after pass sees its result.
    PassOn(o, e);
    if (!guard || !FControl) return true;
    bool after = false;
    NotifyWatchers(e, after, false);
    // The event was already delivered in PassOn, so returning false would make Qt deliver it a
    // second time. The after pass's flag only stops the remaining watchers.
    return true;
}

// Filters run from the last installed to the first: those after this hook in the control's list
// were installed before it and stand for the control's previous handling, so each still sees the
// event in its turn, and one that eats it keeps it from the control.
void TControlHook::PassOn(QObject* o, QEvent* e) {
    QList<QPointer<QObject>> filters;
    // Reads the control's own filter list through Qt's private object data and copies it, so
    // filters that change during the loop do not disturb it.
    if (const auto* extra = QObjectPrivate::get(o)->extraData) filters = extra->eventFilters;
    qsizetype i = filters.indexOf(QPointer<QObject>(this));
    QPointer<QObject> guard(o);
    if (i >= 0) {
        for (++i; i < filters.size(); ++i) {
            QObject* f = filters.at(i).data();
            // Skips null entries, this hook, and filters living in another thread.
            if (!f || f == this || f->thread() != o->thread()) continue;
            if (f->eventFilter(o, e)) return;
            if (!guard) return;
        }
    }
    // Called directly, so the control's normal event handling runs with the event as the watchers
    // left it.
    o->event(e);
}

THookList& THookList::Instance() {
    static THookList list;
    return list;
}

TControlHook* THookList::FindHook(const QWidget* control) const {
    if (!control) return nullptr;
    for (TControlHook* h : FHooks)
        if (h->Control() == control) return h;
    return nullptr;
}

TControlHook* THookList::FindOrCreateHook(QWidget* control) {
    if (!control) return nullptr;
    if (TControlHook* h = FindHook(control)) return h;
    auto* h = new TControlHook(control);
    FHooks.push_back(h);
    return h;
}

bool THookList::Contains(const TControlHook* hook) const {
    return std::find(FHooks.begin(), FHooks.end(), hook) != FHooks.end();
}

// Deferred to the event loop, so a hook is never deleted inside its own eventFilter. It is deleted
// only if it is still listed and still has no watchers, since a watcher may register again before
// the timer fires. The QPointer reads null if the hook's control deleted it first.
void THookList::PostRelease(TControlHook* hook) {
    QPointer<TControlHook> p(hook);
    QTimer::singleShot(0, [p]() {
        if (p && THookList::Instance().Contains(p) && p->WatcherCount() == 0) delete p.data();
    });
}

void THookList::Remove(TControlHook* hook) {
    auto it = std::find(FHooks.begin(), FHooks.end(), hook);
    if (it != FHooks.end()) FHooks.erase(it);
}

TKitWindowHook::TKitWindowHook(QObject* owner) : QObject(owner) {}

// Cleared first, so SetWinControl(nullptr) does not register again.
TKitWindowHook::~TKitWindowHook() {
    FActive = false;
    SetWinControl(nullptr);
}

QWidget* TKitWindowHook::WinControl() const {
    if (FControlHook) return FControlHook->Control();
    return FControl;
}

void TKitWindowHook::SetWinControl(QWidget* control) {
    // Returns early on the same control, unless the control is null while a registration remains;
    // that case still unregisters.
    if (control == FControl && (control || !FControlHook)) return;
    bool wasActive = FActive;
    TControlHook* old = FControlHook;
    if (old) old->RemoveWatcher(this);
    FActive = false;
    QObject::disconnect(FDestroyedLink);
    FControl = control;
    if (control)
        FDestroyedLink = connect(control, &QObject::destroyed, this, [this]() {
            // The control is going: forget it (its hook goes with it).
            FControl = nullptr;
            // The hook is a child of the control; PostRelease's checks cope with it being deleted
            // first.
            if (TControlHook* h = FControlHook) {
                h->RemoveWatcher(this);
                if (h->WatcherCount() == 0) THookList::Instance().PostRelease(h);
            }
        });
    // A hook left without watchers is released only after this watcher has fully moved off it.
    if (old && old->WatcherCount() == 0) THookList::Instance().PostRelease(old);
    if (wasActive) Hook();
}

void TKitWindowHook::Hook() {
    FActive = true;
    // Active is set even with no control, so a later SetWinControl registers because the watcher
    // was active.
    if (FControl && !FControlHook) THookList::Instance().FindOrCreateHook(FControl)->AddWatcher(this);
}

void TKitWindowHook::Unhook() {
    FActive = false;
    if (TControlHook* h = FControlHook) {
        h->RemoveWatcher(this);
        if (h->WatcherCount() == 0) THookList::Instance().PostRelease(h);
    }
}

void TKitWindowHook::DoBeforeMessage(QEvent* msg, bool& handled) {
    if (BeforeMessage) BeforeMessage(this, msg, handled);
}

void TKitWindowHook::DoAfterMessage(QEvent* msg, bool& handled) {
    if (AfterMessage) AfterMessage(this, msg, handled);
}
