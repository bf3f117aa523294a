// The SNMP browser's Get All over version 2c (bulk requests) against a real
// agent, of its interface table with 20 interfaces (over 400 objects):
// - on the agent's own link it must take no longer than `snmpbulkwalk -v2c`
//   of the same table, the two measured side by side, in turns, in one run;
// - over a link that holds every packet 10 ms in each direction, it must be
//   at least 10 times faster than the same walk over version 1, shown beside
//   the same two walks by the standard tools (`snmpbulkwalk -v2c`, `snmpwalk
//   -v1`) over that link; its ratio to the peer is the time of the version 2c
//   walk over snmpbulkwalk's there.
// Needs root (the agent lives in a network namespace), snmpd, snmp and vde2.

#include "BenchPanel.h"
#include "BenchReport.h"
#include "DelayedLink.h"
#include "PeerCommand.h"

#include "common/SystemClock.h"
#include "snmp/SnmpSession.h"
#include "store/MonitorSettings.h"
#include "support/NetNs.h"
#include "support/SnmpAgent.h"
#include "tools/snmp/SnmpBrowser.h"
#include "tools/snmp/SnmpPanel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using kox::bench::cell;
using kox::bench::figure;
using kox::bench::invalid;
using kox::bench::median;
using kox::bench::runPeer;
using kox::bench::tableRow;

// ifTable: 22 columns an interface.
const QString kBranch = QStringLiteral("1.3.6.1.2.1.2.2");
const QString kIfIndexColumn = QStringLiteral("1.3.6.1.2.1.2.2.1.1");
constexpr int kSparePairs = 9;
constexpr int kMinObjects = 400;
constexpr int kDelayMs = 10;
constexpr double kTargetFastRatio = 1.0;  // Get All over snmpbulkwalk, at most
constexpr double kTargetSpeedUp = 10.0;   // version 1 over version 2c on the slow link, at least
constexpr int kRounds = 5;
constexpr int kSlowRounds = 3;  // of the version 2c walks on the slow link; version 1 walks once

// The tab as plain fields.
class Panel final : public kox::SnmpPanel {
public:
    QString host, community = kox::test::SnmpAgent::Community, version = QStringLiteral("2c"), oid;
    QString hostText() const override { return host; }
    void setHostText(const QString &text) override { host = text; }
    QString communityText() const override { return community; }
    void setCommunityText(const QString &text) override { community = text; }
    QString versionText() const override { return version; }
    void setVersionText(const QString &text) override { version = text; }
    QString oidText() const override { return oid; }
    void setOidText(const QString &text) override { oid = text; }
    std::optional<QString> selectedOid() const override { return std::nullopt; }
    void setBusy(bool) override {}
    QWidget *dialogParent() override { return nullptr; }
};

// The agent with nine more pairs of interfaces in its namespace (20 in all),
// once it lists them.
struct Lab {
    kox::test::NetNs net;
    kox::test::SnmpAgent agent{net};
    int objects = 0;

    Lab() {
        QTemporaryDir dir;
        const QString batch = dir.filePath(QStringLiteral("interfaces"));
        QFile file(batch);
        if (!dir.isValid() || !file.open(QIODevice::WriteOnly)) {
            throw std::runtime_error("cannot write the interface list");
        }
        for (int pair = 0; pair < kSparePairs; ++pair) {
            file.write(QStringLiteral("link add kxspare%1a type veth peer name kxspare%1b\n"
                                      "link set kxspare%1a up\nlink set kxspare%1b up\n")
                           .arg(pair)
                           .toUtf8());
        }
        file.close();
        net.exec(agent.ns(), {"ip", "-batch", batch});
        settle(2 + 2 * kSparePairs);
    }

