// SPDX-License-Identifier: MIT
#pragma once

// Timers and the queue that keeps them on one clock.
//
// A timer: writing Enabled or Interval with the value it holds does nothing;
// any other write stops the countdown and, when the timer is then enabled
// with a non-zero interval, starts a full new one. An elapsed countdown posts
// one event to the queue (a timer never has two waiting), so OnTimer runs
// only in the main loop or in a message pump.

#include <QObject>

#include <cstdint>
#include <functional>
#include <vector>

class Clock;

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
    bool Running() const { return enabled_ && interval_ > 0; }

    bool enabled_;
    std::int32_t interval_;
    std::int64_t due_ = 0; // clock time of the next event, while running
    std::uint64_t generation_ = 0; // new at every restart: older events are dropped
    bool eventWaiting_ = false;
};

// Asks the clock to wake it at the earliest due time, then posts an event for
// each timer that is due; the event runs the timer's handler through the
// event loop's error boundary.
class TimerQueue final : public QObject {
public:
    static TimerQueue& Instance();

    void SetClock(Clock* clock);
    std::int64_t Now() const;

    void Add(TTimer* timer);
    void Remove(TTimer* timer);
    void Reschedule();

protected:
    bool event(QEvent* event) override;

private:
    void Wake();

    Clock* clock_ = nullptr;
    std::vector<TTimer*> timers_;
};
