#include "GraphRig.h"
#include "common/SystemClock.h"
#include "snmp/SnmpSession.h"
#include "support/EventLoop.h"
#include "support/NetNs.h"
#include "support/QtPrinters.h"
#include "support/SnmpAgent.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kox::test {
namespace {

using namespace std::chrono_literals;

// The graph on a real SNMP session against Debian's snmpd listening on its
// IPv6 address alone, on the real clock: Get IF lists the agent's interfaces
// as its own walk over udp6 does, and a run samples the link's traffic (pings
// over IPv6) and the CPU object, by the address in brackets.
TEST(BandwidthGraphIPv6, GetIFAndRunOverIPv6) {
    NetNs net;
    const SnmpAgent agent(net, {}, SnmpAgent::CpuValue, SnmpAgent::LinkSpeed, SnmpAgent::Transport::Udp6);
    const QString descr = QStringLiteral("1.3.6.1.2.1.2.2.1.2.");
    QStringList expected;
    for (const auto &[oid, name] : agent.walk(descr.chopped(1))) {
        expected << oid.mid(descr.size()) + QStringLiteral(") ") + QString(name).remove(QLatin1Char('"'));
    }
    ASSERT_GE(expected.size(), 2);

    SystemClock clock;
    PostedEventsDrain drain;
    ScriptedDialogs dialogs;
    FakeGraphPanel panel;
    SnmpSession session{clock};
    MonitorSettings settings;
    BandwidthGraph graph{panel, ToolContext{Services{clock, dialogs}, settings, {}, &session}};
    panel.host = QStringLiteral("[%1]").arg(agent.address());
    panel.community = SnmpAgent::Community;
    panel.interval = 2;

    graph.GetIF();
    ASSERT_TRUE(spinUntil([&] { return panel.interface == BandwidthGraph::InterfacesListed; }, 20s))
        << panel.interface.toStdString();
    EXPECT_EQ(panel.interfaces, expected);

    panel.interface = QStringLiteral("%1) link").arg(SnmpAgent::LinkIfIndex);
    const qint64 ping = net.spawn(
        NetNs::Self, {"ping", "-6", "-q", "-i", "0.005", "-s", "1400", "-c", "3000", agent.address()});
    graph.Run();
    ASSERT_TRUE(spinUntil([&] { return panel.points.size() >= 4; }, 30s)) << panel.points.size();
    net.stop(ping);
    graph.Stop();

    EXPECT_EQ(graph.ifSpeed(), QString::number(SnmpAgent::LinkSpeed));
    EXPECT_EQ(panel.title, QStringLiteral("Total bandwidth = 100000000bps"));
    double out = 0;
    double in = 0;
    for (const BandwidthPoint &p : panel.points) {
        EXPECT_EQ(p.Cpu, SnmpAgent::CpuValue);
        out = std::max(out, p.Out);
        in = std::max(in, p.In);
    }
    // About 2 Mbit/s each way: some 2 % of the link.
    EXPECT_GT(out, 0.5);
    EXPECT_GT(in, 0.5);
    EXPECT_LT(out, 50.0);
    EXPECT_LT(in, 50.0);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

}  // namespace
}  // namespace kox::test
