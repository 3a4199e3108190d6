// SPDX-License-Identifier: MIT
#pragma once

// Keeps every timer of the program on one clock: asks the clock to wake it at
// the earliest due time, then posts an event for each timer that is due.

#include <QObject>

#include <cstdint>
#include <vector>

class Clock;
class TTimer;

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
