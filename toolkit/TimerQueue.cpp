// SPDX-License-Identifier: MIT
#include "toolkit/TimerQueue.h"

#include "toolkit/Application.h"
#include "toolkit/Clock.h"
#include "toolkit/Timer.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <optional>

namespace {

// Drives the timers from one clock: Reschedule requests a wake at the earliest due time, Wake
// starts the next countdown of each elapsed timer and posts its event, and event runs OnTimer
// through the application's dispatch. Without a clock, time stands at 0 and no wake is requested.
const QEvent::Type TimerEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class TimerEvent final : public QEvent {
public:
    TimerEvent(TTimer* timer, std::uint64_t generation)
        : QEvent(TimerEventType), timer(timer), generation(generation) {}
    TTimer* timer;
    std::uint64_t generation;
};

bool Running(const TTimer* timer) { return timer->Enabled() && timer->Interval() > 0; }

} // namespace

TimerQueue& TimerQueue::Instance()
{
    static TimerQueue queue;
    return queue;
}

void TimerQueue::SetClock(Clock* clock)
{
    if (clock_)
        clock_->OnWake = nullptr;
    clock_ = clock;
    if (clock_)
        clock_->OnWake = [this] { Wake(); };
    Reschedule();
}

std::int64_t TimerQueue::Now() const { return clock_ ? clock_->NowMs() : 0; }

void TimerQueue::Add(TTimer* timer) { timers_.push_back(timer); }

void TimerQueue::Remove(TTimer* timer)
{
    std::erase(timers_, timer);
    Reschedule();
}

void TimerQueue::Reschedule()
{
    if (!clock_)
        return;
    // Stays empty when no timer runs; the clock is still told, so that an earlier request does not
    // stand.
    std::optional<std::int64_t> earliest;
    for (const TTimer* timer : timers_)
        if (Running(timer) && (!earliest || timer->due_ < *earliest))
            earliest = timer->due_;
    clock_->WakeAt(earliest);
}

void TimerQueue::Wake()
{
    const std::int64_t now = Now();
    std::vector<TTimer*> due;
    for (TTimer* timer : timers_)
        if (Running(timer) && timer->due_ <= now)
            due.push_back(timer);
    std::stable_sort(due.begin(), due.end(),
                     [](const TTimer* a, const TTimer* b) { return a->due_ < b->due_; });
    for (TTimer* timer : due) {
        // Counted from now, not from the old due time: due at 100 with interval 50 and woken at
        // 130, the next is 180.
        timer->due_ = now + timer->Interval();
        if (!timer->eventWaiting_) {
            timer->eventWaiting_ = true;
            QCoreApplication::postEvent(this, new TimerEvent(timer, timer->generation_));
        }
    }
    Reschedule();
}

bool TimerQueue::event(QEvent* event)
{
    if (event->type() != TimerEventType)
        return QObject::event(event);
    const auto* timerEvent = static_cast<TimerEvent*>(event);
    // May dangle, so it is only compared until found in timers_; a new timer at the same address
    // has another generation.
    TTimer* timer = timerEvent->timer;
    // The timer may be gone, stopped or restarted since the event was posted.
    if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()
        || timer->generation_ != timerEvent->generation || !Running(timer))
        return true;
    // Cleared before the handler runs, so that a countdown ending while it pumps messages can post
    // again.
    timer->eventWaiting_ = false;
    if (timer->OnTimer)
        Application->Dispatch(timer->OnTimer);
    return true;
}
