#include "DiscoverRig.h"

#include "common/SimClock.h"
#include "common/SystemClock.h"
#include "probes/SocketControl.h"
#include "support/EventLoop.h"
#include "support/NetNs.h"
#include "support/WithoutRawCapability.h"

#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>

namespace kox::test {
namespace {

using namespace std::chrono_literals;

const QString kSuccessful = QStringLiteral(". Successful     ");
const QRegularExpression kDelay(QStringLiteral("^[0-9]+ ms$"));

QStringList hostsOf(const QList<DiscoverRow> &rows) {
    QStringList out;
    for (const DiscoverRow &row : rows) {
        out << row.Host;
    }
    return out;
}

QStringList loopback(int from, int to) {
    QStringList out;
    for (int d = from; d <= to; ++d) {
        out << QStringLiteral("127.0.0.") + QString::number(d);
    }
    return out;
}

QStringList reversed(QStringList list) {
    std::reverse(list.begin(), list.end());
    return list;
}

// A port on which nothing of 127.0.0.x listens.
int closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    return probe.serverPort();
}

// The Scan click's checks: a refused timeout puts "500" back, a bad address
// says so; either way nothing is probed. Timeouts of 10 and 5000 ms are taken,
// and a start above the end probes nothing and ends complete with "0".
TEST(DiscoverScan, ChecksTheTimeoutAndTheAddressesBeforeScanning) {
    const QString timeoutMessage = DiscoverScan::kTimeoutMessage;
    const QString addressMessage = DiscoverScan::kAddressMessage;
    const struct {
        QString wait, start, end;
        QString message;  // empty: the scan runs
        QString waitAfter;
    } cases[] = {
        {"9", "127.0.0.20", "127.0.0.10", timeoutMessage, "500"},
        {"5001", "127.0.0.20", "127.0.0.10", timeoutMessage, "500"},
        {"", "127.0.0.20", "127.0.0.10", timeoutMessage, "500"},
        {"50x", "127.0.0.20", "127.0.0.10", timeoutMessage, "500"},  // the whole text must be a number
        {"10", "127.0.0.20", "127.0.0.10", "", "10"},
        {"5000", "127.0.0.20", "127.0.0.10", "", "5000"},
        {"500", "127.0.0", "127.0.0.10", addressMessage, "500"},
        {"800", "127.0.0.1", "127.0.0.256", addressMessage, "800"},
        {"500", "fd77:1::1", "fd77:1::1:0", DiscoverScan::kWideRangeMessage, "500"},
        {"500", "127.0.0.1", "::1", DiscoverScan::kMixedFamiliesMessage, "500"},
        {"500", "fd77:1::9", "fd77:1::8", "", "500"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.wait + " " + c.start + " " + c.end).toStdString());
        SimClock clock;
        DiscoverRig rig(clock);
        rig.panel.rows << DiscoverRow{"old", "", "ICMP", "1 ms"};
        rig.panel.hostsFound = "7";
        rig.panel.wait = c.wait;
        rig.panel.start = c.start;
        rig.panel.end = c.end;
        rig.start();
        ASSERT_TRUE(fastForwardUntil(
            clock, [&] { return rig.done; }, 10s));
        EXPECT_EQ(rig.dialogs.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(rig.panel.wait, c.waitAfter);
        EXPECT_TRUE(rig.panel.rows.isEmpty());
        EXPECT_TRUE(rig.log.isEmpty());
        EXPECT_FALSE(rig.panel.scanning);
        if (c.message.isEmpty()) {
            EXPECT_EQ(rig.panel.scanned, QStringList{DiscoverScan::kComplete});
            EXPECT_EQ(rig.panel.hostsFound, "0");
        } else {
            EXPECT_TRUE(rig.panel.scanned.isEmpty());
            EXPECT_EQ(rig.panel.hostsFound, "");
        }
    }
}

// The real-time run: every loopback address answers the echo; the list shows
// them newest on top, each logged with the address as Host and "ICMP" as Info.
TEST(DiscoverScan, IcmpFindsEveryLoopbackAddressInAscendingOrder) {
    SystemClock clock;
    DiscoverRig rig(clock);
    rig.panel.start = "127.0.0.1";
    rig.panel.end = "127.0.0.20";
    rig.start();
    EXPECT_TRUE(rig.panel.scanning);
    ASSERT_TRUE(spinUntil([&] { return rig.done; }, 30s));

    EXPECT_EQ(rig.panel.scanned, loopback(1, 20) << DiscoverScan::kComplete);
    EXPECT_EQ(hostsOf(rig.panel.rows), reversed(loopback(1, 20)));
    ASSERT_EQ(rig.log.size(), 20);
    for (int i = 0; i < 20; ++i) {
        const DiscoverRow &row = rig.panel.rows.at(i);
        EXPECT_EQ(row.Hostname, "");
        EXPECT_EQ(row.port, "ICMP");
        EXPECT_TRUE(kDelay.match(row.Delay).hasMatch()) << row.Delay.toStdString();
        const LogRow &entry = rig.log.at(i);
        EXPECT_EQ(entry.code, "DS");
        EXPECT_EQ(entry.result.Status, kSuccessful);
        EXPECT_EQ(entry.result.Host, row.Host);
        EXPECT_EQ(entry.result.Description, "ICMP");
        EXPECT_EQ(entry.result.Delay, row.Delay);
    }
    EXPECT_EQ(rig.panel.hostsFound, "20");
    EXPECT_EQ(rig.scan->HostsFound(), 20);
    EXPECT_EQ(rig.panel.status, "");
    EXPECT_FALSE(rig.panel.scanning);
}

// More hosts than the list keeps: the newest 1001 stay, newest on top, and
// the status line counts the older ones let go; the counter and the tools
// log still get every host found.
TEST(DiscoverScan, ListKeepsTheNewestHostsAndCountsTheOthers) {
    SystemClock clock;
    DiscoverRig rig(clock);
    rig.panel.start = "127.0.0.1";
    rig.panel.end = "127.0.4.80";  // 4 x 255 + 80 = 1100 addresses
    rig.start();
    ASSERT_TRUE(spinUntil([&] { return rig.done; }, 120s));
    ASSERT_EQ(rig.panel.rows.size(), 1001);
    EXPECT_EQ(rig.panel.rows.first().Host, "127.0.4.80");
    EXPECT_EQ(rig.panel.rows.last().Host, "127.0.0.100");
    EXPECT_EQ(rig.panel.status, "99 older hosts left out: the list keeps the newest 1001.");
    EXPECT_EQ(DiscoverScan::leftOutText(1), "1 older host left out: the list keeps the newest 1001.");
    EXPECT_EQ(rig.panel.hostsFound, "1100");
    EXPECT_EQ(rig.log.size(), 1100);
}

// Only the addresses with a listener on the port are found; the others cost
// their full timeout (in simulated time) and leave nothing behind.
TEST(DiscoverScan, TcpFindsExactlyTheAddressesThatListen) {
    QTcpServer five;
    ASSERT_TRUE(five.listen(QHostAddress(QStringLiteral("127.0.0.5")), 0));
    const int port = five.serverPort();
    QTcpServer nine;
    ASSERT_TRUE(nine.listen(QHostAddress(QStringLiteral("127.0.0.9")), port));

    SimClock clock;
    DiscoverRig rig(clock);
    rig.panel.tcp = true;
    rig.panel.port = QString::number(port);
    rig.panel.start = "127.0.0.1";
    rig.panel.end = "127.0.0.12";
    const Millis began = clock.monotonic();
    rig.start();
    ASSERT_TRUE(pacedSimUntil(
        clock, [&] { return rig.done; }, 60s));
    EXPECT_GE(clock.monotonic() - began, 10 * 500ms);

    EXPECT_EQ(rig.panel.scanned, loopback(1, 12) << DiscoverScan::kComplete);
    EXPECT_EQ(hostsOf(rig.panel.rows), (QStringList{"127.0.0.9", "127.0.0.5"}));
    ASSERT_EQ(rig.log.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const DiscoverRow &row = rig.panel.rows.at(i);
        EXPECT_EQ(row.Hostname, "");
        EXPECT_EQ(row.port, QString::number(port));
        EXPECT_TRUE(kDelay.match(row.Delay).hasMatch()) << row.Delay.toStdString();
        const LogRow &entry = rig.log.at(i);
        EXPECT_EQ(entry.code, "DS");
        EXPECT_EQ(entry.result.Status, kSuccessful);
        EXPECT_EQ(entry.result.Host, row.Host);
        EXPECT_EQ(entry.result.Description, "port# " + QString::number(port));
        EXPECT_EQ(entry.result.Delay, row.Delay);
    }
    EXPECT_EQ(rig.panel.hostsFound, "2");
    EXPECT_EQ(rig.scan->Winsock1().State(), SocketControl::StateClosed);
}

// An IPv6 range in a namespace, in either mode: of fd77:k::1 (this side) to
// ::6, the peer holds ::2 to ::4 and listens on ::2 and ::4; ::3 refuses and
// ::5 and ::6 have nobody. The walk and the results are those of an IPv4
// range.
TEST(DiscoverScan, WalksASmallIPv6RangeInEitherMode) {
    NetNs net;
    NetNs::Peer peer = net.addPeer();
    net.addIPv6(peer);
    const QString prefix = peer.address6.chopped(1);  // "fd77:k::"
    for (const char *extra : {"3", "4"}) {
        net.exec(peer.ns,
                 {"ip", "-6", "addr", "add", prefix + extra + "/64", "dev", peer.link.farIf, "nodad"});
    }
    const QString port = QStringLiteral("2324");
    std::vector<std::unique_ptr<QTcpServer>> listeners;
    net.inNamespace(peer.ns, [&] {
        for (const QString &host : {prefix + "2", prefix + "4"}) {
            auto server = std::make_unique<QTcpServer>();
            ASSERT_TRUE(server->listen(QHostAddress(host), port.toUShort())) << host.toStdString();
            listeners.push_back(std::move(server));
        }
    });
    QStringList walked;
    for (int d = 1; d <= 6; ++d) {
        walked << prefix + QString::number(d);
    }

    const struct {
        bool tcp;
        QStringList found;  // newest first
        QString port, description;
    } cases[] = {
        {true, {prefix + "4", prefix + "2"}, port, "port# " + port},
        {false, {prefix + "4", prefix + "3", prefix + "2", prefix + "1"}, "ICMP", "ICMP"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tcp ? "TCP" : "ICMP");
        SystemClock clock;
        DiscoverRig rig(clock);
        rig.panel.tcp = c.tcp;
        rig.panel.port = port;
        rig.panel.wait = "300";
        rig.panel.start = prefix + "1";
        rig.panel.end = "[" + prefix + "6]";
        rig.start();
        ASSERT_TRUE(spinUntil([&] { return rig.done; }, 30s));

        EXPECT_EQ(rig.panel.scanned, QStringList(walked) << DiscoverScan::kComplete);
        EXPECT_EQ(hostsOf(rig.panel.rows), c.found);
        ASSERT_EQ(rig.log.size(), c.found.size());
        for (int i = 0; i < c.found.size(); ++i) {
            EXPECT_EQ(rig.panel.rows.at(i).port, c.port);
            EXPECT_EQ(rig.log.at(i).code, "DS");
            EXPECT_EQ(rig.log.at(i).result.Status, kSuccessful);
            EXPECT_EQ(rig.log.at(i).result.Host, c.found.at(i));
            EXPECT_EQ(rig.log.at(i).result.Description, c.description);
        }
        EXPECT_EQ(rig.panel.hostsFound, QString::number(c.found.size()));
        EXPECT_EQ(rig.panel.status, "");
    }
}

// With "Find Hostnames" ticked the reverse name is listed in both modes; the
// echo logs the name as Host and the address as Info, the TCP mode keeps the
// address as Host and appends the name to Info.
TEST(DiscoverScan, FindHostnamesPutsTheNameWhereEachModeWantsIt) {
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const QString port = QString::number(listener.serverPort());
    const struct {
        bool tcp;
        QString portCell, host, description;
    } cases[] = {
        {false, "ICMP", "localhost", "127.0.0.1"},
        {true, port, "127.0.0.1", "port# " + port + " / localhost"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tcp ? "tcp" : "icmp");
        SimClock clock;
        DiscoverRig rig(clock);
        rig.panel.tcp = c.tcp;
        rig.panel.port = port;
        rig.panel.findHosts = true;
        rig.panel.start = "127.0.0.1";
        rig.panel.end = "127.0.0.1";
        rig.start();
        ASSERT_TRUE(pacedSimUntil(
            clock, [&] { return rig.done; }, 60s));
        ASSERT_EQ(rig.panel.rows.size(), 1);
        EXPECT_EQ(rig.panel.rows.at(0).Host, "127.0.0.1");
        EXPECT_EQ(rig.panel.rows.at(0).Hostname, "localhost");
        EXPECT_EQ(rig.panel.rows.at(0).port, c.portCell);
        ASSERT_EQ(rig.log.size(), 1);
        EXPECT_EQ(rig.log.at(0).result.Host, c.host);
        EXPECT_EQ(rig.log.at(0).result.Description, c.description);
        EXPECT_EQ(rig.log.at(0).result.Status, kSuccessful);
    }
}

// A stop during an address ends the scan after that address's echo: a host
// found there is still listed and counted, no later address is probed, the
// scan does not say it completed, and the busy state is given back at once.
TEST(DiscoverScan, StopEndsTheScanAfterTheCurrentAddress) {
    SimClock clock;
    DiscoverRig rig(clock);
    rig.panel.start = "127.0.0.1";
    rig.panel.end = "127.0.0.10";
    bool scanningAfterStop = true;
    rig.panel.onNowScanning = [&](const QString &text) {
        if (text == "127.0.0.3") {
            rig.scan->stop();
            scanningAfterStop = rig.panel.scanning || rig.scan->running();
        }
    };
    rig.start();
    ASSERT_TRUE(pacedSimUntil(
        clock, [&] { return rig.done; }, 30s));
    EXPECT_FALSE(scanningAfterStop);
    EXPECT_EQ(rig.panel.scanned, loopback(1, 3));
    EXPECT_EQ(hostsOf(rig.panel.rows), reversed(loopback(1, 3)));
    EXPECT_EQ(rig.log.size(), 3);
    EXPECT_EQ(rig.panel.hostsFound, "3");
}

// In the TCP mode a stop ends the connection wait at once, long before its
// limit; so does the end of the scan object, after which the scan touches
// nothing. No timer of the waits is left on the clock.
TEST(DiscoverScan, StopOrTheScansEndEndsAConnectionWaitAtOnce) {
    const int port = closedPort();
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "stopped");
        SimClock clock;
        DiscoverRig rig(clock);
        rig.panel.tcp = true;
        rig.panel.port = QString::number(port);
        rig.panel.wait = "5000";
        rig.panel.start = "127.0.0.1";
        rig.panel.end = "127.0.0.5";
        rig.start();
        ASSERT_TRUE(runSimUntil(
            clock, [&] { return rig.panel.scanned.size() == 2; }, 20s, 10ms));
        const int calls = rig.panel.calls;
        if (destroy) {
            rig.scan.reset();
        } else {
            rig.scan->stop();
        }
        const int callsAfterStop = rig.panel.calls;
        // Far within the wait's limit of 5 s.
        ASSERT_TRUE(runSimUntil(
            clock, [&] { return rig.done; }, 100ms));
        EXPECT_EQ(rig.panel.scanned, loopback(1, 2));
        EXPECT_TRUE(rig.panel.rows.isEmpty());
        if (destroy) {
            EXPECT_EQ(rig.panel.calls, calls);
        } else {
            EXPECT_FALSE(rig.panel.scanning);
            EXPECT_EQ(rig.panel.calls, callsAfterStop);
            EXPECT_EQ(rig.scan->Winsock1().State(), SocketControl::StateClosed);
        }
        spinUntil([] { return false; }, 20ms);
        EXPECT_FALSE(clock.hasPending());
    }
}

