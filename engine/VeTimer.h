#pragma once
// A pool of timer triggers served by one system timer. Each trigger fires when at least its
// interval (less 27 ms of tolerance) has passed since it last fired; one-shot triggers are
// removed when they fire. The pool's period is the smallest interval or remaining time of the
// enabled triggers, at least 55 ms, lowered so that every interval is a multiple of it where
// that keeps it at 55 ms or more. No enabled trigger: no timer.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <vector>

// Handle, milliseconds since the trigger started, its interval.
using TTriggerEvent = std::function<void(int Handle, int64_t Elapsed, uint16_t Interval)>;

class TVeTimerPool : public QObject {
    Q_OBJECT
public:
    explicit TVeTimerPool(QObject* Owner = nullptr);

    // A new enabled trigger; returns its handle (>= 1).
    int Add(uint16_t Interval, TTriggerEvent Event, bool OneShot = false);
    void Remove(int Handle);
    void Enable(int Handle, bool On);
    bool IsEnabled(int Handle) const;
    int Count() const { return static_cast<int>(FTriggers.size()); }
    // The current period in ms; 0 when the system timer is stopped.
    int Period() const { return FPeriod; }

    // Runs for every firing, after the trigger's own event.
    TTriggerEvent OnAllTriggers;
    // Monotonic milliseconds; tests replace it.
    std::function<int64_t()> Clock;
    // One pass of the system timer (called by the timer; tests call it directly).
    void Tick();

private:
    struct TTrigger {
        int Handle;
        bool Enabled;
        bool OneShot;
        uint16_t Interval;
        int64_t Start;
        int64_t Last;
        TTriggerEvent Event;
    };
    TTrigger* Find(int Handle);
    void Recalc();
    std::vector<TTrigger> FTriggers;
    QTimer FTimer;
    int FPeriod = 0;
    int FNextHandle = 1;
};
