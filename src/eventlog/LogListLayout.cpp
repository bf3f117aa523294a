#include "eventlog/LogListLayout.h"

#include <algorithm>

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

QList<int> logColumnWidths(int insideWidth, const QList<int> &percents, const QList<int> &needs) {
    QList<int> widths = logColumnWidths(insideWidth, percents);
    qint64 missing = 0;
    qint64 givers = 0;
    QList<bool> needy(widths.size(), false);
    for (int c = 0; c < widths.size(); ++c) {
        const int need = std::min(c < needs.size() ? needs.at(c) : 0, insideWidth);
        if (need > widths.at(c)) {
            missing += need - widths.at(c);
            widths[c] = need;
            needy[c] = true;
        } else {
            givers += widths.at(c);
        }
    }
    if (missing == 0) {
        return widths;
    }
    // Taken from the others in proportion to their shares, never below 0.
    const qint64 taken = std::min(missing, givers);
    qint64 given = 0;
    int last = -1;
    for (int c = 0; c < widths.size(); ++c) {
        if (!needy.at(c) && widths.at(c) > 0) {
            const auto share = static_cast<int>(taken * widths.at(c) / givers);
            widths[c] -= share;
            given += share;
            last = c;
        }
    }
    if (last >= 0) {
        widths[last] = std::max(0, widths.at(last) - static_cast<int>(taken - given));
    }
    return widths;
}

}  // namespace kox
