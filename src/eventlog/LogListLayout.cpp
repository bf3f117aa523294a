#include "eventlog/LogListLayout.h"

namespace kox {

std::optional<LogListGeometry> logListGeometry(int windowWidth, int windowHeight) {
    if (windowWidth <= 5000 || windowHeight <= 4000) {
        return std::nullopt;
    }
    LogListGeometry g;
    g.width = windowWidth - 300;
    g.height = windowHeight - 800;
    constexpr std::array<int, 5> percent{25, 20, 20, 10, 25};
    for (size_t i = 0; i < percent.size(); ++i) {
        g.columnWidths[i] = g.width * percent[i] / 100;
    }
    return g;
}

}  // namespace kox
