#include "GraphRig.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace kox::test {
namespace {

using namespace std::chrono_literals;

const QString kOut = BandwidthGraph::IfOutOctetsColumn + QStringLiteral("2");
const QString kIn = BandwidthGraph::IfInOctetsColumn + QStringLiteral("2");
const QString kSpeed = BandwidthGraph::IfSpeedColumn + QStringLiteral("2");
const QString kCpu = BandwidthGraph::CpuOid;
const QString kSilent = ScriptedAgent::kSilent;

// The graph in simulated time against a scripted agent; the interface is
// "2) eth0" at 100 Mbit/s and the CPU answers 37 unless a test says otherwise.
struct GraphRig {
    SimClock clock;
    PostedEventsDrain drain;
    ScriptedDialogs dialogs;
    FakeGraphPanel panel;
    ScriptedAgent agent{clock};
    MonitorSettings settings;
    BandwidthGraph graph{panel, ToolContext{Services{clock, dialogs}, settings, {}}};

    GraphRig() {
        graph.setExchange(agent.exchange());
        agent.steady[kSpeed] = QStringLiteral("100000000");
        agent.steady[kCpu] = QStringLiteral("37");
    }
    // Run, and its speed reply: the timer starts.
    void run() {
        graph.Run();
        pass(ScriptedAgent::kLatency);
        started = clock.monotonic();
        ticked = 0;
    }
    // Lets the clock run for `d`, every due call and reply on the way.
    void pass(Millis d) {
        const Millis end = clock.monotonic() + d;
        while (clock.hasPending() && clock.nextDue() <= end) {
            clock.step();
            QCoreApplication::processEvents();
        }
        clock.advance(end - clock.monotonic());
        QCoreApplication::processEvents();
    }
    // Half a second past the next n ticks, their replies in.
    void ticks(int n) {
        ticked += n;
        pass(started + Millis(1000LL * panel.interval * ticked) + 500ms - clock.monotonic());
    }

