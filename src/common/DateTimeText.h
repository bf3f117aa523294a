#pragma once

#include <QDateTime>
#include <QString>

namespace kox {

// The one text form of a date and time shown or stored by the program: the
// system locale's short date with a four-digit year, a blank, and its long time
// without the time zone. dateTimeFromText(dateTimeText(t)) gives t back to the
// second, which sorting by time relies on.
QString dateTimeText(const QDateTime &t);

// Parses a text made by dateTimeText; an invalid QDateTime when it is not one.
QDateTime dateTimeFromText(const QString &text);

// The format string behind both (exposed for tests and column widths).
QString dateTimeFormat();

}  // namespace kox
