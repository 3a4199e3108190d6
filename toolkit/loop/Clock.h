// SPDX-License-Identifier: MIT
#pragma once

// The one clock that drives every timer. The program runs on the steady
// clock; the tests install a clock of their own (tests/support/VirtualClock.h)
// and advance it by hand, so that no test waits for real time to pass.

#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

class Clock {
public:
    virtual ~Clock() = default;

    virtual std::int64_t NowMs() const = 0;

    // Asks for one call of OnWake at or after `ms`, replacing any earlier
    // request; an empty value cancels it.
    virtual void WakeAt(std::optional<std::int64_t> ms) = 0;

    std::function<void()> OnWake;
};

class SteadyClock final : public Clock {
public:
    SteadyClock();
    std::int64_t NowMs() const override;
    void WakeAt(std::optional<std::int64_t> ms) override;

private:
    QElapsedTimer elapsed_;
    QTimer wakeTimer_;
};
