// SPDX-License-Identifier: MIT
#include "toolkit/Timer.h"

#include "toolkit/Application.h"
#include "toolkit/TimerQueue.h"

TTimer::TTimer(bool enabled, std::int32_t interval) : enabled_(enabled), interval_(interval)
{
    TimerQueue::Instance().Add(this);
    Restart();
}

TTimer::~TTimer() { TimerQueue::Instance().Remove(this); }

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Restart();
}

void TTimer::SetInterval(std::int32_t interval)
{
    if (interval == interval_)
        return;
    interval_ = interval;
    Restart();
}

void TTimer::Restart()
{
    // Numbered across all timers, so that an event can never be taken for a
    // later countdown of any timer.
    static std::uint64_t lastGeneration = 0;
    generation_ = ++lastGeneration;
    eventWaiting_ = false;
    if (enabled_ && interval_ > 0)
        due_ = TimerQueue::Instance().Now() + interval_;
    TimerQueue::Instance().Reschedule();
}
