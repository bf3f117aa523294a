#pragma once

#include <QPaintDevice>
#include <QSize>

#include <cmath>

namespace kox {

// Window and control sizes are kept in twips (1440 to the inch), measured at
// the screen's logical resolution.
inline int twipsToPixels(int twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}
inline int pixelsToTwips(int pixels, double dpi) {
    return static_cast<int>(std::lround(pixels * 1440.0 / dpi));
}

// The same along a device's horizontal resolution.
inline int twipsToPixels(int twips, const QPaintDevice &device) {
    return twipsToPixels(twips, device.logicalDpiX());
}
inline int pixelsToTwips(int pixels, const QPaintDevice &device) {
    return pixelsToTwips(pixels, device.logicalDpiX());
}

// A size, each side along its own axis.
inline QSize twipsToPixels(QSize twips, const QPaintDevice &device) {
    return QSize(twipsToPixels(twips.width(), device.logicalDpiX()),
                 twipsToPixels(twips.height(), device.logicalDpiY()));
}

}  // namespace kox
