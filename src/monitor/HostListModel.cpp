#include "monitor/HostListModel.h"

#include <algorithm>

namespace kox {

namespace {
constexpr int kColumns = 4;
// The first rows are shown one by one: more than a window shows at once.
// After them a batch of appended rows is shown once it is this share (1/n)
// of the rows already shown, or once its first row has waited this long.
constexpr int kFirstRowsOneByOne = 32;
constexpr int kBatchShare = 8;
constexpr qint64 kLongestWaitMs = 500;
}  // namespace

HostListModel::HostListModel(QObject *parent) : QAbstractTableModel(parent) {}

void HostListModel::clear() {
    if (m_rows.isEmpty()) {
        return;
    }
    beginResetModel();
    m_rows.clear();
    m_shown = 0;
    endResetModel();
}

void HostListModel::appendEntry(const HostEntry &entry) {
    if (m_shown == size()) {
        m_sinceShown.start();
    }
    HostRow added;
    added.Host = entry.Host;
    added.Description = entry.Description;
    added.ticked = false;
    m_rows.append(added);
    const int waiting = size() - m_shown;
    if (m_shown < kFirstRowsOneByOne || waiting >= m_shown / kBatchShare ||
        m_sinceShown.elapsed() >= kLongestWaitMs) {
        showAllRows();
    }
}

void HostListModel::showAllRows() {
    if (m_shown == size()) {
        return;
    }
    beginInsertRows({}, m_shown, size() - 1);
    m_shown = size();
    endInsertRows();
}

bool HostListModel::isTicked(int row) const {
    return hasRow(row) && m_rows.at(row).ticked;
}

void HostListModel::setTicked(int row, bool ticked) {
    if (!hasRow(row) || m_rows[row].ticked == ticked) {
        return;
    }
    m_rows[row].ticked = ticked;
    if (shown(row)) {
        const QModelIndex cell = index(row, 0);
        Q_EMIT dataChanged(cell, cell, {Qt::CheckStateRole});
    }
}

void HostListModel::toggleTicked(int row) {
    if (hasRow(row)) {
        setTicked(row, !m_rows.at(row).ticked);
    }
}

void HostListModel::setAllTicked(bool ticked) {
    showAllRows();
    // First to last, one row at a time, as a user ticking the boxes would.
    for (int row = 0; row < size(); ++row) {
        setTicked(row, ticked);
    }
}

void HostListModel::setResult(int row, const QString &delay, const QString &time, RowColour colour) {
    if (!hasRow(row)) {
        return;
    }
    HostRow &r = m_rows[row];
    r.Delay = delay;
    r.Time = time;
    const bool recoloured = r.colour != colour;
    r.colour = colour;
    if (shown(row)) {
        Q_EMIT dataChanged(index(row, 0), index(row, kColumns - 1),
                           {Qt::DisplayRole, Qt::EditRole, ColourRole});
    }
    if (recoloured) {
        Q_EMIT rowColourChanged(row, colour);
    }
}

void HostListModel::setIcon(int row, int icon) {
    if (!hasRow(row) || m_rows[row].icon == icon) {
        return;
    }
    m_rows[row].icon = icon;
    if (shown(row)) {
        const QModelIndex cell = index(row, 0);
        Q_EMIT dataChanged(cell, cell, {IconRole});
    }
}

int HostListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_shown;
}

int HostListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant HostListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || !shown(index.row()) || index.column() >= kColumns) {
        return {};
    }
    const HostRow &r = m_rows.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            switch (index.column()) {
                case 0: return r.Host;
                case 1: return r.Description;
                case 2: return r.Delay;
                default: return r.Time;
            }
        case Qt::CheckStateRole:
            if (index.column() == 0) {
                return r.ticked ? Qt::Checked : Qt::Unchecked;
            }
            return {};
        case ColourRole: return static_cast<int>(r.colour);
        case IconRole: return index.column() == 0 ? QVariant(r.icon) : QVariant();
        default: return {};
    }
}

bool HostListModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0 || !shown(index.row())) {
        return false;
    }
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags HostListModel::flags(const QModelIndex &index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0) {
        f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

QVariant HostListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case 0: return QStringLiteral("Host");
        case 1: return QStringLiteral("Description");
        case 2: return QStringLiteral("Delay ms");
        case 3: return QStringLiteral("Time");
        default: return {};
    }
}

}  // namespace kox
