#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kox {

class LogTable;
struct LogSchema;

// The text forms of a log list: the saved log file and the printed log, after
// the list's schema.

// Lays texts out in print zones of 14 characters: each text starts at the next
// zone boundary after the previous one ends; an empty text leaves its zone empty.
QString zonedLine(const QStringList &texts);

// The heading and ruler lines of a saved block (empty for a schema without).
QString savedLogHeading(const LogSchema &schema);
QString savedLogRuler(const LogSchema &schema);
// A text from outside (a reverse name, an agent's string, a console's line)
// as a saved log holds it: control characters other than TAB, which a
// terminal showing the file would run, become "\x1B" and the like.
QString visibleText(const QString &text);
// One saved row: the first cell, a TAB and four blanks, then the other cells
// ten blanks apart, each in its visible form.
QString savedLogLine(const QStringList &cells);
// What one save writes, every line ending in CR LF: with a heading, an empty
// line, the heading and the ruler; then the rows top to bottom.
QByteArray savedLogBlock(const LogTable &log);

// Saves the log to the file at `path`: appends a block to it, creating it when
// needed (the heading goes first and the rows in a second write, each with the
// file opened and closed again), or replaces it, as the schema says. False on
// any file error; what was written stays.
bool saveLogToFile(const QString &path, const LogTable &log);

// One printed row: ten blanks and the first cell, then each further cell after
// `gap` blanks, each in its visible form, so that a value holding line ends
// still prints as one line.
QString printedLogLine(const QStringList &cells, int gap);
QStringList printedLogLines(const LogTable &log);

}  // namespace kox
