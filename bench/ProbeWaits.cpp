// CPU cost of the two long probe waits against a silent host: a TCP connection
// attempt waited out for 2000 ms, and a 2000 ms echo timeout. Both must sleep on
// the event loop, not spin: target under 2 % of one core. Needs root.

#include "common/SystemClock.h"
#include "common/Wakeup.h"
#include "probes/ModPing.h"
#include "probes/SocketControl.h"
#include "support/NetNs.h"

// The namespace fixture is a test-support source; the benchmark builds it in.
#include "support/NetNs.cpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Figure {
    double wallMs = 0;
    double cpuPercent = 0;
};

template <typename Body>
QCoro::Task<Figure> measure(Body body) {
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSeconds();
    co_await body();
    Figure f;
    f.wallMs = static_cast<double>(wall.elapsed());
    f.cpuPercent = (cpuSeconds() - cpu0) * 1000.0 / f.wallMs * 100.0;
    co_return f;
}

QCoro::Task<int> run(kox::Clock &clock, QString silent) {
    int status = 0;
    const auto tcpWait = [&]() -> QCoro::Task<> {
        kox::SocketControl sock;
        sock.Connect(silent, 80);
        const auto settled = [&] { return sock.State() == 7 || sock.State() == 9; };
        co_await kox::waitUntil(clock, &sock, &kox::SocketControl::stateChanged, settled, kox::Millis{2000});
        std::printf("tcp state after wait: %d (expected 6)\n", sock.State());
        sock.Close();
    };
    const Figure tcp = co_await measure(tcpWait);
    const auto echoWait = [&]() -> QCoro::Task<> {
        kox::EchoReply reply;
        const qint32 result = co_await kox::PingHost(clock, silent, 2000, reply);
        std::printf("echo status: %d (expected 11010)\n", result);
    };
    const Figure echo = co_await measure(echoWait);
    for (const auto &[name, f] :
         {std::pair{"tcp connect wait 2000 ms", tcp}, std::pair{"echo timeout 2000 ms", echo}}) {
        const bool ok = f.cpuPercent < 2.0;
        std::printf("%-26s wall %6.0f ms  cpu %5.2f %% of one core  (target < 2 %%) %s\n", name, f.wallMs,
                    f.cpuPercent, ok ? "ok" : "OVER");
        status |= ok ? 0 : 1;
    }
    co_return status;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    kox::test::NetNs net;
    const auto peer = net.addPeer();
    net.makeSilent(peer.ns);
    kox::SystemClock clock;
    int status = 2;
    // The coroutine lambda lives in a variable: its captures must outlast the wait.
    auto body = [&]() -> QCoro::Task<> {
        status = co_await run(clock, peer.address);
        QCoreApplication::exit(0);
    };
    auto task = body();
    app.exec();
    return status;
}
