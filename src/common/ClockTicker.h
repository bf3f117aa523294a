#pragma once

#include "common/Clock.h"

#include <functional>

namespace kox {

// The periodic timer of the program, on its clock: the run loop's tick and the
// displays that refresh while a long operation runs (the mail transcript). The
// first call comes one interval after start(); the next one is armed before
// each call, so a call may stop() the ticker or start() it afresh.
class ClockTicker {
public:
    explicit ClockTicker(Clock &clock) : m_clock(clock) {}
    ~ClockTicker() { stop(); }
    ClockTicker(const ClockTicker &) = delete;
    ClockTicker &operator=(const ClockTicker &) = delete;

    void start(Millis interval, std::function<void()> onTick);
    void stop();
    bool isActive() const { return m_timer != 0; }
    Millis interval() const { return m_interval; }

private:
    void arm();

    Clock &m_clock;
    Millis m_interval{0};
    std::function<void()> m_onTick;
    Clock::TimerId m_timer = 0;
};

}  // namespace kox
