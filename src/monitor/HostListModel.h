#pragma once

#include "store/HostFile.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QList>
#include <QString>

namespace kox {

// Text colour of a host row, set by the pass: amber while tested, red failed,
// green answered. The window maps them to its colours.
enum class RowColour { Default, Amber, Red, Green };

// One row of the Monitor window's host list.
struct HostRow {
    QString Host;         // row text
    QString Description;  // subitem 1
    QString Delay;        // subitem 2, "Delay ms"
    QString Time;         // subitem 3, "Time"
    bool ticked = true;
    RowColour colour = RowColour::Default;
    int icon = 0;  // 0 none, 1 failure, 2 success (ICMP check only)
};

// The host list of the Monitor window: a snapshot of the host file taken at the
// last reset, with the latest result of each host. Columns "Host",
// "Description", "Delay ms", "Time"; column 0 carries the tick (check state).
// Rows are numbered from 0 here; the pass's row n is row n - 1.
//
// Appended rows reach the views in batches. A view lays out all its rows
// again for every insertion, so a list filled one row at a time would cost
// each row in proportion to the rows before it. The first rows (a screenful
// and more) are shown one by one; after that a batch is shown once it is a
// fixed share of the rows already shown, or when rows have waited half a
// second, which keeps the cost per row flat. Ticking all rows shows them all
// first. The rows a view has not seen yet are complete here (size(), at(),
// the ticks and results) and carry their state when they appear.
class HostListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Roles beyond Qt's: the row's RowColour (as int, every column) and its
    // small icon number (column 0). The window maps both to what it shows.
    enum Role { ColourRole = Qt::UserRole + 1, IconRole };

    explicit HostListModel(QObject *parent = nullptr);

    void clear();
    void appendEntry(const HostEntry &entry);  // unticked until setAllTicked
    // Shows the views every row appended so far.
    void showAllRows();
    int size() const { return static_cast<int>(m_rows.size()); }
    // The rows the views have been shown; the first shownRows() rows.
    int shownRows() const { return m_shown; }
    bool hasRow(int row) const { return row >= 0 && row < size(); }
    const HostRow &at(int row) const { return m_rows.at(row); }

    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);
    void toggleTicked(int row);
    void setAllTicked(bool ticked);

    // The row's delay and time cells and its text colour (all four cells).
    void setResult(int row, const QString &delay, const QString &time, RowColour colour);
    void setIcon(int row, int icon);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    // Emitted with the row when the pass changes its colour; the window maps it.
    void rowColourChanged(int row, kox::RowColour colour);

private:
    bool shown(int row) const { return row >= 0 && row < m_shown; }

    QList<HostRow> m_rows;
    int m_shown = 0;
    QElapsedTimer m_sinceShown;
};

}  // namespace kox
