#pragma once

#include "snmp/SnmpResponse.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

namespace kox {

// One row of the SNMP value list.
struct SnmpRow {
    QString Value;        // "Value": a value text, or a command's own row ("***", "Error", "Bad MIB")
    QString Oid;          // "OID"
    QString Description;  // "Description"
    QString Host;         // "Host"
};

// The SNMP value list of the browser: rows under the columns "Value", "OID",
// "Description" and "Host", the newest always on top (row 0). Every SNMP tool
// adds to it: decoded replies through AddSnmpRow, which holds the list to 1001
// rows, and the commands' own rows (separators, timeouts, send failures)
// through insertOnTop, which does not.
class SnmpValueList : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ValueColumn = 0, OidColumn, DescriptionColumn, HostColumn, ColumnCount };

    // A list that holds more than this many rows loses its bottom row before
    // a reply's row is added.
    static constexpr int RowCap = 1000;

    explicit SnmpValueList(QObject *parent = nullptr);

    int size() const { return static_cast<int>(m_rows.size()); }
    const SnmpRow &row(int row) const { return m_rows.at(row); }

    // A decoded binding's row: when the list holds more than RowCap rows its
    // bottom row goes first; then the row is put on top.
    void AddSnmpRow(const SnmpRow &row);
    // The row of a decoded binding, with the host it is shown for.
    void AddSnmpRow(const SnmpBinding &binding, const QString &host);
    // Puts a row on top, whatever the list holds.
    void insertOnTop(const SnmpRow &row);
    // A row with only its value text.
    void insertOnTop(const QString &value);
    // Removes the top row, when there is one.
    void removeTop();
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<SnmpRow> m_rows;
};

}  // namespace kox
