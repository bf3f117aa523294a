#pragma once

#include <QList>
#include <QSize>

#include <optional>

namespace kox {

// The rule that fits the host list to the Monitor window, in twips
// (common/gui/Twips.h converts them).
class WindowSizeRule {
public:
    // The list's size for an outer window size, both in twips; nothing when the
    // window is too small (at most 5000 wide or 4000 high) and the list keeps
    // the size it has.
    static std::optional<QSize> listSize(QSize windowTwips);
    // Twips between the list's bottom edge and the next-scan line.
    static constexpr int kNextScanGap = 60;
    // The four column widths for a list width: 30, 25, 15 and 30 per cent.
    // A column whose content needs more than its share (`needs`, one width a
    // column, in the list's units) gets what it needs, taken from the columns
    // that have room to spare beyond their own needs, in proportion to that
    // room. When the needs together are more than the width, the host and
    // description columns shrink below theirs, so that the total stays the
    // list's width as long as the delay and time columns fit in it.
    static QList<int> columnWidths(int listWidth, const QList<int> &needs = {});
};

}  // namespace kox
