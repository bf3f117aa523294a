#pragma once

#include <QPaintDevice>
#include <QtMath>

namespace kox {

// Window and control sizes are kept in twips (1440 to the inch), measured at
// the screen's logical resolution.
inline int twipsToPixels(int twips, const QPaintDevice &device) {
    return qRound(twips * device.logicalDpiX() / 1440.0);
}
inline int pixelsToTwips(int pixels, const QPaintDevice &device) {
    return qRound(pixels * 1440.0 / device.logicalDpiX());
}

}  // namespace kox
