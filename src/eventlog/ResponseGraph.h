#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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

// One label of the graph's time axis: the point it stands under (counted from 0)
// and its text, the time of day with, on a second line, the date where it is
// not the date of the label before.
struct AxisLabel {
    int point = 0;
    QString text;

    bool operator==(const AxisLabel &) const = default;
};

// Labels for points with these test times, at most maxLabels of them: the first
// point and every so many after it, evenly apart. A test time that is not a date
// and a time is its own label; a label equal to one before it is left out, as
// two labels of a chart cannot read the same.
QList<AxisLabel> timeAxisLabels(const QStringList &testTimes, int maxLabels);

// The graph's footnote for the monitor's timeout box text, e.g.
// " Reponse Time in ms    2000 ms Timeout".
QString graphFootnote(const QString &timeoutText);

}  // namespace kox
