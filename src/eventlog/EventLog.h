#pragma once

#include "common/ScanResult.h"
#include "eventlog/LogTable.h"

#include <QString>

namespace kox {

class Clock;

// One row of the event log: the status text, host, description, delay and the
// time the row was added, with the icon chosen from the status text.
struct EventRow {
    QString Status;
    QString Host;
    QString Description;
    QString Delay;
    QString TestTime;
    int Icon = 1;        // 1 failure or other, 2 success, 3 pager alert, 4 e-mail alert
    qint64 TimeKey = 0;  // TestTime as a sort rank

    // Cell by list index: 0 the status (main text), 1 host, 2 description,
    // 3 delay, 4 test time.
    QString cell(int index) const;
};

// The monitor's event log, newest first, at most 2001 rows: the log table under
// the event log's schema. The log window shows it, the e-mail alert reads it.
class EventLog : public LogTable {
    Q_OBJECT
public:
    enum Column { StatusColumn, HostColumn, DescriptionColumn, DelayColumn, TimeColumn, ColumnCount };

    // A log with sort settings of its own (for uses without a log window).
    explicit EventLog(Clock &clock, QObject *parent = nullptr);
    // A log that shares the program's sort settings with the column sorts.
    EventLog(Clock &clock, SortSettings &sort, QObject *parent = nullptr);
    ~EventLog() override;

    // Adds one row built from `result` (and the clock's current time) at the top,
    // after restoring newest-first order and trimming the oldest rows.
    void Errorlog(const ScanResult &result);

    EventRow at(int row) const;

    // The icon of a status text, by exact comparison of the whole text.
    static int iconForStatus(const QString &status) { return statusIcon(status); }

    static constexpr int kTrimAbove = 2000;  // more rows than this are trimmed
    static constexpr int kKeepAfterTrim = 1999;

private:
    Clock &m_clock;
};

}  // namespace kox
