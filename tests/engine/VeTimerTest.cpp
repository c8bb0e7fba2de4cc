/*
 * Drives a timer pool with a fake clock. Adding and removing timers recomputes the shared tick
 * period, and each Tick fires the timers whose interval has nearly run. A fired one-shot timer is
 * removed from the pool. OnAllTriggers sees every firing as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/VeTimer.h"

TEST(EditorSupportTest, TimerPoolPeriodAndFiringFollowTheTriggers) {
    TVeTimerPool pool;
    int64_t now = 1000;
    // The pool reads time only through Clock, so the test moves time forward by changing now.
    pool.Clock = [&] { return now; };
    std::vector<int> fired;
    std::vector<int> all;
    pool.OnAllTriggers = [&](int h, int64_t, uint16_t) { all.push_back(h); };
    int a = pool.Add(200, [&](int h, int64_t, uint16_t) { fired.push_back(h); });
    EXPECT_EQ(pool.Period(), 200);
    // The final true makes b fire once: after it fires, it leaves the pool.
    int b = pool.Add(300, [&](int h, int64_t, uint16_t) { fired.push_back(h); }, true);
    EXPECT_EQ(pool.Period(), 100);  // 300 mod 200 lowers the period to 100
    // A timer without a callback still counts toward the period until it is removed.
    int c = pool.Add(30, nullptr);
    EXPECT_EQ(pool.Period(), 55);   // never below 55 ms
    pool.Remove(c);
    now += 180;  // within 27 ms of a's interval
    pool.Tick();
    EXPECT_EQ(fired, (std::vector<int>{a}));
    now += 120;
    pool.Tick();  // b fires once and goes
    EXPECT_EQ(fired, (std::vector<int>{a, b}));
    EXPECT_EQ(all, fired);
    EXPECT_EQ(pool.Count(), 1);
    pool.Enable(a, false);
    // With the one remaining timer disabled, nothing needs ticking and the period drops to 0.
    EXPECT_EQ(pool.Period(), 0);
}