    Millis started{0};
    int ticked = 0;
};

// Values only: the labels are times of day.
QList<BandwidthPoint> values(QList<BandwidthPoint> points) {
    for (BandwidthPoint &p : points) {
        p.Label.clear();
    }
    return points;
}

TEST(BandwidthGraphTest, FirstTickReadsTheCountersAndTheSecondDrawsThePoint) {
    GraphRig rig;
    rig.agent.queued[kOut] = {"0", "12500000"};
    rig.agent.queued[kIn] = {"1000", "6251000"};
    rig.run();
    EXPECT_EQ(rig.graph.ifSpeed(), "100000000");
    EXPECT_EQ(rig.graph.snmpIfIndex(), "2");
    EXPECT_EQ(rig.panel.status, GraphStatus::Loading);
    EXPECT_FALSE(rig.panel.inputsEnabled);
    EXPECT_TRUE(rig.graph.timerActive());
    EXPECT_EQ(rig.graph.timerInterval(), 10s);

    rig.ticks(1);
    EXPECT_EQ(rig.graph.sampleCount(), 0);
    EXPECT_TRUE(rig.panel.points.isEmpty());
    EXPECT_EQ(rig.panel.status, GraphStatus::Loading);
    EXPECT_EQ(rig.agent.askedFor(kCpu).size(), 0) << "the first tick draws nothing";

    rig.ticks(1);
    EXPECT_EQ(rig.graph.sampleCount(), 1);
    EXPECT_EQ(values(rig.panel.points), (QList<BandwidthPoint>{{{}, 10.0, 5.0, 37.0}}));
    EXPECT_EQ(rig.panel.points[0].Label, BandwidthGraph::timeOfDayText(rig.clock.now()));
    EXPECT_EQ(rig.panel.title, "Total bandwidth = 100000000bps");
    EXPECT_EQ(rig.panel.status, GraphStatus::Running);
    // Every request of the graph is quiet: no rows in the browser's list.
    QStringList order;
    for (const ScriptedAgent::Asked &a : rig.agent.asked) {
        order << a.oid;
    }
    EXPECT_EQ(order, (QStringList{kSpeed, kOut, kIn, kOut, kIn, kCpu}));
    EXPECT_EQ(rig.agent.askedFor(kOut), (QStringList{"10005", "20005"}));
}

// Out and In replies per request, in order; the CPU's too (then 37).
TEST(BandwidthGraphTest, EachTickDrawsWhatItsReadingsGive) {
    const struct {
        const char *name;
        QStringList out, in, cpu;
        int ticks;
        QList<BandwidthPoint> points;
        int outRequests;
    } cases[] = {
        {"10 % out, 5 % in", {"0", "12500000"}, {"0", "6250000"}, {}, 2, {{{}, 10, 5, 37}}, 2},
        {"250 % gets one fresh reading, which stands",
         {"0", "312500000", "312500000"},
         {"0", "0"},
         {},
         2,
         {{{}, 250, 0, 37}},
         3},
        {"a fresh reading that comes down is drawn",
         {"0", "312500000", "12500000"},
         {"0", "0"},
         {},
         2,
         {{{}, 10, 0, 37}},
         3},
        {"above 1000 % no point", {"0", "1500000000", "1500000000"}, {"0", "0"}, {}, 2, {}, 3},
        {"450 % is drawn as 400", {"0", "562500000", "562500000"}, {"0", "0"}, {}, 2, {{{}, 400, 0, 37}}, 3},
        {"a wrapped counter",
         {"4292467296", "10000000"},
         {"4294967000", "6249704"},
         {},
         2,
         {{{}, 10, 5, 37}},
         2},
        // An agent that restarted: its counters start again from 0. That
        // tick draws no point, and the next is measured from the reset reading.
        {"a counter reset draws no spike",
         {"4000000000", "1000", "12501000"},
         {"0", "0", "6250000"},
         {},
         3,
         {{{}, 10, 2.5, 37}},
         3},
        // A reading without reply records nothing: the tick draws no point,
        // and the next one measures against the last reading that came.
        {"an out reading without reply",
         {"0", kSilent, "25000000"},
         {"0", "6250000", "12500000"},
         {},
         3,
         {{{}, 10, 5, 37}},
         3},
        {"an in reading without reply does not take the out counter",
         {"0", "12500000"},
         {"0", kSilent},
         {},
         2,
         {},
         2},
        {"a CPU request without reply draws no point", {"0", "12500000"}, {"0", "0"}, {kSilent}, 2, {}, 2},
        {"a device without the CPU object: 0",
         {"0", "12500000"},
         {"0", "0"},
         {"NULL "},
         2,
         {{{}, 10, 0, 0}},
         2},
        {"a negative CPU value: 0", {"0", "12500000"}, {"0", "0"}, {"-3"}, 2, {{{}, 10, 0, 0}}, 2},
        // The CPU object reads a percentage: anything above 100 is no CPU value.
        {"a CPU value of 100", {"0", "12500000"}, {"0", "0"}, {"100"}, 2, {{{}, 10, 0, 100}}, 2},
        {"a CPU value of 101: 0", {"0", "12500000"}, {"0", "0"}, {"101"}, 2, {{{}, 10, 0, 0}}, 2},
        {"a CPU value of 100000000: 0", {"0", "12500000"}, {"0", "0"}, {"100000000"}, 2, {{{}, 10, 0, 0}}, 2},
        {"a CPU value of 1e308: 0", {"0", "12500000"}, {"0", "0"}, {"1e308"}, 2, {{{}, 10, 0, 0}}, 2},
        {"a CPU value that is no number: 0", {"0", "12500000"}, {"0", "0"}, {"nan"}, 2, {{{}, 10, 0, 0}}, 2},
    };
    for (const auto &c : cases) {
        GraphRig rig;
        rig.agent.queued[kOut] = c.out;
        rig.agent.queued[kIn] = c.in;
        rig.agent.queued[kCpu] = c.cpu;
        rig.agent.steady[kOut] = kSilent;
        rig.agent.steady[kIn] = kSilent;
        rig.run();
        rig.ticks(c.ticks);
        rig.pass(5s);  // replies that do not come
        EXPECT_EQ(values(rig.panel.points), c.points) << c.name;
        EXPECT_EQ(rig.graph.sampleCount(), c.points.size()) << c.name;
        EXPECT_EQ(rig.agent.askedFor(kOut).size(), c.outRequests) << c.name;
    }
}

TEST(BandwidthGraphTest, ThreeHundredPointsEndTheGraphAndRunStartsAgainAtRowOne) {
    GraphRig rig;
    rig.panel.interval = 2;
    rig.agent.steady[kOut] = QStringLiteral("0");
    rig.agent.steady[kIn] = QStringLiteral("0");
    rig.run();
    rig.ticks(301);
    EXPECT_EQ(rig.panel.points.size(), 300);
    EXPECT_TRUE(rig.dialogs.texts().isEmpty());
    EXPECT_EQ(rig.panel.status, GraphStatus::Running);

    rig.ticks(1);
    EXPECT_EQ(rig.dialogs.texts(), QStringList{BandwidthGraph::MaxLengthMessage});
    EXPECT_EQ(rig.panel.status, GraphStatus::Stopped);
    EXPECT_TRUE(rig.graph.graphStop());
    EXPECT_FALSE(rig.graph.timerActive());
    EXPECT_TRUE(rig.panel.inputsEnabled);
    EXPECT_EQ(rig.panel.points.size(), 300) << "the chart keeps its points";
    rig.ticks(5);
    EXPECT_EQ(rig.dialogs.texts().size(), 1);

    rig.run();
    rig.ticks(2);
    EXPECT_EQ(rig.panel.points.size(), 1);
    EXPECT_EQ(rig.graph.sampleCount(), 1);
}

TEST(BandwidthGraphTest, ANewIntervalTakesEffectFromTheNextTick) {
    GraphRig rig;
    rig.agent.steady[kOut] = QStringLiteral("0");
    rig.agent.steady[kIn] = QStringLiteral("0");
    rig.run();
    rig.pass(13s);
    rig.panel.interval = 2;
    rig.pass(12s);
    EXPECT_EQ(rig.agent.askedFor(kOut), (QStringList{"10005", "20005", "22005", "24005"}));
}

TEST(BandwidthGraphTest, StopEndsATickThatWaitsAndGivesTheInputsBack) {
    GraphRig rig;
    rig.agent.queued[kOut] = {"0", "12500000", "25000000"};
    rig.agent.queued[kIn] = {"0", kSilent};
    rig.run();
    rig.ticks(1);
    rig.pass(10s);  // the second tick waits for its In reply
    ASSERT_TRUE(rig.graph.running());
    const qsizetype asked = rig.agent.asked.size();

    rig.graph.Stop();
    // Until the ended tick has returned, the graph's page must stay.
    EXPECT_TRUE(rig.graph.running());
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.panel.status, GraphStatus::Stopped);
    EXPECT_TRUE(rig.panel.inputsEnabled);
    EXPECT_FALSE(rig.panel.busy);
    EXPECT_FALSE(rig.graph.running());
    rig.pass(60s);
    EXPECT_EQ(rig.agent.asked.size(), asked) << "nothing more is asked";
    EXPECT_TRUE(rig.panel.points.isEmpty());
    EXPECT_EQ(rig.graph.sampleCount(), 0);
    EXPECT_FALSE(rig.graph.outSamples().Sample1.complete());
}

