#pragma once

#include <Qt>

namespace kox {

class LogTable;
struct SortSettings;

// What a click on a heading of a log list does. Every click inverts the shared
// direction, which the event log resets with each new row; the time column and
// the delay column (where the schema has one) sort through it, so the first
// click after a new event log row sorts oldest or smallest first. The other
// columns sort by text with a direction of their own that toggles on each click
// of any of them.
class LogColumnSort {
public:
    // The text direction turns before each text sort: starting from descending
    // (the default) makes the first click sort A to Z, as users expect of a
    // list heading; a list whose order starts ascending sorts Z to A first.
    LogColumnSort(LogTable &table, SortSettings &sort, Qt::SortOrder textOrder = Qt::DescendingOrder)
        : m_table(table), m_sort(sort), m_textOrder(textOrder) {}

    // column counts from 1 (the first heading).
    void columnClicked(int column);

    // The order of the last click, for the heading's sort arrow.
    int sortColumn() const { return m_sortColumn; }  // 0-based, -1 before any click
    Qt::SortOrder sortOrder() const { return m_shownOrder; }
    Qt::SortOrder textOrder() const { return m_textOrder; }

private:
    LogTable &m_table;
    SortSettings &m_sort;
    Qt::SortOrder m_textOrder;
    int m_sortColumn = -1;
    Qt::SortOrder m_shownOrder = Qt::AscendingOrder;
};

}  // namespace kox
