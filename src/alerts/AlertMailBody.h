#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kox {

class EventLog;
struct EventRow;

// The body of the alert mail: an introduction, a heading and one line per
// listed event-log row, lines separated by CR LF and no line end after the last.
// A log of up to 50 rows is listed whole, top to bottom; a longer one lists its
// bottom 51 rows.
QString alertMailBody(const QList<EventRow> &rows);
QString alertMailBody(const EventLog &log);

// The body of the recovery notice: an introduction, an empty line and one line
// per host that answers again, lines separated by CR LF and no line end after
// the last.
QString recoveryMailBody(const QStringList &hostsBack);

}  // namespace kox
