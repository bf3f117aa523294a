#pragma once

#include "common/ScanResult.h"
#include "eventlog/SortSettings.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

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
    int Icon = 1;  // 1 failure or other, 2 success, 3 pager alert, 4 e-mail alert
    // TestTime as a sort rank, parsed once when the row is added: every added row
    // re-sorts the whole log, and parsing 2001 date texts per comparison is far
    // too slow for that.
    qint64 TimeKey = 0;

    // Cell by list index: 0 the status (main text), 1 host, 2 description,
    // 3 delay, 4 test time.
    QString cell(int index) const;
};

// The monitor's event log, newest first, at most 2001 rows. The log window shows
// it, the e-mail alert reads it. Row 0 is the top row.
class EventLog : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { StatusColumn, HostColumn, DescriptionColumn, DelayColumn, TimeColumn, ColumnCount };
    // The icon index (1 to 4) of a row, on column 0; windows map it to pictures.
    static constexpr int IconRole = Qt::UserRole + 1;

    // A log with sort settings of its own (for uses without a log window).
    explicit EventLog(Clock &clock, QObject *parent = nullptr);
    // A log that shares the program's sort settings with the column sorts.
    EventLog(Clock &clock, SortSettings &sort, QObject *parent = nullptr);
    ~EventLog() override;

    // Adds one row built from `result` (and the clock's current time) at the top,
    // after restoring newest-first order and trimming the oldest rows.
    void Errorlog(const ScanResult &result);

    int size() const { return static_cast<int>(m_rows.size()); }
    const EventRow &at(int row) const { return m_rows.at(row); }
    void clear();

    SortSettings &sortSettings() const { return *m_sort; }

    // Reorders the rows, stably, with CompareByTime or CompareByDelay under the
    // current sort settings.
    void sortByTime();
    void sortByDelay();
    // Reorders the rows, stably, by the case-insensitive text of one column.
    void sortByText(int column, Qt::SortOrder order);

    // The icon of a status text, by exact comparison of the whole text.
    static int iconForStatus(const QString &status);

    static constexpr int kTrimAbove = 2000;  // more rows than this are trimmed
    static constexpr int kKeepAfterTrim = 1999;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    template <typename Less>
    void stableSort(Less less);
    void reorder(const std::vector<int> &order);

    Clock &m_clock;
    std::unique_ptr<SortSettings> m_ownSort;
    SortSettings *m_sort;
    QList<EventRow> m_rows;
};

}  // namespace kox
