#pragma once

#include <QSize>

#include <optional>

namespace kox {

// Where the Tools window's tab strip and its frames go when the window is
// resized, in twips.
struct ToolsFrameGeometry {
    QSize tabStrip;
    // Every tool's frame, and the tools log list that fills the log's frame.
    QSize frame;

    // The tab strip 350 narrower and 1000 lower than the window's outer size,
    // each frame 400 narrower and 600 lower than the strip; only while the
    // window is wider than 600 and taller than 1600 twips. Smaller windows leave
    // everything where it was (nothing is returned).
    static std::optional<ToolsFrameGeometry> forWindow(QSize outerTwips);
};

}  // namespace kox
