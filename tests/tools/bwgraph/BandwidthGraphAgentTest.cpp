#include "GraphRig.h"
#include "common/SystemClock.h"
#include "snmp/SnmpSession.h"
#include "support/EventLoop.h"
#include "support/MemorySecretStore.h"
#include "support/NetNs.h"
#include "support/QtPrinters.h"
#include "support/SnmpAgent.h"
#include "support/SnmpFloodAgent.h"
#include "tools/snmp/SnmpBrowser.h"
#include "tools/snmp/SnmpPanel.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace kox::test {
namespace {

using namespace std::chrono_literals;

// The graph on a real SNMP session, against Debian's snmpd in a namespace of
// the test, on the agent's link (interface 2, 100 Mbit/s).
template <typename ClockType>
struct AgentRig {
    explicit AgentRig(const SnmpAgent &agent) {
        panel.host = agent.address();
        panel.community = SnmpAgent::Community;
        panel.interface = QStringLiteral("%1) link").arg(SnmpAgent::LinkIfIndex);
        panel.interval = 2;
    }
    ClockType clock;
    PostedEventsDrain drain;
    ScriptedDialogs dialogs;
    FakeGraphPanel panel;
    SnmpSession session{clock};
    MonitorSettings settings;
    MemorySecretStore secrets;
    BandwidthGraph graph{panel, ToolContext{Services{clock, dialogs}, settings, {}, &session, {}, &secrets}};

    // The version and what it sends: the community, or version 3's user at
    // authPriv with its passwords.
    void useVersion(const QString &chosen) {
        panel.version = chosen;
        if (chosen == QLatin1String("2c")) {
            panel.community = SnmpAgent::V2cCommunity;
        }
        if (chosen == QLatin1String("3")) {
            const SnmpAgent::V3User user = SnmpAgent::v3User(QStringLiteral("authPriv"));
            panel.community.clear();
            panel.v3 = {user.Name, user.Level,
                        user.Auth, SnmpAgent::V3AuthPassword,
                        user.Priv, SnmpAgent::V3PrivPassword};
        }
    }
};

void expectPlausible(const QList<BandwidthPoint> &points) {
    for (const BandwidthPoint &p : points) {
        EXPECT_GE(p.Out, 0.0);
        EXPECT_LE(p.Out, 400.0);
        EXPECT_GE(p.In, 0.0);
        EXPECT_LE(p.In, 400.0);
        EXPECT_EQ(p.Cpu, SnmpAgent::CpuValue) << "the value the agent serves for the CPU object";
    }
}

// One agent for the tests that leave it as it is.
class BandwidthGraphAgentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shared = std::make_unique<NetNs>();
        sharedAgent = std::make_unique<SnmpAgent>(*shared);
    }
    static void TearDownTestSuite() {
        sharedAgent.reset();
        shared.reset();
    }
    static inline std::unique_ptr<NetNs> shared;
    static inline std::unique_ptr<SnmpAgent> sharedAgent;
};

// Over either version alike; the version chosen is kept for the host, so the
// graph (and the browser) come back to it.
TEST_F(BandwidthGraphAgentTest, GetIFListsTheAgentsInterfaces) {
    const SnmpAgent &agent = *sharedAgent;
    const QString descr = QStringLiteral("1.3.6.1.2.1.2.2.1.2.");
    QStringList expected;
    for (const QString &oid : agent.walkOids(descr.chopped(1))) {
        const QString index = oid.mid(descr.size());
        QString name = agent.get(oid);  // as snmpget shows a string: in quotes
        name.remove(QLatin1Char('"'));
        expected << index + QStringLiteral(") ") + name;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString &version : {QStringLiteral("1"), QStringLiteral("2c"), QStringLiteral("3")}) {
        SCOPED_TRACE(version.toStdString());
        AgentRig<SystemClock> rig(agent);
        rig.settings.IniFile = dir.filePath(QStringLiteral("Korvane.ini"));
        rig.useVersion(version);
        rig.graph.GetIF();
        ASSERT_TRUE(spinUntil([&] { return rig.panel.interface == BandwidthGraph::InterfacesListed; }, 20s))
            << rig.panel.interface.toStdString();
        EXPECT_EQ(rig.panel.interfaces, expected);
        EXPECT_EQ(rig.panel.interfaces.value(1), QStringLiteral("2) ") + agent.peer().link.farIf);

        AgentRig<SystemClock> later(agent);
        later.settings.IniFile = rig.settings.IniFile;
        later.panel.version.clear();
        later.graph.hostChosen();
        EXPECT_EQ(later.panel.version, version);
    }
}

