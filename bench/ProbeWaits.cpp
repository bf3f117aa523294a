// CPU cost of the two long probe waits against a silent host: a TCP connection
// attempt waited out for 2000 ms, and a 2000 ms echo timeout. Both must sleep on
// the event loop, not poll: target under 2 % of one core each. Needs root (the
// silent host lives in a network namespace).

#include "BenchReport.h"
#include "PeerCommand.h"

#include "common/RunSource.h"
#include "common/SystemClock.h"
#include "probes/ModPing.h"
#include "probes/SocketControl.h"
#include "probes/WaitForConnect.h"
#include "support/NetNs.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <exception>

namespace {

using kox::bench::cell;
using kox::bench::figure;
using kox::bench::invalid;
using kox::bench::tableRow;

constexpr int kTimeoutMs = 2000;
constexpr double kTargetPercent = 2.0;
// A wait that ends more than a little before its timeout did not wait it out.
constexpr double kMinWallMs = kTimeoutMs * 0.95;

struct Wait {
    double wallMs = 0;
    double cpuPercent = 0;
};

template <typename Body>
QCoro::Task<Wait> measure(Body body) {
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = kox::bench::cpuSeconds();
    co_await body();
    Wait w;
    w.wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    w.cpuPercent = kox::bench::percentOfOneCore(kox::bench::cpuSeconds() - cpu0, w.wallMs);
    co_return w;
}

QCoro::Task<bool> run(kox::Clock &clock, QString silent) {
    int state = -1;
    // Named, not written inside the co_await: GCC 12 destroys a lambda temporary
    // there twice.
    const kox::RunSource runs;
    const auto tcpWait = [&]() -> QCoro::Task<> {
        kox::SocketControl sock;
        sock.Connect(silent, 80);
        co_await kox::WaitForConnect(clock, sock, kTimeoutMs / 1000.0, runs.token());
        state = sock.State();
        sock.Close();
    };
    const Wait tcp = co_await measure(tcpWait);
    qint32 echo = 0;
    const auto echoWait = [&]() -> QCoro::Task<> {
        kox::EchoReply reply;
        echo = co_await kox::PingHost(clock, silent, kTimeoutMs, reply);
    };
    const Wait ping = co_await measure(echoWait);

    bool ok = true;
    // A wait that ended early (a refused connection, an echo that failed at once)
    // costs nothing and proves nothing.
    if (state != kox::SocketControl::StateConnecting || tcp.wallMs < kMinWallMs) {
        ok = invalid("tcp attempt ended in state %d after %.0f ms (expected state 6 for %d ms)", state,
                     tcp.wallMs, kTimeoutMs);
    } else {
        ok &= figure(tcp.cpuPercent < kTargetPercent,
                     "tcp-timeout-wait cpu: %.2f %% of one core over %.0f ms (target < %.0f %%)",
                     tcp.cpuPercent, tcp.wallMs, kTargetPercent);
        tableRow(tcp.cpuPercent < kTargetPercent, "CPU while a TCP connect waits out 2 s",
                 cell("< %.0f %% of a core", kTargetPercent), cell("%.2f %%", tcp.cpuPercent));
    }
    if (echo != 11010 || ping.wallMs < kMinWallMs) {
        ok = invalid("echo ended with status %d after %.0f ms (expected 11010 after %d ms)", echo,
                     ping.wallMs, kTimeoutMs);
    } else {
        ok &= figure(ping.cpuPercent < kTargetPercent,
                     "echo-timeout-wait cpu: %.2f %% of one core over %.0f ms (target < %.0f %%)",
                     ping.cpuPercent, ping.wallMs, kTargetPercent);
        // ping(8) waiting out the same silent host for its own answer.
        const kox::bench::PeerRun peer = kox::bench::runPeer(
            QStringLiteral("ping"), {QStringLiteral("-c1"), QStringLiteral("-W2"), silent}, 10000, 1);
        const double peerPercent = kox::bench::percentOfOneCore(peer.cpuSeconds, peer.wallMs);
        tableRow(ping.cpuPercent < kTargetPercent, "CPU while an echo waits out 2 s",
                 cell("< %.0f %% of a core", kTargetPercent), cell("%.2f %%", ping.cpuPercent),
                 peer.ok ? cell("ping -c1 -W2: %.2f %%", peerPercent) : std::string("ping failed"),
                 peer.ok && peerPercent > 0 ? cell("%.2f", ping.cpuPercent / peerPercent) : std::string());
    }
    co_return ok;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    try {
        kox::test::NetNs net;
        const auto peer = net.addPeer();
        net.makeSilent(peer.ns);
        kox::SystemClock clock;
        bool ok = false;
        // The coroutine lambda lives in a variable: its captures must outlast the wait.
        auto body = [&]() -> QCoro::Task<> {
            ok = co_await run(clock, peer.address);
            QCoreApplication::exit(0);
        };
        auto task = body();
        app.exec();
        return ok ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot set up the silent host: %s\n", e.what());
        return 2;
    }
}
