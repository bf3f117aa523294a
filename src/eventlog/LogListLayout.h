#pragma once

#include <array>
#include <optional>

namespace kox {

// Where the log window's list goes when the window is resized, all in twips.
struct LogListGeometry {
    int width = 0;
    int height = 0;
    std::array<int, 5> columnWidths{};
};

// The list follows the window only while the window is wider than 5000 and
// taller than 4000 twips: 300 narrower and 800 lower than the window, its
// columns a quarter, a fifth, a fifth, a tenth and a quarter of its width.
// Smaller windows leave the list as it was (nothing is returned).
std::optional<LogListGeometry> logListGeometry(int windowWidth, int windowHeight);

}  // namespace kox