// On the real clock: pings over the agent's link move both of its counters;
// the agent refreshes them about every 3 seconds, so a 2-second tick may see
// a counter unchanged and the next one twice the traffic.
TEST_F(BandwidthGraphAgentTest, RunDrawsTheLinksTrafficAndTheCpuValue) {
    NetNs &net = *shared;
    const SnmpAgent &agent = *sharedAgent;
    for (const QString &version : {QStringLiteral("1"), QStringLiteral("2c"), QStringLiteral("3")}) {
        SCOPED_TRACE(version.toStdString());
        AgentRig<SystemClock> rig(agent);
        rig.useVersion(version);
        const qint64 ping = net.spawn(
            NetNs::Self, {"ping", "-q", "-i", "0.005", "-s", "1400", "-c", "3000", agent.address()});
        rig.graph.Run();
        ASSERT_TRUE(spinUntil([&] { return rig.panel.points.size() >= 4; }, 30s)) << rig.panel.points.size();
        net.stop(ping);
        rig.graph.Stop();

        EXPECT_EQ(rig.graph.ifSpeed(), QString::number(SnmpAgent::LinkSpeed));
        // The agent has the link's 64-bit counters, which versions 2c and 3 read.
        EXPECT_EQ(rig.panel.title, version != QLatin1String("1")
                                       ? "Total bandwidth = 100000000bps (64-bit counters)"
                                       : "Total bandwidth = 100000000bps");
        expectPlausible(rig.panel.points);
        double out = 0;
        double in = 0;
        for (const BandwidthPoint &p : rig.panel.points) {
            out = std::max(out, p.Out);
            in = std::max(in, p.In);
        }
        // About 2 Mbit/s each way: some 2 % of the link.
        EXPECT_GT(out, 0.5);
        EXPECT_GT(in, 0.5);
        EXPECT_LT(out, 50.0);
        EXPECT_LT(in, 50.0);
    }
}

