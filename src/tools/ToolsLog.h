#pragma once

#include "common/ScanResult.h"
#include "eventlog/LogTable.h"

#include <QString>
#include <QStringList>

namespace kox {

class Clock;
struct SortSettings;

// The Tools window's log, into which every tool writes its results: the log
// table under the tools log's six columns, newest on top, at most 1001 rows.
// It sorts with the sort settings the event log shares, saves by replacing the
// chosen file with its rows only, and prints one line a row.
class ToolsLog : public LogTable {
    Q_OBJECT
public:
    enum Column { ToolColumn, StatusColumn, InfoColumn, HostColumn, DelayColumn, TimeColumn };

    ToolsLog(Clock &clock, SortSettings &sort, QObject *parent = nullptr);
    ~ToolsLog() override;

    // Adds one row at the top from `result` under the two-letter tool `code`,
    // with the clock's current date and time. A log of more than 1000 rows
    // first loses its bottom row, in the order the list shows.
    void WritelOg(const QString &code, const ScanResult &result);

    // Replaces the file at `path` with the rows, top to bottom, without a
    // heading. False when the file cannot be written.
    bool saveToFile(const QString &path) const;
    // The printed lines, top to bottom.
    QStringList printLines() const;

    // The list's tooltip.
    static QString legend();

private:
    // The date and time text of a new row.
    QString timeText();

    Clock &m_clock;
    QString m_timeText;       // the last time text
    qint64 m_timeSecond = 0;  // and its second since 1970
};

}  // namespace kox
