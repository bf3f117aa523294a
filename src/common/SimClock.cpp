#include "common/SimClock.h"

#include <algorithm>

namespace kox {

SimClock::SimClock(QDateTime start) : m_start(std::move(start)) {}

Clock::TimerId SimClock::callAfter(Millis delay, std::function<void()> fn) {
    const TimerId id = m_next++;
    m_pending.emplace(Key{m_now + std::max(delay, Millis{0}), id}, std::move(fn));
    return id;
}

void SimClock::cancel(TimerId id) {
    std::erase_if(m_pending, [id](const auto &entry) { return entry.first.id == id; });
}

Millis SimClock::nextDue() const {
    return m_pending.empty() ? m_now : m_pending.begin()->first.due;
}

bool SimClock::step() {
    if (m_pending.empty()) {
        return false;
    }
    auto first = m_pending.begin();
    m_now = std::max(m_now, first->first.due);
    auto fn = std::move(first->second);
    m_pending.erase(first);
    fn();
    return true;
}

void SimClock::advance(Millis d) {
    const Millis target = m_now + d;
    // A call may register new calls; those due before the target run too.
    while (!m_pending.empty() && m_pending.begin()->first.due <= target) {
        step();
    }
    m_now = target;
}

}  // namespace kox
