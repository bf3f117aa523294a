#include "monitor/gui/WindowSizeRule.h"

#include <cmath>

namespace kox {

namespace {
constexpr double kTwipsPerInch = 1440.0;
}

int WindowSizeRule::toPixels(int twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

int WindowSizeRule::toTwips(int pixels, double dpi) {
    return static_cast<int>(std::lround(pixels * kTwipsPerInch / dpi));
}

std::optional<QSize> WindowSizeRule::listSize(QSize windowTwips) {
    if (windowTwips.width() <= 5000 || windowTwips.height() <= 4000) {
        return std::nullopt;
    }
    return QSize(windowTwips.width() - 300, windowTwips.height() - 2200);
}

QList<int> WindowSizeRule::columnWidths(int listWidth) {
    return {listWidth * 30 / 100, listWidth * 25 / 100, listWidth * 15 / 100, listWidth * 30 / 100};
}

}  // namespace kox
