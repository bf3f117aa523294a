#pragma once

#include <QtGlobal>

namespace kox {

// The sort state shared by the event log, its window's column sort and the tools
// log. The program owns one instance and hands it to each of them, so a heading
// click in either list inverts the same direction.
struct SortSettings {
    static constexpr int True = -1;
    static constexpr int False = 0;

    // True (-1) sorts earliest or smallest first, False (0) latest or largest first.
    int SortAscending = False;
    // The cell CompareByTime reads: 0 the main text, 1 the first subitem, and so on.
    qint16 SortSubItem = 4;

    bool ascending() const { return SortAscending != False; }
    void invertAscending() { SortAscending = ascending() ? False : True; }
};

}  // namespace kox
