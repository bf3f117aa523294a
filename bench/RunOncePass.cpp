// Wall time of one Run Once pass by ICMP over 200 answering loopback addresses
// (127.0.0.1 to 127.0.0.200) on the real clock. The pass pauses 1 ms after every
// host, so its floor is 200 ms; target at most 1.3 times that. Five passes run;
// the median decides, the fastest and slowest are shown beside it. Needs ICMP
// sockets (root, or datagram ICMP opened for the group).

#include "BenchPanel.h"
#include "BenchReport.h"
#include "PeerCommand.h"

#include "common/SystemClock.h"
#include "eventlog/EventLog.h"
#include "monitor/MonitorEngine.h"
#include "store/MonitorSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using kox::bench::cell;
using kox::bench::figure;
using kox::bench::invalid;
using kox::bench::tableRow;

constexpr int kHosts = 200;
constexpr int kPasses = 5;
constexpr double kFloorMs = kHosts * 1.0;
constexpr double kTargetFactor = 1.3;

// Every host answered: green with the success icon and a whole-number delay.
bool allAnswered(const kox::bench::BenchPanel &panel) {
    for (int r = 0; r < panel.rows.size(); ++r) {
        const kox::HostRow &row = panel.rows.at(r);
        bool number = false;
        row.Delay.toInt(&number);
        if (row.colour != kox::RowColour::Green || row.icon != 2 || !number) {
            return invalid("%s did not answer (delay \"%s\")", qPrintable(row.Host), qPrintable(row.Delay));
        }
    }
    return true;
}

QCoro::Task<bool> run() {
    QTemporaryDir dir;
    kox::SystemClock clock;
    kox::MonitorSettings settings;
    settings.HostFile = dir.filePath(QStringLiteral("Host.dat"));
    settings.Ping = QStringLiteral("True");
    settings.Log = QStringLiteral("True");
    kox::bench::BenchPanel panel;
    QList<kox::HostEntry> hosts;
    for (int i = 1; i <= kHosts; ++i) {
        hosts.append({QStringLiteral("127.0.0.%1").arg(i), QStringLiteral("loopback %1").arg(i)});
    }
    if (!panel.load(settings.HostFile, hosts)) {
        co_return invalid("cannot write the host file in %s", qPrintable(dir.path()));
    }
    kox::bench::NoDialogs dialogs;
    kox::EventLog log(clock);
    kox::MonitorEngine engine(panel, settings, log, clock, dialogs);

    std::vector<double> wallMs;
    for (int p = 0; p < kPasses; ++p) {
        QElapsedTimer wall;
        wall.start();
        const auto outcome = co_await engine.NetRun();
        wallMs.push_back(static_cast<double>(wall.nsecsElapsed()) / 1e6);
        if (outcome != kox::MonitorEngine::PassOutcome::Completed ||
            panel.lastStatus != QStringLiteral("* Test Completed *")) {
            co_return invalid("pass %d did not complete", p + 1);
        }
        if (!allAnswered(panel)) {
            co_return false;
        }
    }
    std::sort(wallMs.begin(), wallMs.end());
    const double median = wallMs[kPasses / 2];

    // The same pass done by hand: one ping -c1 after the other over the same hosts.
    double peerMs = 0;
    bool peerOk = true;
    for (int i = 1; i <= kHosts && peerOk; ++i) {
        const kox::bench::PeerRun ping = kox::bench::runPeer(
            QStringLiteral("ping"),
            {QStringLiteral("-c1"), QStringLiteral("-W1"), QStringLiteral("127.0.0.%1").arg(i)});
        peerOk = ping.ok;
        peerMs += ping.wallMs;
    }
    std::printf("a loop of ping -c1 over the same hosts: %s\n",
                peerOk ? qPrintable(QStringLiteral("%1 ms").arg(peerMs, 0, 'f', 0)) : "failed");
    tableRow(median <= kTargetFactor * kFloorMs, cell("Run Once, %d loopback hosts (engine)", kHosts),
             cell("<= %.1f x floor", kTargetFactor), cell("%.0f ms (%.2f x)", median, median / kFloorMs),
             peerOk ? cell("ping -c1 loop: %.0f ms", peerMs) : std::string("ping failed"),
             peerOk ? cell("%.2f", median / peerMs) : std::string());
    co_return figure(median <= kTargetFactor * kFloorMs,
                     "run-once-pass 200 loopback hosts: %.0f ms = %.2f x the %.0f ms floor, median of %d "
                     "(fastest %.0f ms, slowest %.0f ms; target <= %.1f x)",
                     median, median / kFloorMs, kFloorMs, kPasses, wallMs.front(), wallMs.back(),
                     kTargetFactor);
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    bool ok = false;
    auto body = [&]() -> QCoro::Task<> {
        ok = co_await run();
        QCoreApplication::exit(0);
    };
    auto task = body();
    app.exec();
    return ok ? 0 : 1;
}
