#pragma once

#include "common/SimClock.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <functional>

namespace kox::test {

// Like runSimUntil, but each simulated step also lets a little real time pass,
// so a real peer (a Python mail server on a busy machine) gets to answer long
// before a simulated time limit of the program runs out: with 10 ms steps, a
// 60 s limit is at least 6 s of real time.
inline bool pacedSimUntil(SimClock &clock, const std::function<bool()> &pred,
                          std::chrono::milliseconds simLimit,
                          std::chrono::milliseconds step = std::chrono::milliseconds(10)) {
    const auto end = clock.monotonic() + simLimit;
    QCoreApplication::processEvents();
    while (!pred()) {
        if (clock.monotonic() >= end) {
            return false;
        }
        clock.advance(step);
        QCoreApplication::processEvents();
        QThread::msleep(1);
        QCoreApplication::processEvents();
    }
    return true;
}

}  // namespace kox::test
