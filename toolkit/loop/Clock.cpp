// SPDX-License-Identifier: MIT
#include "toolkit/loop/Clock.h"

// Wakes its listener through OnWake, either from real time with one single-shot QTimer or from a
// counter that a test moves by hand.
SteadyClock::SteadyClock()
{
    elapsed_.start();
    wakeTimer_.setSingleShot(true);
    wakeTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wakeTimer_, &QTimer::timeout, [this] {
        if (OnWake)
            OnWake();
    });
}

std::int64_t SteadyClock::NowMs() const { return elapsed_.elapsed(); }

void SteadyClock::WakeAt(std::optional<std::int64_t> ms)
{
    if (!ms) {
        wakeTimer_.stop();
        return;
    }
    const std::int64_t wait = *ms - NowMs();
    wakeTimer_.start(static_cast<int>(wait > 0 ? wait : 0));
}
