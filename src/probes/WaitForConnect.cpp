#include "probes/WaitForConnect.h"

#include "common/EventWait.h"
#include "probes/SocketControl.h"

#include <QPointer>

#include <cmath>

namespace kox {

QCoro::Task<Millis> WaitForConnect(Clock &clock, SocketControl &socket, double limitSeconds, RunToken token) {
    const Millis start = clock.monotonic();
    const double limitMs = limitSeconds * 1000.0;
    const QPointer<SocketControl> alive(&socket);
    EventWait wait(clock, token);
    wait.wakeOn(&socket, &SocketControl::stateChanged);
    while (token && alive) {
        const double elapsed = static_cast<double>((clock.monotonic() - start).count());
        if (elapsed >= limitMs || socket.State() == SocketControl::StateConnected) {
            break;
        }
        co_await wait.next(Millis{static_cast<qint64>(std::ceil(limitMs - elapsed))});
    }
    co_return start;
}

}  // namespace kox
