#pragma once

#include "snmp/SnmpMibNames.h"
#include "snmp/SnmpValueList.h"

#include <QIdentityProxyModel>

namespace kox {

// The value list as the browser shows it on screen: its four columns as they
// are, and after them the column "Name", the name and index of the row's OID
// ("sysDescr.0"; empty for rows without an OID or with one no module names).
// A value that is itself an OID (type "OBJECT ID") shows its name after its
// numbers: "1.3.6.1.4.1.8072.3.2.10 (linux)". The list itself, the tools log
// and every saved text keep the numbers alone.
class SnmpNamedValues : public QIdentityProxyModel {
    Q_OBJECT
public:
    static constexpr int NameColumn = SnmpValueList::ColumnCount;

    SnmpNamedValues(SnmpValueList &values, const SnmpMibNames &names, QObject *parent = nullptr);

    // The names have changed (a MIB folder was read): the column shows them anew.
    void namesChanged();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &at) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    SnmpValueList &m_values;
    const SnmpMibNames &m_names;
};

}  // namespace kox
