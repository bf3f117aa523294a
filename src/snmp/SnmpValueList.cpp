#include "snmp/SnmpValueList.h"

namespace kox {

SnmpValueList::SnmpValueList(QObject *parent) : QAbstractTableModel(parent) {}

void SnmpValueList::AddSnmpRow(const SnmpRow &row) {
    if (m_rows.size() > RowCap) {
        const int last = size() - 1;
        beginRemoveRows({}, last, last);
        m_rows.removeLast();
        endRemoveRows();
    }
    insertOnTop(row);
}

void SnmpValueList::AddSnmpRow(const SnmpBinding &binding, const QString &host) {
    AddSnmpRow(SnmpRow{binding.Shown, binding.Oid, binding.Description, host});
}

void SnmpValueList::insertOnTop(const SnmpRow &row) {
    beginInsertRows({}, 0, 0);
    m_rows.prepend(row);
    endInsertRows();
}

void SnmpValueList::insertOnTop(const QString &value) {
    SnmpRow row;
    row.Value = value;
    insertOnTop(row);
}

void SnmpValueList::removeTop() {
    if (m_rows.isEmpty()) {
        return;
    }
    beginRemoveRows({}, 0, 0);
    m_rows.removeFirst();
    endRemoveRows();
}

void SnmpValueList::clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int SnmpValueList::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : size();
}

int SnmpValueList::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SnmpValueList::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= size() || role != Qt::DisplayRole) {
        return {};
    }
    const SnmpRow &r = m_rows.at(index.row());
    switch (index.column()) {
        case ValueColumn: return r.Value;
        case OidColumn: return r.Oid;
        case DescriptionColumn: return r.Description;
        case HostColumn: return r.Host;
        default: return {};
    }
}

QVariant SnmpValueList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case ValueColumn: return QStringLiteral("Value");
        case OidColumn: return QStringLiteral("OID");
        case DescriptionColumn: return QStringLiteral("Description");
        case HostColumn: return QStringLiteral("Host");
        default: return {};
    }
}

}  // namespace kox