// On a fast link (the link's speed reads 4294967295 bit/s) in simulated time,
// 10 s a tick. A script serves the link's 64-bit counters, each reading
// 2^32 + 10^9 octets above the one before: some 98.6 % of the link, which
// the 32-bit counters would show as 18.6 %. Over versions 2c and 3 the graph
// reads them; without them (left out of the agent's view) it reads the 32-bit ones
// of the idle link; over version 1 it reads the 32-bit ones and says nothing.
TEST(BandwidthGraphWideCounters, VersionsTwoAndThreeReadTheSixtyFourBitCountersWhenTheAgentHasThem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("counters.sh"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_GT(file.write(QStringLiteral("case \"$1\" in\n"
                                        "  -g) f=\"%1/$(echo \"$2\" | tr . _)\"\n"
                                        "      n=$(( $(cat \"$f\" 2>/dev/null || echo 0) + 1 ))\n"
                                        "      echo $n > \"$f\"\n"
                                        "      printf '%s\\n' \"$2\" counter64 $(( n * 5294967296 )) ;;\n"
                                        "esac\n")
                             .arg(dir.path())
                             .toUtf8()),
              0);
    file.close();
    const QString hcOut = BandwidthGraph::IfHCOutOctetsColumn + QString::number(SnmpAgent::LinkIfIndex);
    const QString hcIn = BandwidthGraph::IfHCInOctetsColumn + QString::number(SnmpAgent::LinkIfIndex);
    const QStringList served{QStringLiteral("pass .%1 /bin/sh %2").arg(hcOut, script),
                             QStringLiteral("pass .%1 /bin/sh %2").arg(hcIn, script)};
    const QStringList absent{QStringLiteral("view testview excluded .%1").arg(hcOut.chopped(2)),
                             QStringLiteral("view testview excluded .%1").arg(hcIn.chopped(2))};
    const double fullMove = 800.0 * 5294967296.0 / (4294967295.0 * 10);
    const struct {
        const char *what;
        QString version;
        QStringList config;
        QString note;
        double utilization;  // each way
        double within;
    } cases[] = {
        {"2c, the agent has them", QStringLiteral("2c"), served, BandwidthGraph::WideCountersNote, fullMove,
         0.12 * fullMove},
        {"2c, the agent has none", QStringLiteral("2c"), absent, BandwidthGraph::NarrowCountersNote, 0.0,
         0.01},
        {"1, the agent has them", QStringLiteral("1"), served, QString(), 0.0, 0.01},
        {"3, the agent has them", QStringLiteral("3"), served, BandwidthGraph::WideCountersNote, fullMove,
         0.12 * fullMove},
        {"3, the agent has none", QStringLiteral("3"), absent, BandwidthGraph::NarrowCountersNote, 0.0, 0.01},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        NetNs net;
        SnmpAgent agent(net, c.config, SnmpAgent::CpuValue, 4294967295u);
        AgentRig<SimClock> rig(agent);
        rig.useVersion(c.version);
        rig.panel.interval = 10;
        rig.graph.Run();
        ASSERT_TRUE(pacedSimUntil(
            rig.clock, [&] { return rig.panel.points.size() >= 3; }, 60s));
        rig.graph.Stop();
        EXPECT_EQ(rig.panel.title, "Total bandwidth = 4294967295bps" + c.note);
        for (const BandwidthPoint &p : rig.panel.points) {
            EXPECT_NEAR(p.Out, c.utilization, c.within);
            EXPECT_NEAR(p.In, c.utilization, c.within);
        }
    }
}

// The CPU line from whichever CPU object the agent has, over either version:
// the CPU object; else the processors' loads (a script serves two, 20 and
// 50), averaged; else the idle share (88 %, so 12 % busy); none of them: no
// CPU line and the title says so.
TEST(BandwidthGraphCpu, TheCpuLineComesFromTheObjectTheAgentHas) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString loads = BandwidthGraph::ProcessorLoadColumn;
    const QString script = dir.filePath(QStringLiteral("loads.sh"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_GT(file.write(QStringLiteral("case \"$1 $2\" in\n"
                                        "  '-n .%1') printf '%s\\n' .%1.1 integer 20 ;;\n"
                                        "  '-n .%1.1') printf '%s\\n' .%1.2 integer 50 ;;\n"
                                        "  '-g .%1.1') printf '%s\\n' .%1.1 integer 20 ;;\n"
                                        "  '-g .%1.2') printf '%s\\n' .%1.2 integer 50 ;;\n"
                                        "esac\n")
                             .arg(loads)
                             .toUtf8()),
              0);
    file.close();
    const QString idle = BandwidthGraph::CpuIdleOid;
    const struct {
        const char *what;
        std::optional<qint32> cpuObject;
        QStringList config;
        BandwidthPoint point;
        QString note;
    } cases[] = {
        {"the CPU object", SnmpAgent::CpuValue, {}, {{}, 0, 0, SnmpAgent::CpuValue}, QString()},
        {"the processors' loads",
         std::nullopt,
         {QStringLiteral("view testview included .%1").arg(loads),
          // Before the agent's own processor table.
          QStringLiteral("pass -p 10 .%1 /bin/sh %2").arg(loads, script)},
         {{}, 0, 0, 35},
         QString()},
        {"the idle share",
         std::nullopt,
         {QStringLiteral("view testview included .%1").arg(idle.chopped(2)),
          QStringLiteral("override .%1 integer 88").arg(idle)},
         {{}, 0, 0, 12},
         QString()},
        {"none", std::nullopt, {}, {{}, 0, 0, 0, false}, BandwidthGraph::CpuUnavailableNote},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        NetNs net;
        SnmpAgent agent(net, c.config, c.cpuObject);
        for (const QString &version : {QStringLiteral("1"), QStringLiteral("2c")}) {
            SCOPED_TRACE(version.toStdString());
            AgentRig<SimClock> rig(agent);
            rig.panel.version = version;
            rig.panel.community =
                version == QLatin1String("2c") ? SnmpAgent::V2cCommunity : SnmpAgent::Community;
            rig.graph.Run();
            ASSERT_TRUE(pacedSimUntil(
                rig.clock, [&] { return rig.panel.points.size() >= 2; }, 30s));
            rig.graph.Stop();
            const QString counters =
                version == QLatin1String("2c") ? BandwidthGraph::WideCountersNote : QString();
            EXPECT_EQ(rig.panel.title, "Total bandwidth = 100000000bps" + counters + c.note);
            for (const BandwidthPoint &p : rig.panel.points) {
                EXPECT_EQ(p.Cpu, c.point.Cpu);
                EXPECT_EQ(p.CpuAvailable, c.point.CpuAvailable);
            }
        }
    }
}

// In simulated time: once the agent answers no more, the ticks go on and
// draw nothing.
TEST_F(BandwidthGraphAgentTest, TicksWithoutRepliesDrawNoPoints) {
    NetNs net;
    SnmpAgent agent(net);
    AgentRig<SimClock> rig(agent);
    rig.graph.Run();
    ASSERT_TRUE(pacedSimUntil(
        rig.clock, [&] { return rig.panel.points.size() == 2; }, 30s, 50ms));
    const QList<BandwidthPoint> before = rig.panel.points;
    expectPlausible(before);

    net.makeSilent(agent.ns());
    pacedSimUntil(
        rig.clock, [] { return false; }, 40s, 50ms);
    EXPECT_EQ(rig.panel.points, before);
    EXPECT_EQ(rig.graph.sampleCount(), 2);
    EXPECT_TRUE(rig.graph.timerActive()) << "the graph goes on";
    EXPECT_EQ(rig.panel.status, GraphStatus::Running);
}

// A host name the resolver does not know (under the reserved .invalid, so the
// question never leaves the machine) ends Get IF and Run at once: the
// session's one row and socket error, and no message of the graph's own.
TEST(BandwidthGraphUnresolved, AHostNameThatDoesNotResolveEndsTheCommandOnce) {
    const struct {
        const char *what;
        QCoro::Task<> (BandwidthGraph::*command)();
        QString interfaceText;  // after the command
    } cases[] = {
        {"Get IF", &BandwidthGraph::GetIF, BandwidthGraph::InterfaceError},
        {"Run", &BandwidthGraph::Run, QStringLiteral("2) link")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SimClock clock;
        ScriptedDialogs dialogs;
        FakeGraphPanel panel;
        panel.host = QStringLiteral("no-such-host.korvane.invalid");
        panel.interface = QStringLiteral("2) link");
        SnmpSession session{clock};
        QStringList rows;
        int socketErrors = 0;
        QObject::connect(&session, &SnmpSession::sendFailed, [&](const QString &text) { rows << text; });
        QObject::connect(&session, &SnmpSession::socketError, [&] { ++socketErrors; });
        MonitorSettings settings;
        BandwidthGraph graph{panel, ToolContext{Services{clock, dialogs}, settings, {}, &session}};
        (graph.*c.command)();
        // The simulated clock stands still: no reply wait can run out.
        ASSERT_TRUE(spinUntil([&] { return session.nextRequestId() == 2 && !graph.running(); }, 15s));
        QCoreApplication::processEvents();
        EXPECT_EQ(rows, QStringList{QStringLiteral("Connection Error: Unable to Connect")});
        EXPECT_EQ(socketErrors, 1);
        EXPECT_TRUE(dialogs.shown.isEmpty());
        EXPECT_EQ(panel.status, GraphStatus::Stopped);
        EXPECT_TRUE(panel.inputsEnabled);
        EXPECT_FALSE(graph.timerActive());
        EXPECT_EQ(panel.interface, c.interfaceText);
        EXPECT_EQ(session.nextRequestId(), 2) << "one request";
    }
}

// The SNMP browser's tab, which the graph's requests leave alone.
struct BrowserTab final : SnmpPanel {
    QString oid;
    QString hostText() const override { return {}; }
    void setHostText(const QString &) override {}
    QString communityText() const override { return SnmpAgent::Community; }
    void setCommunityText(const QString &) override {}
    QString versionText() const override { return QStringLiteral("1"); }
    void setVersionText(const QString &) override {}
    QString oidText() const override { return oid; }
    void setOidText(const QString &text) override { oid = text; }
    std::optional<QString> selectedOid() const override { return std::nullopt; }
    void setBusy(bool) override {}
    QWidget *dialogParent() override { return nullptr; }
};

// A hostile agent answers every request with 2000 datagrams that are no reply
// before the real one. The browser, which shows every reply of the session the
// graph shares with it, says "Error connecting to remote device" once for Get
// IF and once for Run, however many ticks; the graph lists and draws what the
// real agent serves.
TEST(BandwidthGraphFlood, GetIFAndRunShowOneMessageEach) {
    NetNs net;
    SnmpAgent agent(net);
    SnmpFloodAgent flood(net, agent, 2000);
    AgentRig<SystemClock> rig(agent);
    // The browser shows every reply of the session it shares with the graph.
    BrowserTab tab;
    SnmpBrowser browser(tab, ToolContext{Services{rig.clock, rig.dialogs}, rig.settings, {}, &rig.session});
    FakeGraphPanel &panel = rig.panel;
    BandwidthGraph &graph = rig.graph;

    QStringList listed;
    for (const QString &host : {agent.address(), flood.address()}) {
        SCOPED_TRACE(host.toStdString());
        panel.host = host;
        rig.dialogs.shown.clear();
        graph.GetIF();
        ASSERT_TRUE(spinUntil([&] { return panel.interface == BandwidthGraph::InterfacesListed; }, 30s))
            << panel.interface.toStdString();
        if (host == agent.address()) {
            listed = panel.interfaces;
            EXPECT_TRUE(rig.dialogs.texts().isEmpty());
        } else {
            EXPECT_EQ(panel.interfaces, listed);
            EXPECT_EQ(rig.dialogs.texts().size(), 1) << rig.dialogs.texts().value(1).toStdString();
            EXPECT_EQ(rig.dialogs.texts().value(0), QStringLiteral("Error connecting to remote device"));
        }
    }
    ASSERT_EQ(listed.size(), 2);

    rig.dialogs.shown.clear();
    panel.interface = QStringLiteral("%1) link").arg(SnmpAgent::LinkIfIndex);
    const quint64 dropped = rig.session.droppedDatagrams();
    graph.Run();
    ASSERT_TRUE(spinUntil([&] { return panel.points.size() >= 3; }, 30s)) << panel.points.size();
    graph.Stop();
    EXPECT_EQ(rig.dialogs.texts().size(), 1) << rig.dialogs.texts().value(1).toStdString();
    EXPECT_EQ(rig.dialogs.texts().value(0), QStringLiteral("Error connecting to remote device"));
    EXPECT_EQ(graph.ifSpeed(), QString::number(SnmpAgent::LinkSpeed));
    expectPlausible(panel.points);
    EXPECT_GE(rig.session.droppedDatagrams() - dropped, 500u * 7)
        << "the speed, two ticks of readings, the CPU";
}

}  // namespace
}  // namespace kox::test
