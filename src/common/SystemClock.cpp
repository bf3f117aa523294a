#include "common/SystemClock.h"

#include <QTimerEvent>

#include <algorithm>

namespace kox {

SystemClock::SystemClock() {
    m_elapsed.start();
}

SystemClock::~SystemClock() = default;

Millis SystemClock::monotonic() const {
    return Millis{m_elapsed.elapsed()};
}

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

qint64 SystemClock::epochMSecs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

Clock::TimerId SystemClock::callAfter(Millis delay, std::function<void()> fn) {
    const TimerId id = m_next++;
    // Timeouts must end on time: the coarse timer may fire 5 % late.
    const int timer = startTimer(std::max<Millis>(Millis{0}, delay), Qt::PreciseTimer);
    m_calls.insert(timer, Call{id, std::move(fn)});
    m_timers.insert(id, timer);
    return id;
}

void SystemClock::cancel(TimerId id) {
    const auto it = m_timers.constFind(id);
    if (it == m_timers.cend()) {
        return;
    }
    const int timer = *it;
    m_timers.erase(it);
    m_calls.remove(timer);
    killTimer(timer);
}

void SystemClock::timerEvent(QTimerEvent *event) {
    const auto it = m_calls.find(event->timerId());
    if (it == m_calls.end()) {
        QObject::timerEvent(event);
        return;
    }
    // Taken off first: the call may cancel or start others.
    const Call call = std::move(*it);
    m_calls.erase(it);
    m_timers.remove(call.id);
    killTimer(event->timerId());
    call.fn();
}

}  // namespace kox
