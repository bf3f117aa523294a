#pragma once

#include "common/Clock.h"
#include "common/RunToken.h"

#include <qcoro/qcorotask.h>

namespace kox {

class SocketControl;

// The connection wait of the socket checks (the monitor's TCP check, the port
// scan, the TCP discovery, Script All): waits until `socket` is connected
// (state 7) or `limitSeconds` have passed on `clock`. No other state ends the
// wait: a refused port costs the full limit just like a silent one, an open
// port ends it as soon as it connects. Returns the instant the wait began, on
// the clock's monotonic time.
//
// The wait also ends when the run of `token` ends (a Reset, Stop or window
// close); it then returns without touching the socket again, and the caller
// checks its token before doing anything else. A socket destroyed meanwhile
// ends the wait too.
QCoro::Task<Millis> WaitForConnect(Clock &clock, SocketControl &socket, double limitSeconds, RunToken token);

}  // namespace kox
