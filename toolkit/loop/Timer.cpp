// SPDX-License-Identifier: MIT
#include "toolkit/loop/Timer.h"

#include "toolkit/loop/Clock.h"
#include "toolkit/loop/EventLoop.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <optional>

// Turns countdowns into handler calls in two steps: a wake-up of the clock posts events for due
// timers, and the event loop later delivers them to OnTimer. Timers enrol themselves in one shared
// queue of plain pointers, so each must leave it on destruction. A change to a due time has to end
// in Reschedule, since the clock holds one wake-up for all timers.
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
    // An event still posted carries the old generation and will be dropped, so the new countdown
    // must be free to post its own.
    eventWaiting_ = false;
    if (enabled_ && interval_ > 0)
        due_ = TimerQueue::Instance().Now() + interval_;
    TimerQueue::Instance().Reschedule();
}

namespace {

const QEvent::Type TimerEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class TimerEvent final : public QEvent {
public:
    TimerEvent(TTimer* timer, std::uint64_t generation) : QEvent(TimerEventType), timer(timer), generation(generation)
    {
    }
    TTimer* timer;
    std::uint64_t generation;
};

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
    std::optional<std::int64_t> earliest;
    for (const TTimer* timer : timers_)
        if (timer->Running() && (!earliest || timer->due_ < *earliest))
            earliest = timer->due_;
    clock_->WakeAt(earliest);
}

void TimerQueue::Wake()
{
    const std::int64_t now = Now();
    std::vector<TTimer*> due;
    for (TTimer* timer : timers_)
        if (timer->Running() && timer->due_ <= now)
            due.push_back(timer);
    // Events are posted in order of due time; timers due at the same moment keep the order they
    // were added in.
    std::stable_sort(due.begin(), due.end(), [](const TTimer* a, const TTimer* b) { return a->due_ < b->due_; });
    for (TTimer* timer : due) {
        // Counted from now, not from the missed due time: with an interval of 10, a timer due at
        // 100 but woken at 135 is next due at 145.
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
    // Not to be dereferenced until it is found in timers_, as the timer may be destroyed; the
    // generation tells apart a new timer at the same address.
    TTimer* timer = timerEvent->timer;
    // The timer may be gone, stopped or restarted since the event was posted.
    if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()
        || timer->generation_ != timerEvent->generation || !timer->Running())
        return true;
    // Cleared before the handler, so a countdown that elapses while the handler pumps messages can
    // post again.
    timer->eventWaiting_ = false;
    if (timer->OnTimer)
        EventLoop::Current().Dispatch(timer->OnTimer);
    return true;
}
