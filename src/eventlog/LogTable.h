#pragma once

#include "eventlog/LogSchema.h"
#include "eventlog/SortSettings.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

namespace kox {

// One row of a log list: its cells in column order, the icon from its first
// cell, and the rank of its time cell.
struct LogRow {
    QStringList cells;
    int icon = 0;
    // The time cell as a sort rank, parsed once when the row is added: parsing
    // thousands of date texts per comparison would make every sort far too slow.
    qint64 timeKey = 0;

    QString cell(int column) const { return cells.value(column); }
};

// A log list: rows of text cells under the schema's headings, the newest put on
// top, at most the schema's cap, reordered by the column sorts the event log and
// the tools log share. Row 0 is the top row. Every reorder is stable and keeps
// persistent indexes (the selection, the row a menu was opened on) on their rows.
class LogTable : public QAbstractTableModel {
    Q_OBJECT
public:
    // The icon index of a row, on column 0 of schemas with icons.
    static constexpr int IconRole = Qt::UserRole + 1;

    // A table with sort settings of its own.
    explicit LogTable(LogSchema schema, QObject *parent = nullptr);
    // A table that shares the program's sort settings.
    LogTable(LogSchema schema, SortSettings &sort, QObject *parent = nullptr);
    ~LogTable() override;

    const LogSchema &schema() const { return m_schema; }
    SortSettings &sortSettings() const { return *m_sort; }

    int size() const { return static_cast<int>(m_rows.size()); }
    const LogRow &row(int row) const { return m_rows.at(row); }
    QString cell(int row, int column) const { return m_rows.at(row).cell(column); }

    // Adds a row at the top. A list over its cap first loses its bottom rows.
    // Cells beyond the schema's columns are dropped, missing ones are empty.
    void addRow(QStringList cells);
    void clear();

    // Puts the rows in newest-first order of their times; rows of the same
    // second keep their order.
    void restoreNewestFirst();
    // Reorders the rows by the time value of the cell settings.SortSubItem
    // (CompareByTime), under the shared direction.
    void sortByTime();
    // Reorders the rows by the delay rank of the schema's delay column
    // (CompareByDelay), under the shared direction; no change without one.
    void sortByDelay();
    // Reorders the rows by the case-insensitive text of one column.
    void sortByText(int column, Qt::SortOrder order);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    template <typename Less>
    void stableSort(Less less);
    void reorder(const std::vector<int> &order);

    LogSchema m_schema;
    std::unique_ptr<SortSettings> m_ownSort;
    SortSettings *m_sort;
    QList<LogRow> m_rows;
    QString m_lastTimeText;  // the time text of the last row added, and its rank
    qint64 m_lastTimeKey = 0;
};

}  // namespace kox
