// The timer's worker thread: which settings tick, hand-off to the UI thread, re-arming, errors
// from a worker tick, and destruction while the worker sleeps or a tick is queued.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "widgets/KitTimer.h"

using namespace std::chrono_literals;

namespace {
// Lets the event loop run for a while (ticks handed to the UI thread arrive here).
void Pump(std::chrono::milliseconds ms) { WaitUntil([] { return false; }, ms); }
}  // namespace

TEST(KitTimer, NoTicksWithoutIntervalOrHandlerInEitherForm) {
    struct Case {
        bool threaded;
        uint32_t interval;
        bool handler;
    } cases[] = {{true, 0, true}, {true, 10, false}, {false, 0, true}, {false, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "threaded " << c.threaded << " interval " << c.interval);
        std::atomic<int> ticks{0};
        TKitTimer t;
        t.SetThreaded(c.threaded);
        t.SetInterval(c.interval);
        if (c.handler) t.SetOnTimer([&](TObject*) { ++ticks; });
        EXPECT_FALSE(t.Armed());
        Pump(80ms);
        EXPECT_EQ(ticks.load(), 0);
    }
}

TEST(KitTimer, SynchronizedTicksRunOnTheUiThreadAndStopWhenDisabled) {
    TKitTimer t;
    t.SetInterval(5);
    int ticks = 0;
    bool offThread = false;
    t.SetOnTimer([&](TObject* sender) {
        EXPECT_EQ(sender, &t);
        offThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        ++ticks;
    });
    EXPECT_TRUE(t.Armed());
    EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; }, 5s));
    EXPECT_FALSE(offThread);
    t.SetEnabled(false);
    EXPECT_FALSE(t.Armed());
    int seen = ticks;
    Pump(60ms);
    EXPECT_EQ(ticks, seen);
}

TEST(KitTimer, AtMostOneTickIsPendingAndMissedTicksAreNotCaughtUp) {
    TKitTimer t;
    t.SetInterval(2);
    int ticks = 0;
    t.SetOnTimer([&](TObject*) { ++ticks; });
    // The UI thread is busy: the worker hands over one tick and waits for it.
    std::this_thread::sleep_for(150ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 1);
}

TEST(KitTimer, SwitchingThreadedMovesTicksWithoutASecondSource) {
    TKitTimer t;
    t.SetInterval(40);
    int ticks = 0;
    t.SetOnTimer([&](TObject*) { ++ticks; });
    EXPECT_TRUE(WaitUntil([&] { return ticks >= 1; }, 5s));
    for (bool threaded : {false, true, false}) {
        t.SetThreaded(threaded);
        EXPECT_TRUE(t.Armed());
        ticks = 0;
        Pump(400ms);
        // One source gives about 10 ticks here, two would give about 20.
        EXPECT_GE(ticks, 1) << "threaded " << threaded;
        EXPECT_LE(ticks, 13) << "threaded " << threaded;
    }
}

TEST(KitTimer, DestroyedWhileSleepingOrWithATickQueuedCallsNothingMore) {
    // Worker ticks: destroyed while the worker sleeps.
    std::atomic<int> ticks{0};
    auto t = std::make_unique<TKitTimer>();
    t->SetSyncEvent(false);
    t->SetInterval(30);
    t->SetOnTimer([&](TObject*) { ++ticks; });
    EXPECT_TRUE(WaitUntil([&] { return ticks.load() >= 1; }, 5s));
    t.reset();
    int seen = ticks.load();
    Pump(120ms);
    EXPECT_EQ(ticks.load(), seen);

    // Synchronized ticks: destroyed with a tick already handed to the UI thread.
    int synced = 0;
    t = std::make_unique<TKitTimer>();
    t->SetInterval(1);
    t->SetOnTimer([&](TObject*) { ++synced; });
    std::this_thread::sleep_for(50ms);
    t.reset();
    Pump(50ms);
    EXPECT_EQ(synced, 0);
}

TEST(KitTimer, AWorkerTickErrorIsShownFromTheUiThread) {
    TDialogScript script;
    TKitTimer t;
    t.SetSyncEvent(false);
    t.SetInterval(10);
    std::atomic<int> calls{0};
    t.SetOnTimer([&](TObject*) {
        if (calls++ == 0) throw Exception("Frame lost");
    });
    EXPECT_TRUE(WaitUntil([&] { return !script.Shown.empty() && calls.load() >= 2; }, 5s));
    ASSERT_FALSE(script.Shown.empty());
    EXPECT_EQ(script.Shown[0].Text, "Frame lost.");
    EXPECT_TRUE(t.LastException() != nullptr);
}

TEST(KitTimer, SynchronizeRunsAtOnceWhenNoWorkerIsArmed) {
    TKitTimer t;
    bool ran = false;
    t.Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
    t.SetInterval(1000);
    t.SetOnTimer([](TObject*) {});
    ran = false;
    t.Synchronize([&] { ran = true; });
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}
