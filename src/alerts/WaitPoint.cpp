#include "alerts/WaitPoint.h"

#include "common/Wakeup.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace kox {

WaitPoint::WaitPoint(Clock &clock, QObject *parent) : QObject(parent), m_clock(clock) {}

WaitPoint::~WaitPoint() {
    if (m_timer != 0) {
        m_clock.cancel(m_timer);
    }
}

QCoro::Task<bool> WaitPoint::until(const std::function<bool()> &done, Millis timeout, Millis tick,
                                   const std::function<void()> &onTick) {
    const Deadline deadline(m_clock, timeout);
    Millis nextTick = m_clock.monotonic() + tick;
    while (!done()) {
        if (deadline.expired()) {
            co_return false;
        }
        Millis pause = deadline.remaining();
        if (tick.count() > 0) {
            pause = std::min(pause, std::max(Millis{0}, nextTick - m_clock.monotonic()));
        }
        Wakeup wakeup;
        m_trigger = wakeup.trigger();
        m_timer = m_clock.callAfter(pause, wakeup.trigger());
        co_await wakeup.wait();
        m_clock.cancel(std::exchange(m_timer, 0));
        m_trigger = nullptr;
        if (tick.count() > 0 && m_clock.monotonic() >= nextTick) {
            nextTick = m_clock.monotonic() + tick;
            if (onTick) {
                onTick();
            }
        }
    }
    co_return true;
}

void WaitPoint::wake() {
    if (!m_trigger) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_trigger) {
                std::exchange(m_trigger, nullptr)();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace kox
