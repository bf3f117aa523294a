#include "tools/trace/TraceRoute.h"

#include "TraceNet.h"
#include "common/SimClock.h"
#include "common/SystemClock.h"
#include "store/MonitorSettings.h"
#include "support/EventLoop.h"
#include "support/HostsFile.h"
#include "support/Ipv6Net.h"
#include "support/ScriptedDialogs.h"
#include "support/WithoutRawCapability.h"
#include "tools/trace/TracePanel.h"

#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace kox::test {
namespace {

// The tab as plain fields.
class TestPanel final : public TracePanel {
public:
    QWidget *dialogParent() override { return nullptr; }
    QString host;
    bool findNames = false;
    QString resolved = QStringLiteral("old");
    QString ttl = QStringLiteral("old");
    QList<QStringList> rows;  // top row first
    bool traceEnabled = true;
    bool busy = false;
    int focused = 0;

    QString hostText() const override { return host; }
    void setHostText(const QString &text) override { host = text; }
    void focusHost() override { ++focused; }
    bool findHostnames() const override { return findNames; }
    void setResolved(const QString &text) override { resolved = text; }
    void setTtl(const QString &text) override { ttl = text; }
    void clearHops() override { rows.clear(); }
    void insertHop(const QString &hop, const QString &h, const QString &ip, const QString &delay) override {
        rows.prepend({hop, h, ip, delay});
    }
    void setTraceEnabled(bool on) override { traceEnabled = on; }
    void setBusy(bool on) override { busy = on; }
};

struct LogRow {
    QString code;
    QStringList cells;  // Status, Description, Host, Delay: the tools log's column order
};

QCoro::Task<> markDone(QCoro::Task<> task, bool *done) {
    co_await std::move(task);
    *done = true;
}

QCoro::Task<QString> nameFromTable(QMap<QString, QString> names, QString address) {
    co_return names.value(address);
}

// The trace with its tab, dialogs and tools log, on the clock of the test.
template <typename ClockType>
struct TraceRig {
    ClockType clock;
    ScriptedDialogs dialogs;
    MonitorSettings settings;
    QList<LogRow> log;
    TestPanel panel;
    std::unique_ptr<TraceRoute> trace;
    bool done = false;

