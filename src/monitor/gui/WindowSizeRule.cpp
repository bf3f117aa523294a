#include "monitor/gui/WindowSizeRule.h"

namespace kox {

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