    // Waits until the agent lists `interfaces` (it reads them again a few
    // seconds after a change), then counts the table's objects.
    void settle(int interfaces) {
        for (int tries = 0;; ++tries) {
            const auto listed = static_cast<int>(agent.bulkWalkOids(kIfIndexColumn).size());
            if (listed == interfaces) {
                break;
            }
            if (tries == 100) {
                throw std::runtime_error("the agent lists " + std::to_string(listed) + " interfaces, not " +
                                         std::to_string(interfaces));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        objects = static_cast<int>(agent.bulkWalkOids(kBranch).size());
    }
};

// The walk tool of the same work: snmpbulkwalk over version 2c, snmpwalk over 1.
kox::bench::PeerRun peerWalk(const Lab &lab, const QString &version) {
    const QString tool =
        version == QLatin1String("2c") ? QStringLiteral("snmpbulkwalk") : QStringLiteral("snmpwalk");
    return runPeer(tool,
                   {"-v" + version, "-c", kox::test::SnmpAgent::Community, "-On", "-t", "2", "-r", "1",
                    lab.agent.address(), kBranch},
                   120000);
}

QCoro::Task<bool> run(Lab &lab) {
    kox::SystemClock clock;
    kox::bench::NoDialogs dialogs;
    kox::MonitorSettings settings;
    Panel panel;
    panel.host = lab.agent.address();
    kox::SnmpSession session(clock);
    int logRows = 0;
    const auto writeLog = [&](const QString &, const kox::ScanResult &) { ++logRows; };
    const auto removeTop = [&] { --logRows; };
    kox::SnmpBrowser browser(
        panel, kox::ToolContext{kox::Services{clock, dialogs}, settings, writeLog, &session, removeTop});

    // One Get All of the table over `version`: its time and its rows. The
    // rows and the tools log must show every object, and nothing else.
    const auto getAll = [&](const QString &version) -> QCoro::Task<double> {
        browser.values().clear();
        logRows = 0;
        panel.version = version;
        panel.oid = kBranch;
        QElapsedTimer timer;
        timer.start();
        co_await browser.GetAll();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        const int rows = browser.values().size() - 1;  // without the separator
        if (rows != lab.objects || logRows != lab.objects || dialogs.messages != 0) {
            std::printf(
                "invalid measurement: Get All over version %s showed %d rows and %d log rows of %d "
                "objects, %d messages\n",
                qPrintable(version), rows, logRows, lab.objects, dialogs.messages);
            co_return -1.0;
        }
        co_return ms;
    };

    if (lab.objects < kMinObjects) {
        co_return invalid("the table holds %d objects (at least %d wanted)", lab.objects, kMinObjects);
    }
    const std::string what = cell("Get All of %s (%d objects)", qPrintable(kBranch), lab.objects);

    // On the agent's own link.
    std::vector<double> bulkWalkMs;
    std::vector<double> getAllMs;
    for (int round = 0; round < kRounds; ++round) {
        const kox::bench::PeerRun peer = peerWalk(lab, QStringLiteral("2c"));
        const double ms = co_await getAll(QStringLiteral("2c"));
        if (!peer.ok || ms < 0) {
            co_return invalid("snmpbulkwalk %s, Get All %s", peer.ok ? "ran" : "failed",
                              ms < 0 ? "failed" : "ran");
        }
        bulkWalkMs.push_back(peer.wallMs);
        getAllMs.push_back(ms);
    }
    const double bulkWalk = median(bulkWalkMs);
    const double fast = median(getAllMs);
    const double fastRatio = fast / bulkWalk;
    std::printf("snmpbulkwalk -v2c of %s: %.1f ms (median of %d)\n", qPrintable(kBranch), bulkWalk, kRounds);
    std::printf("%s over version 2c: %.1f ms (median of %d)\n", what.c_str(), fast, kRounds);
    const bool fastMet = fastRatio <= kTargetFastRatio;
    tableRow(fastMet, "SNMP v2c " + what, cell("<= %.1f x snmpbulkwalk", kTargetFastRatio),
             cell("%.1f ms", fast), cell("snmpbulkwalk -v2c: %.1f ms", bulkWalk), cell("%.2f", fastRatio));
    figure(fastMet, "get-all v2c / snmpbulkwalk time ratio: %.2f (target <= %.1f)", fastRatio,
           kTargetFastRatio);

    // The same walks over the slow link.
    kox::bench::DelayedLink slow(lab.net, lab.agent.ns(), kDelayMs);
    slow.route(lab.agent.address());
    lab.settle(3 + 2 * kSparePairs);  // and the slow link's own interface
    const std::string slowWhat = cell("Get All of %s (%d objects)", qPrintable(kBranch), lab.objects);
    std::vector<double> slowV2cMs;
    std::vector<double> slowBulkWalkMs;
    for (int round = 0; round < kSlowRounds; ++round) {
        const kox::bench::PeerRun peer = peerWalk(lab, QStringLiteral("2c"));
        const double ms = co_await getAll(QStringLiteral("2c"));
        if (!peer.ok || ms < 0) {
            co_return invalid("over the slow link: snmpbulkwalk %s, Get All %s", peer.ok ? "ran" : "failed",
                              ms < 0 ? "failed" : "ran");
        }
        slowBulkWalkMs.push_back(peer.wallMs);
        slowV2cMs.push_back(ms);
    }
    const kox::bench::PeerRun peerV1 = peerWalk(lab, QStringLiteral("1"));
    const double v1 = co_await getAll(QStringLiteral("1"));
    if (!peerV1.ok || v1 < 0) {
        co_return invalid("over the slow link: snmpwalk %s, Get All over version 1 %s",
                          peerV1.ok ? "ran" : "failed", v1 < 0 ? "failed" : "ran");
    }
    // Over version 1 each object costs a round trip: twice the delay at least.
    if (v1 < lab.objects * 2 * kDelayMs * 0.9) {
        co_return invalid("Get All over version 1 took %.0f ms for %d objects: the link does not delay", v1,
                          lab.objects);
    }
    const double v2c = median(slowV2cMs);
    const double speedUp = v1 / v2c;
    const double slowBulkWalk = median(slowBulkWalkMs);
    const double peerSpeedUp = peerV1.wallMs / slowBulkWalk;
    std::printf(
        "over a link of %d ms each way: snmpbulkwalk -v2c %.0f ms (median of %d), snmpwalk -v1 %.0f ms\n",
        kDelayMs, slowBulkWalk, kSlowRounds, peerV1.wallMs);
    std::printf(
        "over a link of %d ms each way: %s over version 2c %.0f ms (median of %d), over version 1 %.0f ms\n",
        kDelayMs, slowWhat.c_str(), v2c, kSlowRounds, v1);
    const bool slowMet = speedUp >= kTargetSpeedUp;
    tableRow(slowMet, cell("SNMP %s, %d ms link: v1 time / v2c time", slowWhat.c_str(), kDelayMs),
             cell(">= %.0f x", kTargetSpeedUp), cell("%.1f x (v2c %.0f ms, v1 %.0f ms)", speedUp, v2c, v1),
             cell("%.1f x (snmpbulkwalk -v2c %.0f ms, snmpwalk -v1 %.0f ms)", peerSpeedUp, slowBulkWalk,
                  peerV1.wallMs),
             cell("%.2f", v2c / slowBulkWalk));
    figure(slowMet, "get-all v1 / v2c time ratio over a %d ms link: %.1f (target >= %.0f)", kDelayMs, speedUp,
           kTargetSpeedUp);
    const bool met = fastMet && slowMet;
    co_return met;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // The walk tools read no MIB files: numeric names only, as the agent's own fixture runs them.
    qputenv("MIBS", "");
    qputenv("MIBDIRS", "");
    try {
        Lab lab;
        bool ok = false;
        // The coroutine lambda lives in a variable: its captures must outlast the wait.
        auto body = [&]() -> QCoro::Task<> {
            try {
                ok = co_await run(lab);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "cannot set up the slow link: %s\n", e.what());
            }
            QCoreApplication::exit(0);
        };
        auto task = body();
        app.exec();
        return ok ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot set up the agent: %s\n", e.what());
        return 2;
    }
}
