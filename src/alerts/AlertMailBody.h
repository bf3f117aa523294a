#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kox {

class EventLog;
struct EventRow;

// The body of the alert mail: an introduction, a heading and one line per
// listed event-log row, lines separated by CR LF and no line end after the last.
// The rows are listed top to bottom as the log shows them, newest first: a log
// of up to 51 rows whole, a longer one its newest (top) 51 rows.
QString alertMailBody(const QList<EventRow> &rows);
QString alertMailBody(const EventLog &log);

// The body of the recovery notice: an introduction, an empty line and one line
// per host that answers again, lines separated by CR LF and no line end after
// the last.
QString recoveryMailBody(const QStringList &hostsBack);

}  // namespace kox
