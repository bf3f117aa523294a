#pragma once

#include "common/gui/TopInsertListView.h"
#include "eventlog/LogColumnSort.h"

#include <QModelIndex>

namespace kox {

class LogTable;
struct SortSettings;

// A sortable log list: the rows of a log table, newest on top, one row
// selected at a time and nothing edited in place. A click on a heading sorts
// the table through its LogColumnSort and shows the order by the heading's
// arrow; the columns share the inside width out by the schema's percents,
// again whenever that width changes (a scroll bar coming or going) while the
// list follows its window. The host column is never narrower than the widest
// IPv6 address among the hosts needs, since an address is only of use whole;
// a name or a dotted address keeps the share it has always had. A
// right-click asks for the row menu.
class LogListView : public TopInsertListView {
    Q_OBJECT
public:
    LogListView(LogTable &table, SortSettings &sort, Qt::SortOrder textOrder = Qt::DescendingOrder,
                QWidget *parent = nullptr);

    const LogColumnSort &columnSort() const { return m_columnSort; }

    void setFontPointSize(int points);
    // Shares the inside width out to the columns.
    void shareColumns();
    // Whether a change of the inside width shares the columns out again (on
    // at start).
    void setFollowsWidth(bool follows) { m_followsWidth = follows; }

    // The selected row's cell in `column`; invalid without a selected row.
    QModelIndex selectedCell(int column) const;

Q_SIGNALS:
    // A right-click over the list, at `globalPos` on the screen.
    void menuRequested(const QPoint &globalPos);

protected:
    bool viewportEvent(QEvent *event) override;

    void changeEvent(QEvent *event) override;

private:
    void onHeaderClicked(int section);
    // The width the widest IPv6 address among the host cells needs, 0 for none.
    int addressNeed() const;
    int addressNeed(int first, int last) const;
    void rowsArrived(int first, int last);

    LogTable &m_table;
    LogColumnSort m_columnSort;
    bool m_followsWidth = true;
    int m_addressNeed = 0;       // addressNeed() when the columns were last shared
    bool m_widestGoing = false;  // rows being removed hold the widest address
};

}  // namespace kox
