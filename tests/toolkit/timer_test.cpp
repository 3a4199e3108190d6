// SPDX-License-Identifier: MIT
// Timers on the virtual clock: when they fire, what restarts them, and that
// their events wait in the queue for the main loop or a pump.

#include "tests/support/VirtualClock.h"
#include "toolkit/Application.h"
#include "toolkit/loop/Timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class TimerTest : public testing::Test {
protected:
    TimerTest()
    {
        auto clock = std::make_unique<VirtualClock>();
        clock_ = clock.get();
        application_.UseClock(std::move(clock));
    }

    // Records the clock time of every event of `timer`.
    void Record(TTimer& timer, std::vector<std::int64_t>& times)
    {
        timer.OnTimer = [this, &times] { times.push_back(clock_->NowMs()); };
    }

    TApplication application_;
    VirtualClock* clock_;
};

TEST_F(TimerTest, FiresEveryIntervalWhileEnabled)
{
    TTimer timer(true, 100);
    std::vector<std::int64_t> times;
    Record(timer, times);
    clock_->Advance(350);
    EXPECT_EQ(times, (std::vector<std::int64_t>{100, 200, 300}));
    timer.SetEnabled(false);
    clock_->Advance(1000);
    EXPECT_EQ(times.size(), 3u);
}

TEST_F(TimerTest, WritingTheHeldValueKeepsTheCountdown)
{
    TTimer timer(true, 100);
    std::vector<std::int64_t> times;
    Record(timer, times);
    clock_->Advance(60);
    timer.SetEnabled(true);
    timer.SetInterval(100);
    clock_->Advance(40);
    EXPECT_EQ(times, (std::vector<std::int64_t>{100}));
}

TEST_F(TimerTest, AChangeStartsAFullNewCountdown)
{
    struct Case {
        const char* name;
        void (*change)(TTimer&);
        std::int64_t firstEvent; // after the change at 60 ms; 0 for none
    };
    const Case cases[] = {
        {"new interval", [](TTimer& t) { t.SetInterval(50); }, 110},
        {"off and on",
         [](TTimer& t) {
             t.SetEnabled(false);
             t.SetEnabled(true);
         },
         160},
        {"interval 0", [](TTimer& t) { t.SetInterval(0); }, 0},
        {"off", [](TTimer& t) { t.SetEnabled(false); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTimer timer(true, 100);
        std::vector<std::int64_t> times;
        Record(timer, times);
        const std::int64_t start = clock_->NowMs();
        clock_->Advance(60);
        c.change(timer);
        clock_->Advance(500);
        if (c.firstEvent == 0) {
            EXPECT_TRUE(times.empty());
        } else {
            ASSERT_FALSE(times.empty());
            EXPECT_EQ(times.front() - start, c.firstEvent);
        }
    }
}

TEST_F(TimerTest, AStoppedTimersWaitingEventIsDropped)
{
    // Both are due at 10 ms and both events are posted; the first handler
    // stops the second timer before its event is taken from the queue.
    TTimer first(true, 10);
    TTimer second(true, 10);
    int secondEvents = 0;
    first.OnTimer = [&] { second.SetEnabled(false); };
    second.OnTimer = [&] { ++secondEvents; };
    clock_->Advance(100);
    EXPECT_EQ(secondEvents, 0);
}

TEST_F(TimerTest, TimersFireInTheOrderTheyFallDue)
{
    TTimer slow(true, 30);
    TTimer fast(true, 20);
    std::vector<char> order;
    slow.OnTimer = [&] { order.push_back('s'); };
    fast.OnTimer = [&] { order.push_back('f'); };
    clock_->Advance(60);
    EXPECT_EQ(order, (std::vector<char>{'f', 's', 'f', 's', 'f'}));
}

} // namespace
