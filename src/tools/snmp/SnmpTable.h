#pragma once

#include "snmp/SnmpResponse.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kox {

// A conceptual table read from a walk: the objects of a table are named
// <entry>.<column>.<index...>, where the entry is the table's OID with ".1"
// after it. The grid has one row per index and one column per column
// sub-identifier, both in the agent's order (component by component, as
// numbers); a cell holds the value as the browser shows it, or nothing when
// the agent had no object for that index in that column.
//
// Which entry a walk is of follows from the branch walked: a table (every
// object under <branch>.1), an entry (the branch ends in 1), or one column (the
// branch less its last sub-identifier is an entry), the first of these that
// fits. A reading with several columns where no more than half of the rows
// hold two of them or more cannot be a table's (a table's rows each hold
// several of its columns) and gives way to the next, so the walk of a column
// whose index has several parts (the address column of the IP address table)
// keeps its addresses whole; only a walk of very few such objects, such as
// two addresses that differ in their first part alone, can still read as two
// columns. An entry lies two levels or more below the root of its module (at
// least 8 sub-identifiers), so that the walk of a group (the interfaces
// group, an enterprise's objects) is no table.
class SnmpTable {
public:
    // The name of a column from its OID (<entry>.<column>); empty when it has
    // none, and the column's title is then its sub-identifier.
    using ColumnNamer = std::function<QString(const QString &columnOid)>;

    // The table of a walk of `branch`, from its bindings in the order they
    // came. Bindings outside the branch and those without a value (the
    // exceptions, an error reply's NULL) are left out; a second value for the
    // same cell (an agent that loops) leaves the first. Nothing when the walk
    // holds no object or does not read as one table.
    static std::optional<SnmpTable> fromWalk(const QString &branch, const QList<SnmpBinding> &bindings);

    // The entry's OID ("1.3.6.1.2.1.2.2.1").
    const QString &entryOid() const { return m_entry; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    // A row's index in dotted form ("2", "10.77.1.200").
    const QString &index(int row) const { return m_rows.at(row).Index; }
    // A column's sub-identifier and OID.
    const QString &column(int column) const { return m_columns.at(column); }
    QString columnOid(int column) const { return m_entry + QLatin1Char('.') + m_columns.at(column); }
    // The value in a cell; nothing when the agent had none.
    const std::optional<QString> &value(int row, int column) const { return m_rows.at(row).Cells.at(column); }

    // The grid's headings: "Index", then each column's title.
    QStringList headings(const ColumnNamer &namer = {}) const;

    // The grid as comma-separated values (RFC 4180): the headings, then one
    // record a row, each ending in CR LF. A field that holds a comma, a double
    // quote, a CR or an LF is put between double quotes, its quotes doubled; an
    // empty value is "" so that it differs from a missing one (an empty field).
    // `rows` and `fields` choose rows and fields of the grid (field 0 is the
    // index, field c + 1 the column c), in the grid's order whatever their
    // own; empty means all of them.
    QString csv(const ColumnNamer &namer = {}, const QList<int> &rows = {},
                const QList<int> &fields = {}) const;

private:
    struct Row {
        QString Index;
        QList<std::optional<QString>> Cells;
    };
    QString m_entry;
    QStringList m_columns;
    QList<Row> m_rows;
};

// One field of comma-separated values (RFC 4180), quoted when it must be.
QString CsvField(const QString &text);

}  // namespace kox