// A second Scan click during a scan takes over: the first ends at its current
// address and leaves the socket alone, so the second's connection attempt to
// a silent host stays under way for its whole limit.
TEST(DiscoverScan, ANewScanTakesOverFromTheOneUnderWay) {
    NetNs net;
    const auto silent = net.addPeer();
    net.makeSilent(silent.ns);
    SimClock clock;
    DiscoverRig rig(clock);
    rig.panel.tcp = true;
    rig.panel.port = QString::number(closedPort());
    rig.panel.wait = "5000";
    rig.panel.start = "127.0.0.1";
    rig.panel.end = "127.0.0.3";
    bool firstDone = false;
    DiscoverRig::run(*rig.scan, firstDone);
    ASSERT_TRUE(runSimUntil(
        clock, [&] { return rig.panel.scanned.size() == 1; }, 1s));

    rig.panel.port = "80";
    rig.panel.wait = "500";
    rig.panel.start = silent.address;
    rig.panel.end = silent.address;
    rig.start();
    const Millis began = clock.monotonic();
    std::optional<Millis> closedAt;
    QObject::connect(&rig.scan->Winsock1(), &SocketControl::stateChanged, [&](int state) {
        if (state == SocketControl::StateClosed && !closedAt) {
            closedAt = clock.monotonic() - began;
        }
    });
    ASSERT_TRUE(pacedSimUntil(
        clock, [&] { return firstDone && rig.done; }, 10s, 5ms));
    ASSERT_TRUE(closedAt.has_value());
    EXPECT_GE(*closedAt, 500ms);
    EXPECT_EQ(rig.panel.scanned, (QStringList{"127.0.0.1", silent.address, DiscoverScan::kComplete}));
    EXPECT_EQ(rig.panel.hostsFound, "0");
}

// Where the program may open no ICMP socket at all (no datagram sockets for
// its group, no raw capability), each address is passed over without an echo
// and the tab's status says so; the scan still completes.
TEST(DiscoverScan, NoIcmpSocketIsShownInTheStatusLine) {
    NetNs net;
    const QString closed = net.addNamespace();
    SystemClock clock;
    DiscoverRig rig(clock);
    rig.panel.start = "127.0.0.1";
    rig.panel.end = "127.0.0.3";
    net.inNamespace(closed, [&] {
        withoutRawCapability([&] {
            rig.start();
            ASSERT_TRUE(spinUntil([&] { return rig.done; }, 10s));
        });
    });
    EXPECT_EQ(rig.panel.status, DiscoverScan::kSocketsNotice);
    EXPECT_EQ(rig.panel.scanned, loopback(1, 3) << DiscoverScan::kComplete);
    EXPECT_TRUE(rig.panel.rows.isEmpty());
    EXPECT_TRUE(rig.log.isEmpty());
    EXPECT_EQ(rig.panel.hostsFound, "0");
}

}  // namespace
}  // namespace kox::test
