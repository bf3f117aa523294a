#include "eventlog/EventLog.h"

#include "common/Clock.h"
#include "common/DateTimeText.h"
#include "eventlog/ModSort.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

namespace kox {

QString EventRow::cell(int index) const {
    switch (index) {
        case EventLog::StatusColumn: return Status;
        case EventLog::HostColumn: return Host;
        case EventLog::DescriptionColumn: return Description;
        case EventLog::DelayColumn: return Delay;
        case EventLog::TimeColumn: return TestTime;
        default: return {};
    }
}

EventLog::EventLog(Clock &clock, QObject *parent)
    : QAbstractTableModel(parent),
      m_clock(clock),
      m_ownSort(std::make_unique<SortSettings>()),
      m_sort(m_ownSort.get()) {}

EventLog::EventLog(Clock &clock, SortSettings &sort, QObject *parent)
    : QAbstractTableModel(parent), m_clock(clock), m_sort(&sort) {}

EventLog::~EventLog() = default;

int EventLog::iconForStatus(const QString &status) {
    if (status == QLatin1String(". Successful     ")) {
        return 2;
    }
    if (status == QLatin1String("P Page Alert")) {
        return 3;
    }
    if (status == QLatin1String("E Email Alert")) {
        return 4;
    }
    return 1;
}

void EventLog::Errorlog(const ScanResult &result) {
    m_sort->SortAscending = SortSettings::False;
    m_sort->SortSubItem = TimeColumn;
    // Newest first; rows of the same second keep their order. The log is
    // usually in that order already, and then the stable sort changes nothing.
    const auto newerFirst = [](const EventRow &a, const EventRow &b) { return a.TimeKey > b.TimeKey; };
    if (!std::is_sorted(m_rows.cbegin(), m_rows.cend(), newerFirst)) {
        stableSort([this, &newerFirst](int a, int b) { return newerFirst(m_rows[a], m_rows[b]); });
    }

    // With exactly kTrimAbove rows nothing goes, so the log may reach one row
    // more; the next report then trims it back.
    if (size() > kTrimAbove) {
        beginRemoveRows({}, kKeepAfterTrim, size() - 1);
        m_rows.resize(kKeepAfterTrim);
        endRemoveRows();
    }

    EventRow row;
    row.Status = result.Status;
    row.Host = result.Host;
    row.Description = result.Description;
    row.Delay = result.Delay;
    row.TestTime = dateTimeText(m_clock.now());
    row.Icon = iconForStatus(row.Status);
    row.TimeKey = timeSortKey(row.TestTime);
    beginInsertRows({}, 0, 0);
    m_rows.prepend(std::move(row));
    endInsertRows();
}

void EventLog::clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void EventLog::sortByTime() {
    const SortSettings settings = *m_sort;
    std::vector<qint64> keys;
    keys.reserve(m_rows.size());
    for (const EventRow &row : m_rows) {
        keys.push_back(settings.SortSubItem == TimeColumn ? row.TimeKey
                                                          : timeSortKey(row.cell(settings.SortSubItem)));
    }
    stableSort([&](int a, int b) { return compareSortKeys(keys[a], keys[b], settings) < 0; });
}

void EventLog::sortByDelay() {
    const SortSettings settings = *m_sort;
    std::vector<qint64> keys;
    keys.reserve(m_rows.size());
    for (const EventRow &row : m_rows) {
        keys.push_back(delaySortKey(row.Delay));
    }
    stableSort([&](int a, int b) { return compareSortKeys(keys[a], keys[b], settings) < 0; });
}

void EventLog::sortByText(int column, Qt::SortOrder order) {
    // Case is folded first: not every collation honours case insensitivity
    // (the C locale's does not).
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(m_rows.size());
    for (const EventRow &row : m_rows) {
        keys.push_back(collator.sortKey(row.cell(column).toCaseFolded()));
    }
    if (order == Qt::AscendingOrder) {
        stableSort([&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    } else {
        stableSort([&](int a, int b) { return keys[b].compare(keys[a]) < 0; });
    }
}

template <typename Less>
void EventLog::stableSort(Less less) {
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);
    reorder(order);
}

// order[i] is the old position of the row that moves to position i.
void EventLog::reorder(const std::vector<int> &order) {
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
    QList<EventRow> rows;
    rows.reserve(m_rows.size());
    for (int old : order) {
        rows.append(std::move(m_rows[old]));
    }
    m_rows = std::move(rows);
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int EventLog::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : size();
}

int EventLog::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EventLog::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const EventRow &row = m_rows.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: return row.cell(index.column());
        case IconRole: return index.column() == StatusColumn ? QVariant(row.Icon) : QVariant();
        default: return {};
    }
}

QVariant EventLog::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
        case StatusColumn: return QStringLiteral("Connection Status");
        case HostColumn: return QStringLiteral("Host");
        case DescriptionColumn: return QStringLiteral("Description");
        case DelayColumn: return QStringLiteral("Delay ms");
        case TimeColumn: return QStringLiteral("Test Time");
        default: return {};
    }
}

}  // namespace kox
