#include "snmp/SnmpNamedValues.h"

namespace kox {

namespace {

// The type text of a value that is itself an OID (sysObjectID's, for one).
const QString kObjectIdType = QStringLiteral("OBJECT ID");

}  // namespace

SnmpNamedValues::SnmpNamedValues(SnmpValueList &values, const SnmpMibNames &names, QObject *parent)
    : QIdentityProxyModel(parent), m_values(values), m_names(names) {
    setSourceModel(&values);
}

void SnmpNamedValues::namesChanged() {
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, NameColumn), {Qt::DisplayRole});
    }
}

int SnmpNamedValues::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_values.size();
}

bool SnmpNamedValues::hasChildren(const QModelIndex &parent) const {
    return !parent.isValid() && m_values.size() > 0;
}

int SnmpNamedValues::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : NameColumn + 1;
}

QModelIndex SnmpNamedValues::index(int row, int column, const QModelIndex &parent) const {
    if (column == NameColumn) {
        return !parent.isValid() && row >= 0 && row < rowCount() ? createIndex(row, column) : QModelIndex();
    }
    return QIdentityProxyModel::index(row, column, parent);
}

QModelIndex SnmpNamedValues::parent(const QModelIndex &child) const {
    if (child.isValid() && child.column() == NameColumn) {
        return {};
    }
    return QIdentityProxyModel::parent(child);
}

QModelIndex SnmpNamedValues::sibling(int row, int column, const QModelIndex &at) const {
    return at.isValid() ? index(row, column) : QModelIndex();
}

QModelIndex SnmpNamedValues::mapToSource(const QModelIndex &proxyIndex) const {
    if (proxyIndex.isValid() && proxyIndex.column() == NameColumn) {
        return {};
    }
    return QIdentityProxyModel::mapToSource(proxyIndex);
}

QVariant SnmpNamedValues::data(const QModelIndex &index, int role) const {
    if (index.isValid() && index.column() == SnmpValueList::ValueColumn && role == Qt::DisplayRole &&
        index.row() < m_values.size()) {
        // A value that is an OID shows its name beside its numbers.
        const SnmpRow &row = m_values.row(index.row());
        if (row.Description == kObjectIdType) {
            if (const SnmpOidName name = m_names.nameOf(row.Value); name.known()) {
                return row.Value + QStringLiteral(" (") + name.text() + QLatin1Char(')');
            }
        }
    }
    if (!index.isValid() || index.column() != NameColumn) {
        return QIdentityProxyModel::data(index, role);
    }
    if (role != Qt::DisplayRole || index.row() >= m_values.size()) {
        return {};
    }
    const QString &oid = m_values.row(index.row()).Oid;
    return oid.isEmpty() ? QString() : m_names.nameOf(oid).text();
}

QVariant SnmpNamedValues::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section == NameColumn) {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("Name")) : QVariant();
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

Qt::ItemFlags SnmpNamedValues::flags(const QModelIndex &index) const {
    if (index.isValid() && index.column() == NameColumn) {
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    return QIdentityProxyModel::flags(index);
}

}  // namespace kox
