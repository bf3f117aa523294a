#pragma once

#include <QString>

namespace kox {

struct EventRow;

// One point of a host's response-time graph.
struct GraphPoint {
    QString label;  // the row's test time
    double value = 0;
};

// The plotted value of a delay text: the leading number once a leading ">" (a
// timeout) is dropped, so timeouts plot at the timeout; 0 without a number.
double graphValue(const QString &delay);

GraphPoint graphPoint(const EventRow &row);

// The graph's footnote for the monitor's timeout box text, e.g.
// " Reponse Time in ms    2000 ms Timeout".
QString graphFootnote(const QString &timeoutText);

}  // namespace kox
