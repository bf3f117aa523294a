#pragma once

#include "common/ScanResult.h"

#include <QAbstractTableModel>
#include <QList>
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
    int Icon = 1;  // 1 failure or other, 2 success, 3 pager alert, 4 e-mail alert

    // Cell by list index: 0 the status (main text), 1 host, 2 description,
    // 3 delay, 4 test time.
    QString cell(int index) const;
};

// The monitor's event log, newest first, at most 2001 rows. The log window shows
// it, the e-mail alert reads it. Row 0 is the top row.
class EventLog : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit EventLog(Clock &clock, QObject *parent = nullptr);

    // Adds one row built from `result` (and the clock's current time) at the top,
    // after restoring newest-first order and trimming the oldest rows.
    void Errorlog(const ScanResult &result);

    int size() const { return static_cast<int>(m_rows.size()); }
    const EventRow &at(int row) const { return m_rows.at(row); }
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Clock &m_clock;
    QList<EventRow> m_rows;
};

}  // namespace kox
