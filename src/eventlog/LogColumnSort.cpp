#include "eventlog/LogColumnSort.h"

#include "eventlog/EventLog.h"
#include "eventlog/SortSettings.h"

namespace kox {

void LogColumnSort::columnClicked(int column) {
    if (column < 1 || column > EventLog::ColumnCount) {
        return;
    }
    m_sort.invertAscending();
    m_sortColumn = column - 1;
    const Qt::SortOrder shared = m_sort.ascending() ? Qt::AscendingOrder : Qt::DescendingOrder;
    if (column == 5) {
        m_sort.SortSubItem = EventLog::TimeColumn;
        m_log.sortByTime();
        m_shownOrder = shared;
    } else if (column == 4) {
        m_log.sortByDelay();
        m_shownOrder = shared;
    } else {
        m_textOrder = m_textOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        m_log.sortByText(column - 1, m_textOrder);
        m_shownOrder = m_textOrder;
    }
}

}  // namespace kox
