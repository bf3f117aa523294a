#include "GraphRig.h"
#include "common/SystemClock.h"
#include "snmp/SnmpSession.h"
#include "support/EventLoop.h"
#include "support/NetNs.h"
#include "support/QtPrinters.h"
#include "support/SnmpAgent.h"
#include "support/SnmpFloodAgent.h"
#include "tools/snmp/SnmpBrowser.h"
#include "tools/snmp/SnmpPanel.h"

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
    BandwidthGraph graph{panel, ToolContext{Services{clock, dialogs}, settings, {}, &session}};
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
    for (const QString &version : {QStringLiteral("1"), QStringLiteral("2c")}) {
        SCOPED_TRACE(version.toStdString());
        AgentRig<SystemClock> rig(agent);
        rig.settings.IniFile = dir.filePath(QStringLiteral("Korvane.ini"));
        rig.panel.version = version;
        if (version == QLatin1String("2c")) {
            rig.panel.community = SnmpAgent::V2cCommunity;
        }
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
    for (const QString &version : {QStringLiteral("1"), QStringLiteral("2c")}) {
        SCOPED_TRACE(version.toStdString());
        AgentRig<SystemClock> rig(agent);
        rig.panel.version = version;
        if (version == QLatin1String("2c")) {
            rig.panel.community = SnmpAgent::V2cCommunity;
        }
        const qint64 ping = net.spawn(
            NetNs::Self, {"ping", "-q", "-i", "0.005", "-s", "1400", "-c", "3000", agent.address()});
        rig.graph.Run();
        ASSERT_TRUE(spinUntil([&] { return rig.panel.points.size() >= 4; }, 30s)) << rig.panel.points.size();
        net.stop(ping);
        rig.graph.Stop();

        EXPECT_EQ(rig.graph.ifSpeed(), QString::number(SnmpAgent::LinkSpeed));
        EXPECT_EQ(rig.panel.title, "Total bandwidth = 100000000bps");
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
