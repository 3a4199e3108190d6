// SPDX-License-Identifier: MIT
#pragma once

// The program's event loop, below every window: it runs the handlers behind
// an error boundary, pumps the queue for handlers that wait on it, runs the
// main loop until the end is asked for, and calls the idle hooks that the
// layers above register (titles to send, repaints to post) whenever the
// queue has been emptied. It knows neither windows nor the application.

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class Clock;
class Exception;

class EventLoop final : public QObject {
public:
    // Needs a QCoreApplication; one loop at a time, reached by Current().
    // The timers run on the steady clock until another is put in.
    EventLoop();
    ~EventLoop() override;
    static EventLoop& Current() { return *current_; }

    // Runs an event handler, if one is set. An error that leaves it goes to
    // the error sink, and the program goes on: nothing may cross Qt's event
    // loop.
    void Dispatch(const std::function<void()>& handler);
    void SetErrorSink(std::function<void(const Exception&)> sink) { errorSink_ = std::move(sink); }
    // Reports an error that ends no handler (the handler goes on with what it
    // has) as one that leaves a handler is reported.
    void Report(const Exception& error);

    // Called, in the order added, by every pump and before the loop waits.
    void AddIdleHook(std::function<void()> hook) { idleHooks_.push_back(std::move(hook)); }

    // Runs the idle hooks, then dispatches every waiting message and returns.
    void ProcessMessages();

    // Dispatches messages, waiting for them, until `done` holds or the end
    // has been asked for.
    void RunUntil(const std::function<bool()>& done);

    // Posts the request to end; the next loop or pump that takes it marks
    // the loop as terminated, and every loop then returns.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // The clock every timer runs on; tests put in a virtual one.
    void UseClock(std::unique_ptr<Clock> clock);

protected:
    bool event(QEvent* event) override;

private:
    void RunIdleHooks();

    static EventLoop* current_;
    bool terminated_ = false;
    std::function<void(const Exception&)> errorSink_;
    std::vector<std::function<void()>> idleHooks_;
    std::unique_ptr<Clock> clock_;
};
