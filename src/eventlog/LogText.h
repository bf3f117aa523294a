#pragma once

#include <QString>
#include <QStringList>

namespace kox {

class EventLog;
struct EventRow;

// The text forms of the event log: the saved log file and the printed log.

// Lays texts out in print zones of 14 characters: each text starts at the next
// zone boundary after the previous one ends; an empty text leaves its zone empty.
QString zonedLine(const QStringList &texts);

// The heading and ruler lines of a saved block.
QString savedLogHeading();
QString savedLogRuler();
// One saved row: the status, a TAB and four blanks, then host, description,
// delay and test time, ten blanks apart.
QString savedLogRow(const EventRow &row);
// A whole saved block: an empty line, heading, ruler, the rows top to bottom,
// every line ending in CR LF.
QByteArray savedLogBlock(const EventLog &log);

// Appends a saved block to the file at `path`, creating it when needed. The
// heading goes first and the rows in a second write, each with the file opened
// and closed again. False on any file error; what was written stays.
bool appendSavedLog(const QString &path, const EventLog &log);

// One printed row: ten blanks and the status, then each of the four other cells
// after eight blanks.
QString printedLogLine(const EventRow &row);
QStringList printedLogLines(const EventLog &log);

}  // namespace kox