TEST(BandwidthGraphTest, RunWithoutAUsableInterfaceShowsTheMessageAndStops) {
    const struct {
        const char *name;
        QString host, interface, speed;
        int requests;
    } cases[] = {
        {"no host", "", "2) eth0", "100000000", 0},
        {"no interface", "10.77.0.2", "", "100000000", 0},
        {"an interface text without \")\"", "10.77.0.2", " Select below", "100000000", 0},
        {"an interface the agent does not know", "10.77.0.2", "2) eth0", "NULL ", 1},
        {"no reply to the speed request", "10.77.0.2", "2) eth0", kSilent, 1},
    };
    for (const auto &c : cases) {
        GraphRig rig;
        rig.panel.host = c.host;
        rig.panel.interface = c.interface;
        rig.agent.steady[kSpeed] = c.speed;
        rig.run();
        rig.pass(30s);
        EXPECT_EQ(rig.dialogs.texts(), QStringList{BandwidthGraph::BandwidthMessage}) << c.name;
        EXPECT_EQ(rig.panel.status, GraphStatus::Stopped) << c.name;
        EXPECT_TRUE(rig.panel.inputsEnabled) << c.name;
        EXPECT_FALSE(rig.graph.timerActive()) << c.name;
        EXPECT_EQ(rig.agent.asked.size(), c.requests) << c.name;
    }
}

