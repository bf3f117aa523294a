#pragma once

// What the benchmarks that drive the real Tools window share: waiting with the
// window's events handled, and finding its controls by name.

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace kox::bench {

// Handles events until `ms` have passed.
inline void runFor(int ms) {
    bool due = false;
    QTimer::singleShot(ms, [&due] { due = true; });
    while (!due) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// The window's control of that name; a missing one ends the benchmark.
template <typename T>
T *child(QWidget *window, const char *name) {
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found) {
        std::fprintf(stderr, "the Tools window has no %s\n", name);
        std::exit(2);
    }
    return found;
}

}  // namespace kox::bench
