// SPDX-License-Identifier: MIT
#pragma once

// A timer on the application's clock. Writing Enabled or Interval with the
// value it holds does nothing; any other write stops the countdown and, when
// the timer is then enabled with a non-zero interval, starts a full new one.
// An elapsed countdown posts one event to the queue (a timer never has two
// waiting), so OnTimer runs only in the main loop or in a message pump.

#include <cstdint>
#include <functional>

class TTimer {
public:
    TTimer(bool enabled, std::int32_t interval);
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    std::int32_t Interval() const { return interval_; }
    void SetInterval(std::int32_t interval);

    std::function<void()> OnTimer;

private:
    friend class TimerQueue;
    void Restart();

    bool enabled_;
    std::int32_t interval_;
    std::int64_t due_ = 0;        // clock time of the next event, while running
    std::uint64_t generation_ = 0; // new at every restart: older events are dropped
    bool eventWaiting_ = false;
};
