#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kox {

// What tells one log list from another: its columns, which of them hold the
// time and the delay, how many rows it keeps, and its text forms. The event
// log and the tools log are the same table with different schemas.
struct LogSchema {
    QStringList headings;
    // The cell holding the date and time the row was added; heading clicks on it
    // sort by time value, and its rank is kept with each row.
    int timeColumn = 0;
    // The cell heading clicks sort by delay rank; -1 when the list sorts every
    // column but the time by its text.
    int delayColumn = -1;
    // The cell the row's host commands act on.
    int hostColumn = 0;
    // A row added to a list of more than trimAbove rows first removes the bottom
    // rows, keepAfterTrim remaining; the list can thus hold trimAbove + 1 rows.
    int trimAbove = 0;
    int keepAfterTrim = 0;
    // Column widths as percentages of the list's inside width.
    QList<int> columnPercents;

    // Saved file: the heading texts laid out in print zones (an empty text leaves
    // its zone empty), none when empty, and under them rulers of these many
    // underscores; saving appends a block to the file, or replaces the file.
    QStringList savedHeadings;
    QList<int> savedRulerLengths;
    bool saveAppends = false;
    // Printed line: ten blanks and the first cell, then printGap blanks before
    // each further cell.
    int printGap = 10;

    // The icon index of a row from its first cell; none without.
    int (*icon)(const QString &firstCell) = nullptr;

    int columnCount() const { return static_cast<int>(headings.size()); }
    // The most rows the list ever holds.
    int maxRows() const { return trimAbove + 1; }
};

// The icon of an event log status text, by exact comparison of the whole text:
// 1 failure or other, 2 success, 3 pager alert sent, 4 e-mail alert sent.
int statusIcon(const QString &status);

// The monitor's event log: five columns, newest first, at most 2001 rows.
LogSchema eventLogSchema();
// The Tools window's log: six columns, at most 1001 rows.
LogSchema toolsLogSchema();

}  // namespace kox
