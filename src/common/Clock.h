#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

namespace kox {

using Millis = std::chrono::milliseconds;

// The one clock of the program. Every pause, deadline and timestamp goes through
// it, so that tests can replace it by SimClock and run long waits in no time.
class Clock {
public:
    using TimerId = quint64;

    virtual ~Clock() = default;

    // Monotonic time since an arbitrary start; never goes back.
    virtual Millis monotonic() const = 0;
    // Local wall-clock time, for displayed dates and times only.
    virtual QDateTime now() const = 0;
    // The same moment as milliseconds since 1970 UTC: cheaper than now(), as
    // no time zone is looked at (for telling whether a second has passed).
    virtual qint64 epochMSecs() const { return now().toMSecsSinceEpoch(); }

    // Calls fn once, on the event loop's thread, after at least delay has passed.
    virtual TimerId callAfter(Millis delay, std::function<void()> fn) = 0;
    // Cancels a pending call; unknown or already fired ids are ignored.
    virtual void cancel(TimerId id) = 0;

    // Suspends the calling coroutine for delay; the event loop runs meanwhile.
    QCoro::Task<> sleep(Millis delay);
};

// Deadline helper: "has the wait of `timeout` that began at `start` run out?"
class Deadline {
public:
    Deadline(const Clock &clock, Millis timeout) : m_clock(&clock), m_end(clock.monotonic() + timeout) {}
    bool expired() const { return m_clock->monotonic() >= m_end; }
    Millis remaining() const {
        const Millis left = m_end - m_clock->monotonic();
        return left.count() > 0 ? left : Millis{0};
    }

private:
    const Clock *m_clock;
    Millis m_end;
};

}  // namespace kox