TEST(BandwidthGraphTest, GetIFListsTheDescriptionColumnUntilItsEnd) {
    const QString column = QStringLiteral("1.3.6.1.2.1.2.2.1.2.");
    const struct {
        const char *name;
        QList<std::pair<QString, QString>> walk;
        QStringList items;
        QString text;
        int requests;
    } cases[] = {
        {"the walk leaves the column",
         {{column + "1", "lo"},
          {column + "2", "eth0"},
          {column + "3", "FastEthernet0/1"},
          {"1.3.6.1.2.1.2.2.1.3.1", "24"}},
         {"1) lo", "2) eth0", "3) FastEthernet0/1"},
         " Select below",
         4},
        {"the agent's objects end in the column",
         {{column + "1", "lo"}, {{}, {}}},
         {"1) lo"},
         " Select below",
         2},
        {"an agent that answers the same object again",
         {{column + "1", "lo"}, {column + "1", "lo"}},
         {"1) lo"},
         " Select below",
         2},
        {"no reply", {{column + "1", "lo"}}, {"1) lo"}, "Error", 2},
    };
    for (const auto &c : cases) {
        GraphRig rig;
        rig.agent.walk = QQueue<std::pair<QString, QString>>(c.walk);
        rig.graph.GetIF();
        rig.pass(30s);
        EXPECT_EQ(rig.panel.interfaces, c.items) << c.name;
        EXPECT_EQ(rig.panel.interface, c.text) << c.name;
        EXPECT_EQ(rig.agent.asked.size(), c.requests) << c.name;
        EXPECT_EQ(rig.agent.asked.value(0).oid, "1.3.6.1.2.1.2.2.1.2.0") << c.name;
        EXPECT_EQ(rig.panel.browserRows, QStringList{"***"}) << c.name;
        EXPECT_FALSE(rig.panel.busy) << c.name;
        EXPECT_EQ(rig.panel.status, GraphStatus::Stopped) << c.name;
    }

    GraphRig rig;
    rig.panel.community.clear();
    rig.graph.GetIF();
    EXPECT_EQ(rig.dialogs.texts(), QStringList{BandwidthGraph::FieldsMessage});
    EXPECT_TRUE(rig.agent.asked.isEmpty());
}

TEST(BandwidthGraphTest, ClearLeavesOneRowOfZerosAndTheNextRunDrawsBelowIt) {
    GraphRig rig;
    rig.agent.steady[kOut] = QStringLiteral("0");
    rig.agent.steady[kIn] = QStringLiteral("0");
    rig.panel.interfaces = {"1) lo", "2) eth0"};
    rig.run();
    rig.ticks(3);
    ASSERT_EQ(rig.panel.points.size(), 2);

    rig.graph.Clear();
    EXPECT_EQ(rig.panel.host, "");
    EXPECT_EQ(rig.panel.community, "public");
    EXPECT_TRUE(rig.panel.interfaces.isEmpty());
    EXPECT_EQ(rig.panel.status, GraphStatus::Stopped);
    EXPECT_EQ(rig.panel.title, "Total bandwidth = 0");
    EXPECT_EQ(values(rig.panel.points), (QList<BandwidthPoint>{{{}, 0, 0, 0}}));
    EXPECT_EQ(rig.panel.points[0].Label, BandwidthGraph::timeOfDayText(rig.clock.now()));
    EXPECT_EQ(rig.graph.sampleCount(), 1);

    rig.panel.host = QStringLiteral("10.77.0.2");
    rig.panel.interface = QStringLiteral("2) eth0");
    rig.run();
    rig.ticks(2);
    EXPECT_EQ(values(rig.panel.points), (QList<BandwidthPoint>{{{}, 0, 0, 0}, {{}, 0, 0, 37}}));
}

}  // namespace
}  // namespace kox::test
