// CPU used by a Run Once pass by TCP while it waits out silent hosts: each host
// gets an attempt on PortA and then on PortB, each waited out for the whole
// 2000 ms timeout. The waits must sleep on the event loop: target under 5 % of
// one core over the whole pass. Needs root (the silent hosts live in network
// namespaces).

#include "BenchPanel.h"
#include "BenchReport.h"

#include "common/SystemClock.h"
#include "eventlog/EventLog.h"
#include "monitor/MonitorEngine.h"
#include "store/MonitorSettings.h"
#include "support/NetNs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>

namespace {

using kox::bench::cell;
using kox::bench::figure;
using kox::bench::invalid;
using kox::bench::tableRow;

constexpr int kSilentHosts = 3;
constexpr int kTimeoutMs = 2000;
constexpr double kTargetPercent = 5.0;
// Two attempts per host, each waited out; long waits run on coarse timers,
// which may fire a little early.
constexpr double kMinWallMs = kSilentHosts * 2 * kTimeoutMs * 0.95;

QCoro::Task<bool> run(QStringList silent) {
    QTemporaryDir dir;
    kox::SystemClock clock;
    kox::MonitorSettings settings;
    settings.HostFile = dir.filePath(QStringLiteral("Host.dat"));
    settings.Ping = QStringLiteral("False");
    settings.Log = QStringLiteral("True");
    settings.PortA = 80;
    settings.PortB = 23;
    kox::bench::BenchPanel panel;
    panel.waittime = QString::number(kTimeoutMs);
    QList<kox::HostEntry> hosts;
    for (const QString &address : silent) {
        hosts.append({address, QStringLiteral("silent")});
    }
    if (!panel.load(settings.HostFile, hosts)) {
        co_return invalid("cannot write the host file in %s", qPrintable(dir.path()));
    }
    kox::bench::NoDialogs dialogs;
    kox::EventLog log(clock);
    kox::MonitorEngine engine(panel, settings, log, clock, dialogs);

    QElapsedTimer wall;
    wall.start();
    const double cpu0 = kox::bench::cpuSeconds();
    const auto outcome = co_await engine.NetRun();
    const double cpu = kox::bench::cpuSeconds() - cpu0;
    const double wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;

    if (outcome != kox::MonitorEngine::PassOutcome::Completed) {
        co_return invalid("the pass did not complete");
    }
    const QString timedOut = QStringLiteral(">%1").arg(kTimeoutMs);
    for (int r = 0; r < panel.rows.size(); ++r) {
        const kox::HostRow &row = panel.rows.at(r);
        if (row.colour != kox::RowColour::Red || row.Delay != timedOut) {
            co_return invalid("%s was not a timed-out failure (delay \"%s\")", qPrintable(row.Host),
                              qPrintable(row.Delay));
        }
    }
    if (wallMs < kMinWallMs) {
        co_return invalid("the pass took %.0f ms; waiting out %d hosts on two ports takes %d ms", wallMs,
                          kSilentHosts, kSilentHosts * 2 * kTimeoutMs);
    }
    const double percent = kox::bench::percentOfOneCore(cpu, wallMs);
    tableRow(percent < kTargetPercent, cell("CPU of a TCP pass over %d silent hosts", kSilentHosts),
             cell("< %.0f %% of a core", kTargetPercent), cell("%.2f %%", percent));
    co_return figure(
        percent < kTargetPercent,
        "tcp-silent-pass cpu: %.2f %% of one core over %.0f ms, %d silent hosts x 2 ports x %d ms "
        "(target < %.0f %%)",
        percent, wallMs, kSilentHosts, kTimeoutMs, kTargetPercent);
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    try {
        kox::test::NetNs net;
        QStringList silent;
        for (int i = 0; i < kSilentHosts; ++i) {
            const auto peer = net.addPeer();
            net.makeSilent(peer.ns);
            silent << peer.address;
        }
        bool ok = false;
        // The coroutine lambda lives in a variable: its captures must outlast the pass.
        auto body = [&]() -> QCoro::Task<> {
            ok = co_await run(silent);
            QCoreApplication::exit(0);
        };
        auto task = body();
        app.exec();
        return ok ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot set up the silent hosts: %s\n", e.what());
        return 2;
    }
}
