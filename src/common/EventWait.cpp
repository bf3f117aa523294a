#include "common/EventWait.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace kox {

EventWait::EventWait(Clock &clock, RunToken token) : m_clock(clock), m_token(std::move(token)) {
    m_endId = m_token.onEnd([this] { post(); });
}

EventWait::~EventWait() {
    m_token.dropOnEnd(m_endId);
    if (m_timer != 0) {
        m_clock.cancel(m_timer);
    }
}

void EventWait::suspend(std::coroutine_handle<> h, Millis limit) {
    m_handle = h;
    m_timer = m_clock.callAfter(limit, [this] {
        m_timer = 0;
        wake();
    });
}

void EventWait::wake() {
    if (!m_handle) {
        return;
    }
    if (m_timer != 0) {
        m_clock.cancel(std::exchange(m_timer, 0));
    }
    // The coroutine may end and destroy this wait while it runs: nothing of
    // the wait is touched after the resume.
    std::exchange(m_handle, {}).resume();
}

void EventWait::post() {
    // Dropped with the guard when the wait ends before the event loop gets to it.
    QMetaObject::invokeMethod(
        &m_guard, [this] { wake(); }, Qt::QueuedConnection);
}

QCoro::Task<bool> EventWait::until(const std::function<bool()> &done, Millis limit, Millis tick,
                                   const std::function<void()> &onTick) {
    const Deadline deadline(m_clock, limit);
    Millis nextTick = m_clock.monotonic() + tick;
    while (true) {
        if (!m_token) {
            co_return false;
        }
        if (done()) {
            co_return true;
        }
        if (deadline.expired()) {
            co_return false;
        }
        Millis pause = deadline.remaining();
        if (tick.count() > 0) {
            pause = std::min(pause, std::max(Millis{0}, nextTick - m_clock.monotonic()));
        }
        co_await next(pause);
        if (m_token && tick.count() > 0 && m_clock.monotonic() >= nextTick) {
            nextTick = m_clock.monotonic() + tick;
            if (onTick) {
                onTick();
            }
        }
    }
}

}  // namespace kox
