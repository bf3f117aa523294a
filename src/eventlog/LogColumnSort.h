#pragma once

#include <Qt>

namespace kox {

class EventLog;
struct SortSettings;

// What a click on a heading of the log window's list does. "Test Time" and
// "Delay ms" sort through the shared direction, which every click inverts and
// every new row resets, so the first click after a new row sorts oldest or
// smallest first. The three text columns keep a direction of their own that
// toggles on each click of any of them.
class LogColumnSort {
public:
    LogColumnSort(EventLog &log, SortSettings &sort) : m_log(log), m_sort(sort) {}

    // column counts from 1 ("Connection Status") to 5 ("Test Time").
    void columnClicked(int column);

    // The order of the last click, for the heading's sort arrow.
    int sortColumn() const { return m_sortColumn; }  // 0-based, -1 before any click
    Qt::SortOrder sortOrder() const { return m_shownOrder; }
    Qt::SortOrder textOrder() const { return m_textOrder; }

private:
    EventLog &m_log;
    SortSettings &m_sort;
    // Toggled before each text sort: starting from descending makes the first
    // click sort A to Z, as users expect of a list heading.
    Qt::SortOrder m_textOrder = Qt::DescendingOrder;
    int m_sortColumn = -1;
    Qt::SortOrder m_shownOrder = Qt::AscendingOrder;
};

}  // namespace kox
