#pragma once

#include <QIcon>

class QPainter;

namespace kox {

// The Monitor window's images, drawn in code: the eight toolbar images, the two
// small row icons and the program's window icon.
class MonitorIcons {
public:
    // Toolbar image 1 to 8: run once, run monitor, stop, select all, clear all,
    // view log, tools, exit.
    static QIcon toolbar(int image);
    // Row icon 1 (failure) or 2 (success); a null icon for anything else.
    static QIcon row(int image);
    static QIcon window();
    // The window icon drawn into the square of `size` pixels at the painter's
    // origin; the icon files the program installs are drawn by it too.
    static void paintWindow(QPainter &painter, int size);
};

}  // namespace kox
