#pragma once

#include "common/SimClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <chrono>
#include <functional>

namespace kox::test {

// Declared right after a rig's clock, so that it ends after everything that
// ran on that clock and before the clock: the waits their ends woke are
// posted, and resume (and return) here, not in a later test's event loop
// onto a clock that is gone.
struct PostedEventsDrain {
    PostedEventsDrain() = default;
    PostedEventsDrain(const PostedEventsDrain &) = delete;
    PostedEventsDrain &operator=(const PostedEventsDrain &) = delete;
    ~PostedEventsDrain() {
        for (int round = 0; round < 10; ++round) {
            QCoreApplication::sendPostedEvents();
        }
    }
};

// Runs the event loop until pred() holds or `limit` of real time has passed.
inline bool spinUntil(const std::function<bool()> &pred,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    QDeadlineTimer deadline(limit);
    while (!pred()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop and moves the simulated clock forward in `step`s until
// pred() holds or `simLimit` of simulated time has passed. Real socket events are
// delivered between steps, so a test mixes real peers with simulated waits.
// `realPause` lets that much real time pass per step as well.
inline bool runSimUntil(SimClock &clock, const std::function<bool()> &pred,
                        std::chrono::milliseconds simLimit,
                        std::chrono::milliseconds step = std::chrono::milliseconds(1),
                        std::chrono::milliseconds realPause = std::chrono::milliseconds(0)) {
    const auto end = clock.monotonic() + simLimit;
    QCoreApplication::processEvents();
    while (!pred()) {
        if (clock.monotonic() >= end) {
            return false;
        }
        clock.advance(step);
        QCoreApplication::processEvents();
        if (realPause.count() > 0) {
            QThread::msleep(static_cast<unsigned long>(realPause.count()));
            QCoreApplication::processEvents();
        }
    }
    return true;
}

// runSimUntil for tests against a real peer that must get to answer long before
// a simulated time limit of the program runs out (a Python mail server on a busy
// machine): with 10 ms steps and 1 ms of real time each, a 60 s limit is at
// least 6 s of real time.
inline bool pacedSimUntil(SimClock &clock, const std::function<bool()> &pred,
                          std::chrono::milliseconds simLimit,
                          std::chrono::milliseconds step = std::chrono::milliseconds(10)) {
    return runSimUntil(clock, pred, simLimit, step, std::chrono::milliseconds(1));
}

// Advances the simulated clock as fast as possible through pending calls until
// pred() holds or simLimit passes; for tests without real peers.
inline bool fastForwardUntil(SimClock &clock, const std::function<bool()> &pred,
                             std::chrono::milliseconds simLimit) {
    const auto end = clock.monotonic() + simLimit;
    QCoreApplication::processEvents();
    while (!pred()) {
        if (!clock.hasPending() || clock.nextDue() > end) {
            return false;
        }
        clock.step();
        QCoreApplication::processEvents();
    }
    return true;
}

}  // namespace kox::test
