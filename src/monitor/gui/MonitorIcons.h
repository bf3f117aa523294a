#pragma once

#include <QIcon>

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
};

}  // namespace kox
