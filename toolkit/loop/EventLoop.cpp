// SPDX-License-Identifier: MIT
#include "toolkit/loop/EventLoop.h"

#include "toolkit/base/Exceptions.h"
#include "toolkit/loop/Clock.h"
#include "toolkit/loop/Timer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>

EventLoop* EventLoop::current_ = nullptr;

namespace {

const QEvent::Type TerminateEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

EventLoop::EventLoop()
{
    current_ = this;
    // What the hooks leave (a repaint posted behind everything else, a title
    // to send) comes once the queue is empty, as the system's paint messages
    // do.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { RunIdleHooks(); });
    UseClock(std::make_unique<SteadyClock>());
}

EventLoop::~EventLoop()
{
    TimerQueue::Instance().SetClock(nullptr);
    if (current_ == this)
        current_ = nullptr;
}

void EventLoop::Dispatch(const std::function<void()>& handler)
{
    if (!handler)
        return;
    try {
        handler();
    } catch (const Exception& error) {
        Report(error);
    } catch (const std::exception& error) {
        // Reported like our own errors.
        Report(Exception(error.what()));
    }
}

void EventLoop::Report(const Exception& error)
{
    if (errorSink_)
        errorSink_(error);
}

void EventLoop::RunIdleHooks()
{
    for (const auto& hook : idleHooks_)
        hook();
}

void EventLoop::ProcessMessages()
{
    RunIdleHooks();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void EventLoop::RunUntil(const std::function<bool()>& done)
{
    while (!done() && !terminated_)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void EventLoop::UseClock(std::unique_ptr<Clock> clock)
{
    // The queue lets go of the old clock while it still exists.
    TimerQueue::Instance().SetClock(clock.get());
    clock_ = std::move(clock);
}

void EventLoop::Terminate() { QCoreApplication::postEvent(this, new QEvent(TerminateEventType)); }

bool EventLoop::event(QEvent* event)
{
    if (event->type() != TerminateEventType)
        return QObject::event(event);
    terminated_ = true;
    return true;
}
