#include "tools/ToolsFrameGeometry.h"

namespace kox {

std::optional<ToolsFrameGeometry> ToolsFrameGeometry::forWindow(QSize outerTwips) {
    if (outerTwips.height() <= 1600 || outerTwips.width() <= 600) {
        return std::nullopt;
    }
    ToolsFrameGeometry g;
    g.tabStrip = outerTwips - QSize(350, 1000);
    g.frame = g.tabStrip - QSize(400, 600);
    return g;
}

}  // namespace kox
