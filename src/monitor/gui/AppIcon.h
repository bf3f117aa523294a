#pragma once

#include <QIcon>

namespace kox {

// The program's icon: the application's window icon when one is set, else the
// Monitor window's own, so the tray and the About box never show an empty icon.
QIcon applicationIcon();

}  // namespace kox
