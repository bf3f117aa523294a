#pragma once

#include "common/Clock.h"

#include <QObject>

#include <functional>

#include <qcoro/qcorotask.h>

namespace kox {

// Where a dialogue waits for its peer: the coroutine sleeps until a condition
// holds, re-checking it whenever wake() is called (a socket or port event) and
// when the time limit on the clock runs out. Events resume the waiter from the
// event loop rather than from inside the emitting signal, and destroying the
// wait point leaves a waiting coroutine suspended for good instead of resuming
// it into a destroyed owner.
class WaitPoint : public QObject {
    Q_OBJECT
public:
    explicit WaitPoint(Clock &clock, QObject *parent = nullptr);
    ~WaitPoint() override;

    // True when done() held before `timeout` passed. With `tick`, onTick() is
    // called every tick meanwhile (progress displays).
    QCoro::Task<bool> until(const std::function<bool()> &done, Millis timeout, Millis tick = Millis{0},
                            const std::function<void()> &onTick = {});
    void wake();

private:
    Clock &m_clock;
    std::function<void()> m_trigger;
    Clock::TimerId m_timer = 0;
};

}  // namespace kox
