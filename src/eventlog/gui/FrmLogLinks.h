#pragma once

#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace kox {

// What the event log window asks of the parts around it. An unset link does
// nothing; the program wires the links when it puts the windows together.
struct FrmLogLinks {
    // The row menu's "Graph": builds and shows the response-time graph of
    // `host` as a window of `logWindow` (the monitor's timeout box text goes
    // into its footnote), in place of a graph opened before. Returns once the
    // graph is built or has gone.
    std::function<QCoro::Task<>(QWidget *logWindow, QString host, QString timeoutText)> openGraph;
};

}  // namespace kox
