/*
 * Drives OnTimer from one of two sources chosen by Threaded: a worker thread started in the
 * constructor that sleeps on a condition variable, or a QTimer created on demand. Each setter
 * calls UpdateTimer, which stops or rebuilds the QTimer, publishes the interval and armed state to
 * the worker under FLock, and bumps FGeneration so a sleeping worker starts over. With SyncEvent
 * the worker posts RunTick to the UI thread and waits for FTickPending to clear. Otherwise it
 * calls the handler itself with the lock released and posts any exception for display.
 */
#include "KitTimer.h"

#include <QTimer>

#include "platform/Application.h"
#include "platform/Messages.h"
#include "platform/SysUtils.h"

TKitTimer::TKitTimer(QObject* owner) : QObject(owner) {
    // The worker waits disarmed until a property change arms it.
    FThread = std::thread([this] { Run(); });
}

TKitTimer::~TKitTimer() {
    // FDestroying is set first so UpdateTimer and Timer become no-ops. Clearing the handler under
    // the lock keeps the worker from copying it afterwards.
    FDestroying.store(true);
    FEnabled.store(false);
    {
        std::lock_guard lk(FLock);
        FOnTimer = nullptr;
        FTerminated = true;
    }
    // Both waits in Run check FTerminated, so this wakes either the sleep or the wait for a
    // pending tick.
    FWake.notify_all();
    FThread.join();
    // A tick already queued for the UI thread is dropped with this object.
}

bool TKitTimer::WantTicks() const { return FInterval != 0 && FEnabled.load() && FOnTimer != nullptr; }

void TKitTimer::SetEnabled(bool v) {
    if (FEnabled.load() == v) return;
    FEnabled.store(v);
    UpdateTimer();
}

void TKitTimer::SetInterval(uint32_t v) {
    if (FInterval == v) return;
    FInterval = v;
    UpdateTimer();
}

void TKitTimer::SetThreaded(bool v) {
    if (FThreaded == v) return;
    FThreaded = v;
    UpdateTimer();
}

void TKitTimer::SetThreadPriority(TThreadPriority v) {
    if (FThreadPriority == v) return;
    FThreadPriority = v;
    if (FThreaded) UpdateTimer();
}

void TKitTimer::SetOnTimer(TNotifyEvent handler) {
    bool wasAssigned = FOnTimer != nullptr;
    {
        std::lock_guard lk(FLock);
        FOnTimer = std::move(handler);
    }
    if (wasAssigned != (FOnTimer != nullptr)) UpdateTimer();
}

bool TKitTimer::Armed() const {
    if (FWindowTimer && FWindowTimer->isActive()) return true;
    std::lock_guard lk(FLock);
    return FThreadArmed;
}

std::exception_ptr TKitTimer::LastException() const {
    std::lock_guard lk(FLock);
    return FLastException;
}

void TKitTimer::UpdateTimer() {
    if (FDestroying.load()) return;
    bool want = WantTicks();
    if (FThreaded) {
        if (FWindowTimer) {
            delete FWindowTimer;
            FWindowTimer = nullptr;
        }
    } else if (!FWindowTimer) {
        // Parented to this object, so it is deleted along with it.
        FWindowTimer = new QTimer(this);
        connect(FWindowTimer, &QTimer::timeout, this, [this] {
            try {
                Timer();
            } catch (const std::exception& e) {
                TApplication::ShowException(e);
            }
        });
    } else {
        FWindowTimer->stop();
    }
    {
        // Every re-arm restarts the worker's sleep with the current interval.
        std::lock_guard lk(FLock);
        FThreadInterval = FInterval;
        FThreadArmed = FThreaded && want;
        // A new generation satisfies the worker's sleep predicate, so it restarts with the new
        // interval, and it also marks an already posted RunTick as stale.
        ++FGeneration;
    }
    FWake.notify_all();
    // QTimer takes an int, hence the cap. An interval of 0 never starts, because WantTicks is then
    // false.
    if (!FThreaded && want) FWindowTimer->start(static_cast<int>(std::min<uint32_t>(FInterval, INT32_MAX)));
}

void TKitTimer::Synchronize(std::function<void()> method) {
    bool armed;
    {
        std::lock_guard lk(FLock);
        armed = FThreadArmed && !FTerminated;
    }
    if (armed)
        PostToUiThread(std::move(method), this);
    else
        method();
}

void TKitTimer::Timer() {
    if (!FEnabled.load() || FDestroying.load()) return;
    TNotifyEvent handler;
    {
        std::lock_guard lk(FLock);
        handler = FOnTimer;
    }
    if (handler) handler(this);
}

void TKitTimer::RunTick(uint64_t gen) {
    // On the UI thread: the tick the worker handed over, unless the timer was re-armed since
    // (a tick of the old arming would double the new source's).
    bool current;
    {
        std::lock_guard lk(FLock);
        current = FThreadArmed && FGeneration == gen;
    }
    try {
        if (current) Timer();
    } catch (const std::exception& e) {
        TApplication::ShowException(e);
    }
    {
        std::lock_guard lk(FLock);
        // Clearing the flag lets the worker begin its next sleep; this happens even when the tick
        // was stale.
        FTickPending = false;
    }
    FWake.notify_all();
}

void TKitTimer::Run() {
    std::unique_lock lk(FLock);
    while (!FTerminated) {
        if (!FThreadArmed) {
            FWake.wait(lk);
            continue;
        }
        uint64_t gen = FGeneration;
        auto changed = [&] { return FTerminated || FGeneration != gen; };
        if (FWake.wait_for(lk, std::chrono::milliseconds(FThreadInterval), changed)) continue;
        // Enabled may have dropped during the sleep, before UpdateTimer disarmed the worker.
        if (!FEnabled.load()) continue;
        if (FSyncEvent.load()) {
            FTickPending = true;
            PostToUiThread([this, gen] { RunTick(gen); }, this);
            // The next sleep starts once the tick has run (or the timer is re-armed or ends).
            FWake.wait(lk, [&] { return FTerminated || !FTickPending; });
            FTickPending = false;
            continue;
        }
        TNotifyEvent handler = FOnTimer;
        // The handler runs without the lock, so it can call Synchronize or setters that take FLock
        // without deadlocking.
        lk.unlock();
        std::exception_ptr failure;
        try {
            if (handler && FEnabled.load() && !FDestroying.load()) handler(this);
        } catch (...) {
            failure = std::current_exception();
        }
        lk.lock();
        if (failure) {
            // Kept for LastException, replacing any earlier failure.
            FLastException = failure;
            // Message boxes belong to the UI thread.
            PostToUiThread(
                [failure] {
                    try {
                        std::rethrow_exception(failure);
                    } catch (const std::exception& e) {
                        TApplication::ShowException(e);
                    } catch (...) {
                        TApplication::ShowException(Exception("An unknown error occurred"));
                    }
                },
                this);
        }
    }
}