    TraceRig() {
        const auto writeLog = [this](const QString &code, const ScanResult &r) {
            log.append({code, {r.Status, r.Description, r.Host, r.Delay}});
        };
        trace =
            std::make_unique<TraceRoute>(panel, ToolContext{Services{clock, dialogs}, settings, writeLog});
    }
    void start(const QString &host) {
        panel.host = host;
        done = false;
        markDone(trace->Trace(), &done);
    }
    QStringList delays() const {
        QStringList d;
        for (const QStringList &row : panel.rows) {
            d << row[3];
        }
        return d;
    }
};

const QRegularExpression kAnsweredDelay(QStringLiteral("^(<10|[1-9][0-9]*) ms$"));

// Hop rows, top row first, without their delays; and the log rows they make.
void expectHops(const TestPanel &panel, const QList<LogRow> &log, const QList<QStringList> &hops) {
    ASSERT_EQ(panel.rows.size(), hops.size());
    ASSERT_EQ(log.size(), hops.size());
    for (int i = 0; i < hops.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(panel.rows[i].mid(0, 3), hops[i]);
        // The log is written in hop order, so its newest row is the list's top row.
        const LogRow &logged = log[hops.size() - 1 - i];
        EXPECT_EQ(logged.code, QStringLiteral("TR"));
        EXPECT_EQ(logged.cells, QStringList({QStringLiteral("Hop # ") + hops[i][0], hops[i][1], hops[i][2],
                                             panel.rows[i][3]}));
    }
}

// Through the two routers to the target, and to the first router alone: one
// row per hop with the routers' addresses, newest on top, "Trace Complete" at
// the destination; "Find Hostnames" adds each router's name (the destination
// keeps "Trace Complete"). A destination given by name ends where a hop's
// address is the address the name resolved to.
TEST(TraceRoute, ListsEachHopNewestFirstUpToTheDestination) {
    TraceNet route;
    const auto &c = route.chain;
    const QMap<QString, QString> names{{c.r1.address, QStringLiteral("r1.test")},
                                       {c.r2Address, QStringLiteral("r2.test")},
                                       {c.target, QStringLiteral("target.test")}};
    const QString targetName = QStringLiteral("target.kox-trace.test");
    const QString routerName = QStringLiteral("r1.kox-trace.test");
    const QString hosts = c.target + " " + targetName + "\n" + c.r1.address + " " + routerName + "\n";
    const QString complete = QStringLiteral("Trace Complete");
    const QList<QStringList> throughBoth{
        {"3", complete, c.target}, {"2", "", c.r2Address}, {"1", "", c.r1.address}};
    const struct {
        const char *name;
        QString destination;
        QString address;  // what the destination resolves to
        bool findNames;
        QList<QStringList> hops;
    } cases[] = {
        {"three hops", c.target, c.target, false, throughBoth},
        {"with names",
         c.target,
         c.target,
         true,
         {{"3", complete, c.target}, {"2", "r2.test", c.r2Address}, {"1", "r1.test", c.r1.address}}},
        {"one hop", c.r1.address, c.r1.address, true, {{"1", complete, c.r1.address}}},
        {"three hops to a name", targetName, c.target, false, throughBoth},
        {"one hop to a name", routerName, c.r1.address, false, {{"1", complete, c.r1.address}}},
    };
    withHostsFile(hosts, [&] {
        for (const auto &tc : cases) {
            SCOPED_TRACE(tc.name);
            TraceRig<SystemClock> rig;
            QStringList asked;
            rig.trace->setHostNameLookup([&asked, names](QString address) {
                asked << address;
                return nameFromTable(names, address);
            });
            rig.panel.findNames = tc.findNames;
            route.fromHost([&] {
                rig.start(tc.destination);
                EXPECT_FALSE(rig.panel.traceEnabled);
                EXPECT_TRUE(rig.panel.busy);
                ASSERT_TRUE(spinUntil([&] { return rig.done; }, 20s));
            });
            expectHops(rig.panel, rig.log, tc.hops);
            for (const QString &delay : rig.delays()) {
                EXPECT_TRUE(kAnsweredDelay.match(delay).hasMatch()) << delay.toStdString();
            }
            EXPECT_EQ(rig.panel.resolved, tc.address);
            EXPECT_EQ(rig.panel.ttl, QString::number(tc.hops.size()));
            EXPECT_TRUE(rig.panel.traceEnabled);
            EXPECT_FALSE(rig.panel.busy);
            EXPECT_FALSE(rig.trace->running());
            EXPECT_FALSE(asked.contains(tc.address));
            EXPECT_EQ(asked.size(), tc.findNames ? tc.hops.size() - 1 : 0);
            EXPECT_TRUE(rig.dialogs.shown.isEmpty());
        }
    });
}

// The hop addresses `traceroute -6 -I -n` finds from a namespace, first hop
// first ("*" for a hop without an answer).
QStringList systemTraceroute6(NetNs &net, const QString &ns, const QString &destination) {
    const QString out =
        net.exec(ns, {"traceroute", "-6", "-I", "-n", "-q", "1", "-w", "1", "-m", "8", destination});
    QStringList hops;
    static const QRegularExpression hopLine(QStringLiteral("^\\s*(\\d+)\\s+(\\S+)"));
    for (const QString &line : out.split('\n')) {
        const auto m = hopLine.match(line);
        if (m.hasMatch()) {
            hops << m.captured(2);
        }
    }
    return hops;
}

// Over IPv6 through two routers: the hop limit rises hop by hop, each router
// answers with its time-exceeded message and the destination with its echo
// reply, hop for hop as the system's own trace finds them; a name with only an
// IPv6 address is traced to that address.
TEST(TraceRoute, OverIPv6ThroughTwoRoutersAsTheSystemTraceFindsIt) {
    NetNs net;
    const QString host = net.addNamespace();
    const auto route = addIpv6RouterChain(net, host);
    const QStringList expected{route.r1Address, route.r2Address, route.target};
    ASSERT_EQ(systemTraceroute6(net, host, route.target), expected);

    const QString name = QStringLiteral("target6.kox-trace.test");
    const QString complete = QStringLiteral("Trace Complete");
    const QList<QStringList> hops{
        {"3", complete, route.target}, {"2", "", route.r2Address}, {"1", "", route.r1Address}};
    withHostsFile(route.target + " " + name + "\n", [&] {
        for (const QString &destination : {route.target, name}) {
            SCOPED_TRACE(destination.toStdString());
            TraceRig<SystemClock> rig;
            net.inNamespace(host, [&] {
                rig.start(destination);
                ASSERT_TRUE(spinUntil([&] { return rig.done; }, 20s));
            });
            expectHops(rig.panel, rig.log, hops);
            for (const QString &delay : rig.delays()) {
                EXPECT_TRUE(kAnsweredDelay.match(delay).hasMatch()) << delay.toStdString();
            }
            EXPECT_EQ(rig.panel.resolved, route.target);
            EXPECT_EQ(rig.panel.ttl, QStringLiteral("3"));
            EXPECT_TRUE(rig.dialogs.shown.isEmpty());
        }
    });
}

// Behind a router that drops everything, each of hops 2 to 30 waits out its
// 400 ms and shows "*****" and "Timed Out" (never the round-trip time of the
// hop before); the trace ends after hop 30.
void expectThirtyHopsBehindADroppingRouter(const TestPanel &panel, const QList<LogRow> &log,
                                           const TraceNet &route) {
    QList<QStringList> hops;
    for (int hop = 30; hop >= 2; --hop) {
        hops.append({QString::number(hop), "", "*****"});
    }
    hops.append({"1", "", route.chain.r1.address});
    expectHops(panel, log, hops);
    for (int i = 0; i < 29; ++i) {
        EXPECT_EQ(panel.rows[i][3], QStringLiteral("Timed Out")) << i;
    }
    EXPECT_TRUE(kAnsweredDelay.match(panel.rows[29][3]).hasMatch());
    EXPECT_EQ(panel.ttl, QStringLiteral("30"));
    EXPECT_EQ(panel.resolved, route.chain.target);
}

TEST(TraceRoute, EndsAfterHopThirtyWhenNoHopBeyondTheFirstAnswers) {
    TraceNet route(true);
    TraceRig<SimClock> rig;
    const Millis start = rig.clock.monotonic();
    route.fromHost([&] {
        rig.start(route.chain.target);
        // 10 ms of simulated time per real millisecond: r1's answer gets in
        // long before its hop's 400 ms.
        ASSERT_TRUE(pacedSimUntil(
            rig.clock, [&] { return rig.done; }, 20s));
    });
    expectThirtyHopsBehindADroppingRouter(rig.panel, rig.log, route);
    // 29 hops wait their 400 ms; every hop adds a 1 ms pause, the trace's
    // start two more; the clock moves in 10 ms steps.
    const Millis took = rig.clock.monotonic() - start;
    EXPECT_GE(took, Millis(29 * 400 + 32));
    EXPECT_LE(took, Millis(30 * 400 + 32 + 300));
}

// The same in real time: the 30 hops take about 30 x 400 ms.
TEST(TraceRoute, ThirtyHopsTakeAboutFourHundredMillisecondsEach) {
    TraceNet route(true);
    TraceRig<SystemClock> rig;
    QElapsedTimer elapsed;
    elapsed.start();
    route.fromHost([&] {
        rig.start(route.chain.target);
        ASSERT_TRUE(spinUntil([&] { return rig.done; }, 20s));
    });
    expectThirtyHopsBehindADroppingRouter(rig.panel, rig.log, route);
    EXPECT_GE(elapsed.elapsed(), 29 * 400);
    EXPECT_LT(elapsed.elapsed(), 30 * 400 + 2000);
}

// Reset while a hop waits for its answer: the trace ends at once (the clock
// standing still), the hop under way adds no row, the tab is empty and stays
// so, and the button and pointer are given back.
TEST(TraceRoute, ResetDuringATraceLeavesAnEmptyTab) {
    TraceNet route(true);
    TraceRig<SimClock> rig;
    route.fromHost([&] {
        rig.start(route.chain.target);
        ASSERT_TRUE(pacedSimUntil(
            rig.clock, [&] { return rig.panel.ttl == QStringLiteral("2"); }, 5s));
        rig.clock.advance(200ms);  // hop 3 is waiting for its answer
        ASSERT_EQ(rig.panel.rows.size(), 2);
        rig.trace->Reset();
        EXPECT_TRUE(rig.panel.rows.isEmpty());
        EXPECT_TRUE(spinUntil([&] { return rig.done; }, 2s));
        EXPECT_FALSE(rig.trace->running());
        runSimUntil(
            rig.clock, [] { return false; }, 3s, 10ms);
    });
    EXPECT_TRUE(rig.panel.rows.isEmpty());
    EXPECT_EQ(rig.log.size(), 2);
    EXPECT_EQ(rig.panel.host, QString());
    EXPECT_EQ(rig.panel.resolved, QString());
    EXPECT_EQ(rig.panel.ttl, QString());
    EXPECT_TRUE(rig.panel.traceEnabled);
    EXPECT_FALSE(rig.panel.busy);

    // The next trace runs as usual.
    route.fromHost([&] {
        rig.start(route.chain.r1.address);
        ASSERT_TRUE(pacedSimUntil(
            rig.clock, [&] { return rig.done; }, 5s));
    });
    ASSERT_EQ(rig.panel.rows.size(), 1);
    EXPECT_EQ(rig.panel.rows[0][1], QStringLiteral("Trace Complete"));
}

// A trace whose owner is destroyed in the middle of a hop returns without
// touching its tab again.
TEST(TraceRoute, OwnerGoneMidHopTouchesNothing) {
    TraceNet route(true);
    TraceRig<SimClock> rig;
    route.fromHost([&] {
        rig.start(route.chain.target);
        ASSERT_TRUE(pacedSimUntil(
            rig.clock, [&] { return rig.panel.ttl == QStringLiteral("1"); }, 5s));
        rig.trace.reset();
        rig.panel.ttl = QStringLiteral("untouched");
        EXPECT_TRUE(spinUntil([&] { return rig.done; }, 2s));
        runSimUntil(
            rig.clock, [] { return false; }, 1s, 10ms);
    });
    EXPECT_EQ(rig.panel.rows.size(), 1);
    EXPECT_EQ(rig.log.size(), 1);
    EXPECT_EQ(rig.panel.ttl, QStringLiteral("untouched"));
}

// A name that does not resolve: "Hostname unresolved" and a single "No trace"
// row, in the list and in the tools log; no echo is sent.
TEST(TraceRoute, NameThatDoesNotResolveGivesOneNoTraceRow) {
    TraceRig<SimClock> rig;
    const QString host = QStringLiteral("no-such-host.korvane.invalid");
    rig.start(host);
    ASSERT_TRUE(fastForwardUntil(
        rig.clock, [&] { return rig.done; }, 1s));
    EXPECT_EQ(rig.panel.resolved, QStringLiteral("Hostname unresolved"));
    ASSERT_EQ(rig.panel.rows.size(), 1);
    EXPECT_EQ(rig.panel.rows[0], QStringList({"No trace", host, "unresolved", "N/A"}));
    ASSERT_EQ(rig.log.size(), 1);
    EXPECT_EQ(rig.log[0].code, QStringLiteral("TR"));
    EXPECT_EQ(rig.log[0].cells, QStringList({"No trace", "unresolved", host, "N/A"}));
    EXPECT_EQ(rig.panel.ttl, QString());
    EXPECT_TRUE(rig.panel.traceEnabled);
}

// No host, and no ICMP socket to be had: a message each, no row, no log row.
TEST(TraceRoute, MessagesForNoHostAndNoEchoHandle) {
    const QString title = TraceRoute::messageTitle();
    EXPECT_EQ(title.size(), 18);
    NetNs net;
    const QString closed = net.addNamespace();  // its group range admits nobody
    const struct {
        const char *name;
        QString host;
        bool withoutIcmp;
        QString message;
        QString title;
        int focused;
    } cases[] = {
        {"no host", "", false, " Please select or enter a Host Name or IP Address. ", "", 1},
        {"no echo handle", "127.0.0.1", true, "Unable to Open an Icmp File Handle", title, 0},
        {"no echo handle, unresolved", "x.invalid", true, "Unable to Open an Icmp File Handle", title, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TraceRig<SimClock> rig;
        rig.panel.host = c.host;
        rig.panel.rows = {{"old"}};
        bool done = false;
        // The handle is asked for before the first pause: the trace starts
        // with the thread in the closed namespace and without raw sockets.
        const auto start = [&] { markDone(rig.trace->TraceRT(), &done); };
        if (c.withoutIcmp) {
            net.inNamespace(closed, [&] { withoutRawCapability(start); });
        } else {
            start();
        }
        ASSERT_TRUE(fastForwardUntil(
            rig.clock, [&] { return done; }, 1s));
        ASSERT_EQ(rig.dialogs.shown.size(), 1);
        EXPECT_EQ(rig.dialogs.shown[0].text, c.message);
        EXPECT_EQ(rig.dialogs.shown[0].title, c.title);
        EXPECT_EQ(rig.dialogs.shown[0].buttons, Dialogs::Buttons::Ok);
        EXPECT_EQ(rig.panel.focused, c.focused);
        EXPECT_EQ(rig.panel.rows.isEmpty(), c.withoutIcmp);  // an empty host leaves the list as it was
        EXPECT_TRUE(rig.log.isEmpty());
    }
}

TEST(TraceRoute, DelayTextOfAnAnsweredHop) {
    const struct {
        quint32 ms;
        const char *text;
    } cases[] = {{0, "<10 ms"}, {9, "<10 ms"}, {10, "10 ms"}, {1200, "1200 ms"}, {1201, "Timed Out"}};
    for (const auto &c : cases) {
        EXPECT_EQ(TraceRoute::hopDelayText(c.ms), QString::fromLatin1(c.text)) << c.ms;
    }
}

}  // namespace
}  // namespace kox::test
