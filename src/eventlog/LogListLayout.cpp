#include "eventlog/LogListLayout.h"

namespace kox {

std::optional<LogListGeometry> logListGeometry(int windowWidth, int windowHeight) {
    if (windowWidth <= 5000 || windowHeight <= 4000) {
        return std::nullopt;
    }
    return LogListGeometry{windowWidth - 300, windowHeight - 800};
}

QList<int> logColumnWidths(int insideWidth, const QList<int> &percents) {
    QList<int> widths;
    widths.reserve(percents.size());
    for (int percent : percents) {
        widths.append(insideWidth * percent / 100);
    }
    return widths;
}

}  // namespace kox
