#pragma once

#include <QList>

#include <optional>

namespace kox {

// Where the log window's list goes when the window is resized, in twips.
struct LogListGeometry {
    int width = 0;
    int height = 0;
};

// The list follows the window only while the window is wider than 5000 and
// taller than 4000 twips: 300 narrower and 800 lower than the window. Smaller
// windows leave the list as it was (nothing is returned).
std::optional<LogListGeometry> logListGeometry(int windowWidth, int windowHeight);

// The column widths of a list: each column its percentage of the list's inside
// width (the part the rows are drawn in, without frame and scroll bar), so that
// the columns fit without a horizontal scroll bar.
QList<int> logColumnWidths(int insideWidth, const QList<int> &percents);
// The same, but a column whose share is less than it needs (`needs`, one
// width a column, 0 for none) gets what it needs, at most the inside width;
// the other columns give the difference in proportion to their shares, so
// that the columns together stay as wide as the shares.
QList<int> logColumnWidths(int insideWidth, const QList<int> &percents, const QList<int> &needs);

}  // namespace kox
