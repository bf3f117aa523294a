#include "common/ClockTicker.h"

#include <utility>

namespace kox {

void ClockTicker::start(Millis interval, std::function<void()> onTick) {
    stop();
    m_interval = interval;
    m_onTick = std::move(onTick);
    arm();
}

void ClockTicker::stop() {
    if (m_timer != 0) {
        m_clock.cancel(std::exchange(m_timer, 0));
    }
}

void ClockTicker::arm() {
    m_timer = m_clock.callAfter(m_interval, [this] {
        // A call that starts the ticker afresh replaces m_onTick: run a copy.
        const std::function<void()> onTick = m_onTick;
        arm();
        onTick();
    });
}

}  // namespace kox
