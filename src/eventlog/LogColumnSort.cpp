#include "eventlog/LogColumnSort.h"

#include "eventlog/LogTable.h"
#include "eventlog/SortSettings.h"

namespace kox {

void LogColumnSort::columnClicked(int column) {
    const LogSchema &schema = m_table.schema();
    if (column < 1 || column > schema.columnCount()) {
        return;
    }
    m_sort.invertAscending();
    m_sortColumn = column - 1;
    const Qt::SortOrder shared = m_sort.ascending() ? Qt::AscendingOrder : Qt::DescendingOrder;
    if (m_sortColumn == schema.timeColumn) {
        m_sort.SortSubItem = static_cast<qint16>(schema.timeColumn);
        m_table.sortByTime();
        m_shownOrder = shared;
    } else if (m_sortColumn == schema.delayColumn) {
        m_table.sortByDelay();
        m_shownOrder = shared;
    } else {
        m_textOrder = m_textOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        m_table.sortByText(m_sortColumn, m_textOrder);
        m_shownOrder = m_textOrder;
    }
}

}  // namespace kox
