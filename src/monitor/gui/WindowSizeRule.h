#pragma once

#include <QList>
#include <QSize>

#include <optional>

namespace kox {

// Sizes of the Monitor window in twips (1440 per inch at the screen's logical
// DPI) and the rule that fits the host list to the window.
class WindowSizeRule {
public:
    static int toPixels(int twips, double dpi);
    static int toTwips(int pixels, double dpi);

    // The list's size for an outer window size, both in twips; nothing when the
    // window is too small (at most 5000 wide or 4000 high) and the list keeps
    // the size it has.
    static std::optional<QSize> listSize(QSize windowTwips);
    // Twips between the list's bottom edge and the next-scan line.
    static constexpr int kNextScanGap = 60;
    // The four column widths for a list width: 30, 25, 15 and 30 per cent.
    static QList<int> columnWidths(int listWidth);
};

}  // namespace kox
