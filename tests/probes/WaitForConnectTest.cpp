#include "probes/WaitForConnect.h"

#include "common/RunSource.h"
#include "common/SystemClock.h"
#include "probes/SocketControl.h"
#include "support/EventLoop.h"
#include "support/NetNs.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <optional>

namespace kox {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;

QCoro::Task<> connectAndWait(Clock &clock, SocketControl &sock, QString host, int port, double limit,
                             RunToken token, std::optional<Millis> &start) {
    sock.Connect(host, port);
    start = co_await WaitForConnect(clock, sock, limit, token);
}

// Only a connection ends the wait early: a refused port (state 9 at once) and
// a silent host (state 6 throughout) both cost the full limit.
TEST(WaitForConnect, EndsEarlyOnlyWhenConnected) {
    test::NetNs net;
    const auto silent = net.addPeer();
    net.makeSilent(silent.ns);
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const int refusedPort = closed.serverPort();
    closed.close();

    const struct {
        const char *name;
        QString host;
        int port;
        int state;
        bool fullLimit;
    } cases[] = {
        {"listening", QStringLiteral("127.0.0.1"), listener.serverPort(), SocketControl::StateConnected,
         false},
        {"refused", QStringLiteral("127.0.0.1"), refusedPort, SocketControl::StateError, true},
        {"silent", silent.address, 80, SocketControl::StateConnecting, true},
    };
    SystemClock clock;
    RunSource runs;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SocketControl sock;
        std::optional<Millis> start;
        const Millis called = clock.monotonic();
        connectAndWait(clock, sock, c.host, c.port, 0.3, runs.token(), start);
        ASSERT_TRUE(spinUntil([&] { return start.has_value(); }, 5s));
        const Millis took = clock.monotonic() - *start;
        EXPECT_LE(*start - called, 5ms);
        EXPECT_EQ(sock.State(), c.state);
        if (c.fullLimit) {
            EXPECT_GE(took, 300ms);
        } else {
            EXPECT_LT(took, 300ms);
        }
        sock.Close();
    }
}

}  // namespace
}  // namespace kox
