#pragma once

#include <QString>

namespace kox {

// The fixed-width status text of a socket state number.
QString SocketStateText(int state);

}  // namespace kox
