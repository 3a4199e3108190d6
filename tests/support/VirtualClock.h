// SPDX-License-Identifier: MIT
#pragma once

// The clock the tests and the benchmarks install in place of the steady one:
// time moves only when they advance it, so that no test waits for real time
// to pass.

#include "toolkit/loop/Clock.h"

#include <cstdint>
#include <optional>

class VirtualClock final : public Clock {
public:
    std::int64_t NowMs() const override { return now_; }
    void WakeAt(std::optional<std::int64_t> ms) override { wake_ = ms; }

    // Moves time on by `ms`, stopping at every wake-up on the way: the timers
    // due then post their events, and the events are dispatched before time
    // moves on. Call it from the test, never from a handler.
    void Advance(std::int64_t ms);

private:
    std::int64_t now_ = 0;
    std::optional<std::int64_t> wake_;
};
