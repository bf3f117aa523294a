#include "eventlog/LogTable.h"

#include "eventlog/ModSort.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

namespace kox {

LogTable::LogTable(LogSchema schema, QObject *parent)
    : QAbstractTableModel(parent),
      m_schema(std::move(schema)),
      m_ownSort(std::make_unique<SortSettings>()),
      m_sort(m_ownSort.get()) {}

LogTable::LogTable(LogSchema schema, SortSettings &sort, QObject *parent)
    : QAbstractTableModel(parent), m_schema(std::move(schema)), m_sort(&sort) {}

LogTable::~LogTable() = default;

void LogTable::addRow(QStringList cells) {
    // With exactly trimAbove rows nothing goes, so the list may reach one row
    // more; the next row then trims it back.
    if (size() > m_schema.trimAbove) {
        beginRemoveRows({}, m_schema.keepAfterTrim, size() - 1);
        m_rows.resize(m_schema.keepAfterTrim);
        endRemoveRows();
    }

    cells.resize(m_schema.columnCount());
    LogRow row;
    row.icon = m_schema.icon ? m_schema.icon(cells.constFirst()) : 0;
    // Rows come in bursts, most of a burst within one second: the time text
    // of the last row is read only once.
    const QString &time = cells.at(m_schema.timeColumn);
    if (time != m_lastTimeText || m_lastTimeText.isNull()) {
        m_lastTimeKey = timeSortKey(time);
        m_lastTimeText = time;
    }
    row.timeKey = m_lastTimeKey;
    row.cells = std::move(cells);
    beginInsertRows({}, 0, 0);
    m_rows.prepend(std::move(row));
    endInsertRows();
}

void LogTable::clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void LogTable::restoreNewestFirst() {
    // The list is usually in that order already, and then nothing changes.
    const auto newerFirst = [](const LogRow &a, const LogRow &b) { return a.timeKey > b.timeKey; };
    if (!std::is_sorted(m_rows.cbegin(), m_rows.cend(), newerFirst)) {
        stableSort([this, &newerFirst](int a, int b) { return newerFirst(m_rows[a], m_rows[b]); });
    }
}

void LogTable::sortByTime() {
    const SortSettings settings = *m_sort;
    std::vector<qint64> keys;
    keys.reserve(m_rows.size());
    for (const LogRow &row : m_rows) {
        keys.push_back(settings.SortSubItem == m_schema.timeColumn
                           ? row.timeKey
                           : timeSortKey(row.cell(settings.SortSubItem)));
    }
    stableSort([&](int a, int b) { return compareSortKeys(keys[a], keys[b], settings) < 0; });
}

void LogTable::sortByDelay() {
    if (m_schema.delayColumn < 0) {
        return;
    }
    const SortSettings settings = *m_sort;
    std::vector<qint64> keys;
    keys.reserve(m_rows.size());
    for (const LogRow &row : m_rows) {
        keys.push_back(delaySortKey(row.cell(m_schema.delayColumn)));
    }
    stableSort([&](int a, int b) { return compareSortKeys(keys[a], keys[b], settings) < 0; });
}

void LogTable::sortByText(int column, Qt::SortOrder order) {
    // Case is folded first: not every collation honours case insensitivity
    // (the C locale's does not).
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(m_rows.size());
    for (const LogRow &row : m_rows) {
        keys.push_back(collator.sortKey(row.cell(column).toCaseFolded()));
    }
    if (order == Qt::AscendingOrder) {
        stableSort([&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    } else {
        stableSort([&](int a, int b) { return keys[b].compare(keys[a]) < 0; });
    }
}

template <typename Less>
void LogTable::stableSort(Less less) {
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);
    reorder(order);
}

// order[i] is the old position of the row that moves to position i.
void LogTable::reorder(const std::vector<int> &order) {
    bool identity = true;
    for (size_t i = 0; i < order.size() && identity; ++i) {
        identity = order[i] == static_cast<int>(i);
    }
    if (identity) {
        return;
    }
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newPosition(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        newPosition[order[i]] = static_cast<int>(i);
    }
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from) {
        to.append(this->index(newPosition[index.row()], index.column()));
    }
    QList<LogRow> rows;
    rows.reserve(m_rows.size());
    for (int old : order) {
        rows.append(std::move(m_rows[old]));
    }
    m_rows = std::move(rows);
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int LogTable::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : size();
}

int LogTable::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_schema.columnCount();
}

QVariant LogTable::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const LogRow &row = m_rows.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: return row.cell(index.column());
        case IconRole: return index.column() == 0 && m_schema.icon ? QVariant(row.icon) : QVariant();
        default: return {};
    }
}

QVariant LogTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return m_schema.headings.value(section);
}

}  // namespace kox
