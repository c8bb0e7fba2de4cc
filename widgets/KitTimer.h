#pragma once
// TKitTimer: calls OnTimer every Interval milliseconds, either from a worker thread that sleeps
// between ticks (the default; it keeps ticking through modal loops) or from a plain UI timer.
// With SyncEvent the worker hands each tick to the UI thread and starts its next sleep only
// after that tick has run: at most one tick is ever pending and missed ticks are not caught up.
// Without SyncEvent the tick runs on the worker thread (the handler must be safe there); an
// exception it throws is shown from the UI thread. Destroying the timer wakes and joins its
// worker: no call reaches the handler afterwards.

#include <QObject>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/Classes.h"

class QTimer;

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TKitTimer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(uint Interval READ Interval WRITE SetInterval)
    Q_PROPERTY(bool SyncEvent READ SyncEvent WRITE SetSyncEvent)
    Q_PROPERTY(bool Threaded READ Threaded WRITE SetThreaded)
public:
    explicit TKitTimer(QObject* owner = nullptr);
    ~TKitTimer() override;

    bool Enabled() const { return FEnabled.load(); }
    void SetEnabled(bool v);
    uint32_t Interval() const { return FInterval; }
    void SetInterval(uint32_t v);
    bool SyncEvent() const { return FSyncEvent.load(); }
    void SetSyncEvent(bool v) { FSyncEvent.store(v); }
    bool Threaded() const { return FThreaded; }
    void SetThreaded(bool v);
    // Kept for the worker; threads of the normal scheduling policy share one priority here.
    TThreadPriority ThreadPriority() const { return FThreadPriority; }
    void SetThreadPriority(TThreadPriority v);
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    // Re-arms only when the handler changes between assigned and unassigned.
    void SetOnTimer(TNotifyEvent handler);

    // Runs method on the UI thread when the worker is armed (queued after the pending events),
    // else at once.
    void Synchronize(std::function<void()> method);

    // True while a tick source (worker or UI timer) is armed.
    bool Armed() const;
    // The exception of the last unsynchronized tick that failed (null when none).
    std::exception_ptr LastException() const;

protected:
    // One tick: OnTimer when enabled, not being destroyed and assigned.
    virtual void Timer();

private:
    void UpdateTimer();
    void Run();
    void RunTick(uint64_t gen);
    bool WantTicks() const;

    std::atomic<bool> FEnabled{true};
    std::atomic<bool> FSyncEvent{true};
    std::atomic<bool> FDestroying{false};
    uint32_t FInterval = 1000;
    bool FThreaded = true;
    TThreadPriority FThreadPriority = tpNormal;
    TNotifyEvent FOnTimer;
    QTimer* FWindowTimer = nullptr;

    // Worker state, guarded by FLock.
    mutable std::mutex FLock;
    std::condition_variable FWake;
    bool FThreadArmed = false;
    bool FTerminated = false;
    bool FTickPending = false;
    uint32_t FThreadInterval = 1000;
    uint64_t FGeneration = 0;
    std::exception_ptr FLastException;
    std::thread FThread;
};
