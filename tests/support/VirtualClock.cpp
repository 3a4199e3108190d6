// SPDX-License-Identifier: MIT
#include "tests/support/VirtualClock.h"

#include "toolkit/loop/EventLoop.h"

#include <algorithm>

void VirtualClock::Advance(std::int64_t ms)
{
    const std::int64_t target = now_ + ms;
    EventLoop::Current().ProcessMessages();
    while (wake_ && *wake_ <= target) {
        now_ = std::max(now_, *wake_);
        wake_.reset();
        if (OnWake)
            OnWake();
        EventLoop::Current().ProcessMessages();
    }
    now_ = target;
}
