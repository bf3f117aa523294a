#pragma once

#include <QString>

namespace kox {

// The latest result of a check or an alert, handed at once to the event log or
// the tools log. Status is one of the fixed-width status texts; Delay is the
// response time in milliseconds as text, a text beginning with ">" for no answer
// in time, a tool's own delay text, or empty.
struct ScanResult {
    QString Status;
    QString Host;
    QString Description;
    QString Delay;
};

}  // namespace kox
