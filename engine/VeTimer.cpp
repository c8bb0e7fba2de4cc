/*
 * Runs many triggers off one QTimer. Add, Remove and Enable change the trigger list and then let
 * Recalc choose a new period; on each timeout, Tick fires every trigger that is due and
 * recalculates. Time comes from Clock, whose default reads one monotonic QElapsedTimer started on
 * its first call and shared by every pool.
 */
#include "VeTimer.h"

#include <QElapsedTimer>
#include <algorithm>

TVeTimerPool::TVeTimerPool(QObject* Owner) : QObject(Owner) {
    Clock = [] {
        static QElapsedTimer t = [] { QElapsedTimer e; e.start(); return e; }();
        return static_cast<int64_t>(t.elapsed());
    };
    connect(&FTimer, &QTimer::timeout, this, &TVeTimerPool::Tick);
}

int TVeTimerPool::Add(uint16_t Interval, TTriggerEvent Event, bool OneShot) {
    int64_t now = Clock();
    // Handles count up from 1 and are not reused; Start and Last are both now, so the first firing
    // comes one interval later.
    int h = FNextHandle++;
    FTriggers.push_back(TTrigger{h, true, OneShot, Interval, now, now, std::move(Event)});
    Recalc();
    return h;
}

TVeTimerPool::TTrigger* TVeTimerPool::Find(int Handle) {
    for (auto& t : FTriggers)
        if (t.Handle == Handle) return &t;
    return nullptr;
}

void TVeTimerPool::Remove(int Handle) {
    std::erase_if(FTriggers, [Handle](const TTrigger& t) { return t.Handle == Handle; });
    Recalc();
}

void TVeTimerPool::Enable(int Handle, bool On) {
    if (TTrigger* t = Find(Handle)) {
        // Re-enabling restarts the interval from now, so time spent disabled does not make the
        // trigger fire at once.
        if (On && !t->Enabled) t->Last = Clock();
        t->Enabled = On;
        Recalc();
    }
}

bool TVeTimerPool::IsEnabled(int Handle) const {
    for (auto& t : FTriggers)
        if (t.Handle == Handle) return t.Enabled;
    return false;
}

void TVeTimerPool::Recalc() {
    constexpr int64_t kMin = 55;
    int64_t now = Clock();
    int64_t period = -1;
    for (auto& t : FTriggers) {
        if (!t.Enabled) continue;
        // The wait is the time left, clamped to 0..Interval; an overdue trigger gives 0, which the
        // 55 ms floor then raises.
        int64_t remaining = t.Interval - (now - t.Last);
        int64_t v = std::min<int64_t>(t.Interval, std::max<int64_t>(remaining, 0));
        if (period < 0 || v < period) period = v;
    }
    if (period < 0) {
        FTimer.stop();
        FPeriod = 0;
        return;
    }
    period = std::max(period, kMin);
    // Example: with intervals 200 and 300 just added, the period starts at 200, and 300 % 200 =
    // 100 lowers it to 100, a divisor of both. With 100 and 150 the remainder 50 would leave 50 <
    // 55, so the period stays 100. Each pass only lowers the period, so the loop ends.
    for (bool lowered = true; lowered;) {
        lowered = false;
        for (auto& t : FTriggers) {
            if (!t.Enabled) continue;
            int64_t r = t.Interval % period;
            if (r != 0 && period - r >= kMin) {
                period -= r;
                lowered = true;
            }
        }
    }
    FPeriod = static_cast<int>(period);
    FTimer.start(FPeriod);
}

// Due handles are collected first and looked up again one by one, since an event may add or remove
// triggers and so move or erase vector elements.
void TVeTimerPool::Tick() {
    int64_t now = Clock();
    std::vector<int> due;
    for (auto& t : FTriggers)
        if (t.Enabled && now - t.Last >= static_cast<int64_t>(t.Interval) - 27) due.push_back(t.Handle);
    for (int h : due) {
        TTrigger* t = Find(h);
        if (!t) continue;  // removed by an earlier event of this pass
        // Last, the interval and the event are taken before a one-shot trigger is removed, because
        // Remove destroys the trigger together with its event.
        t->Last = now;
        int64_t elapsed = now - t->Start;
        uint16_t interval = t->Interval;
        TTriggerEvent ev = t->Event;
        if (t->OneShot) Remove(h);
        if (ev) ev(h, elapsed, interval);
        if (OnAllTriggers) OnAllTriggers(h, elapsed, interval);
    }
    // Events may have added, removed or re-enabled triggers, so the period is computed again.
    Recalc();
}
