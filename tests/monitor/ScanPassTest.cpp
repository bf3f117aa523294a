#include "EngineFixture.h"

#include "common/DateTimeText.h"
#include "common/SimClock.h"
#include "common/SystemClock.h"
#include "support/EventLoop.h"
#include "support/HostsFile.h"
#include "support/Ipv6Net.h"
#include "support/NetNs.h"

#include "store/SettingsStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace kox::test {
namespace {

const QString kLoopback = QStringLiteral("127.0.0.1");

bool isWholeNumber(const QString &text) {
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

// A loopback listener that counts the connections it is offered.
struct Listener {
    Listener() {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                ++connections;
                s->deleteLater();
            }
        });
        server.listen(QHostAddress::LocalHost);
    }
    int port() const { return server.serverPort(); }
    QTcpServer server;
    int connections = 0;
};

// A loopback port with nobody listening: the kernel refuses connections to it.
int closedPort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    const int port = s.serverPort();
    s.close();
    return port;
}

void runPass(EngineRig &rig, std::chrono::milliseconds limit = 20s) {
    rig.startPass();
    ASSERT_TRUE(spinUntil([&] { return rig.outcome.has_value(); }, limit));
    ASSERT_EQ(*rig.outcome, MonitorEngine::PassOutcome::Completed);
    // Let late connection attempts reach the listeners before they are counted.
    spinUntil([] { return false; }, 50ms);
}

TEST(ScanPass, IcmpCheckOfAnsweringUnresolvableAndSilentHosts) {
    NetNs net;
    const auto silent = net.addPeer();
    net.makeSilent(silent.ns);

    SystemClock clock;
    EngineRig rig(clock);
    rig.settings.Ping = QStringLiteral("True");
    rig.settings.Log = QStringLiteral("True");
    const QString unresolvable = QStringLiteral("korvane-%1.invalid").arg(QCoreApplication::applicationPid());
    rig.hosts({{kLoopback, QStringLiteral("loopback")},
               {unresolvable, QStringLiteral("nowhere")},
               {silent.address, QStringLiteral("silent")}});
    runPass(rig);

    const HostRow &up = rig.panel.rows.at(0);
    EXPECT_EQ(up.colour, RowColour::Green);
    EXPECT_EQ(up.icon, 2);
    EXPECT_TRUE(isWholeNumber(up.Delay)) << up.Delay.toStdString();
    EXPECT_TRUE(dateTimeFromText(up.Time).isValid()) << up.Time.toStdString();
    for (int row : {1, 2}) {
        EXPECT_EQ(rig.panel.rows.at(row).colour, RowColour::Red) << row;
        EXPECT_EQ(rig.panel.rows.at(row).icon, 1) << row;
        EXPECT_EQ(rig.panel.rows.at(row).Delay, QStringLiteral("> 2000")) << row;
    }

    // Newest first: every host logged, successes too.
    ASSERT_EQ(rig.log.size(), 3);
    EXPECT_EQ(rig.log.at(0).Status, QStringLiteral("X Request Timed Out...."));
    EXPECT_EQ(rig.log.at(0).Host, silent.address);
    EXPECT_EQ(rig.log.at(0).Delay, QStringLiteral("> 2000"));
    EXPECT_EQ(rig.log.at(1).Status, QStringLiteral("~ HostName unresolved.."));
    EXPECT_EQ(rig.log.at(1).Host, unresolvable);
    EXPECT_EQ(rig.log.at(1).Delay, QStringLiteral("> 2000"));
    EXPECT_EQ(rig.log.at(2).Status, QStringLiteral(". Successful     "));
    EXPECT_EQ(rig.log.at(2).Description, QStringLiteral("loopback"));

    EXPECT_EQ(rig.panel.statuses.filter(QStringLiteral("Now Testing Host #")),
              (QStringList{"Now Testing Host #1", "Now Testing Host #2", "Now Testing Host #3"}));
    EXPECT_EQ(rig.panel.status(), QStringLiteral("* Test Completed *"));
}

// The ICMP check over IPv6, from a namespace of the test's: the loopback, a
// literal peer and a name with only an IPv6 address (in the hosts file) answer;
// a silent IPv6 peer fails exactly as a silent IPv4 peer does.
TEST(ScanPass, IcmpCheckOverIPv6) {
    NetNs net;
    const QString origin = net.addNamespace();
    const auto peer = addIpv6Peer(net, origin);
    const auto silent6 = addIpv6Peer(net, origin);
    net.makeSilent(silent6.ns);
    const auto silent4 = net.addPeer(origin);
    net.makeSilent(silent4.ns);
    const QString name = QStringLiteral("v6only-%1.korvane.test").arg(QCoreApplication::applicationPid());

    SystemClock clock;
    EngineRig rig(clock);
    rig.settings.Ping = QStringLiteral("True");
    rig.settings.Log = QStringLiteral("True");
    rig.hosts({{"::1", QStringLiteral("loopback")},
               {peer.address6, QStringLiteral("peer")},
               {name, QStringLiteral("named")},
               {silent6.address6, QStringLiteral("silent6")},
               {silent4.address, QStringLiteral("silent4")}});
    withHostsFile(peer.address6 + " " + name + "\n", [&] { net.inNamespace(origin, [&] { runPass(rig); }); });
    ASSERT_EQ(rig.outcome, MonitorEngine::PassOutcome::Completed);

    for (int row : {0, 1, 2}) {
        const HostRow &up = rig.panel.rows.at(row);
        EXPECT_EQ(up.colour, RowColour::Green) << row;
        EXPECT_EQ(up.icon, 2) << row;
        EXPECT_TRUE(isWholeNumber(up.Delay)) << row << ": " << up.Delay.toStdString();
    }
    const HostRow &down6 = rig.panel.rows.at(3);
    const HostRow &down4 = rig.panel.rows.at(4);
    EXPECT_EQ(down4.colour, RowColour::Red);
    EXPECT_EQ(down4.Delay, QStringLiteral("> 2000"));
    EXPECT_EQ(down6.colour, down4.colour);
    EXPECT_EQ(down6.icon, down4.icon);
    EXPECT_EQ(down6.Delay, down4.Delay);

    // Newest first.
    ASSERT_EQ(rig.log.size(), 5);
    const QStringList hosts{silent4.address, silent6.address6, name, peer.address6, "::1"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rig.log.at(i).Host, hosts[i]) << i;
    }
    EXPECT_EQ(rig.log.at(0).Status, QStringLiteral("X Request Timed Out...."));
    EXPECT_EQ(rig.log.at(1).Status, rig.log.at(0).Status);
    EXPECT_EQ(rig.log.at(1).Delay, rig.log.at(0).Delay);
    for (int i : {2, 3, 4}) {
        EXPECT_EQ(rig.log.at(i).Status, QStringLiteral(". Successful     ")) << i;
    }
}

// A Reset while the echo waits on a silent host ends the pass at once, not when
// the echo's time limit runs out, and the pass touches nothing afterwards.
TEST(ScanPass, ResetEndsAnEchoWaitingOnASilentHostAtOnce) {
    NetNs net;
    const auto silent = net.addPeer();
    net.makeSilent(silent.ns);

    SystemClock clock;
    EngineRig rig(clock);
    rig.settings.Ping = QStringLiteral("True");
    rig.panel.waittime = QStringLiteral("5000");
    rig.hosts({{silent.address, QStringLiteral("silent")}, {kLoopback, QStringLiteral("loopback")}});
    rig.startPass();
    ASSERT_TRUE(spinUntil([&] { return rig.panel.status() == QStringLiteral("Now Testing Host #1"); }, 5s));
    spinUntil([] { return false; }, 100ms);

    QElapsedTimer sinceReset;
    sinceReset.start();
    rig.engine->stopPass();
    ASSERT_TRUE(spinUntil([&] { return rig.outcome.has_value(); }, 4s));
    EXPECT_LT(sinceReset.elapsed(), 1000);
    EXPECT_EQ(*rig.outcome, MonitorEngine::PassOutcome::Stopped);
    EXPECT_EQ(rig.log.size(), 0);
    EXPECT_EQ(rig.panel.rows.at(1).colour, RowColour::Default);
}

struct TcpCase {
    const char *name;
    bool aListens, bListens;
    RowColour colour;
    bool bContacted;
    friend void PrintTo(const TcpCase &c, std::ostream *os) { *os << c.name; }
};

class TcpCheck : public ::testing::TestWithParam<TcpCase> {};

// PortB is tried only after PortA failed; a refused PortA attempt still waits
// out the whole timeout, and the delay shown is that of the attempt that
// connected.
TEST_P(TcpCheck, TriesTheSecondPortOnlyAfterTheFirstFailed) {
    const TcpCase &c = GetParam();
    Listener a, b;
    SystemClock clock;
    EngineRig rig(clock);
    rig.settings.Ping = QStringLiteral("False");
    rig.settings.Log = QStringLiteral("True");
    rig.settings.PortA = c.aListens ? a.port() : closedPort();
    rig.settings.PortB = c.bListens ? b.port() : closedPort();
    rig.panel.waittime = QStringLiteral("300");
    rig.hosts({{kLoopback, QStringLiteral("box")}});

    QElapsedTimer took;
    took.start();
    runPass(rig);

    const HostRow &row = rig.panel.rows.at(0);
    EXPECT_EQ(row.colour, c.colour);
    EXPECT_EQ(row.icon, 0);  // only the ICMP check sets icons
    EXPECT_EQ(b.connections, c.bContacted ? 1 : 0);
    EXPECT_EQ(a.connections, c.aListens ? 1 : 0);
    ASSERT_EQ(rig.log.size(), 1);
    if (c.colour == RowColour::Green) {
        ASSERT_TRUE(isWholeNumber(row.Delay)) << row.Delay.toStdString();
        EXPECT_LT(row.Delay.toInt(), 300);
        EXPECT_EQ(row.Delay.toInt() % 10, 0);  // hundredths of a second
        EXPECT_EQ(rig.log.at(0).Status, QStringLiteral(". Successful     "));
    } else {
        EXPECT_EQ(row.Delay, QStringLiteral(">300"));
        EXPECT_EQ(rig.log.at(0).Status, QStringLiteral("X Unable to connect "));
        EXPECT_EQ(rig.log.at(0).Delay, QStringLiteral(">300"));
    }
    if (!c.aListens) {
        EXPECT_GE(took.elapsed(), 300);
    }
}

INSTANTIATE_TEST_SUITE_P(Ports, TcpCheck,
                         ::testing::Values(TcpCase{"FirstClosedSecondListening", false, true,
                                                   RowColour::Green, true},
                                           TcpCase{"FirstListening", true, true, RowColour::Green, false},
                                           TcpCase{"BothClosed", false, false, RowColour::Red, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ScanPass, UntickedAndEmptyHostsAreNotTestedAndExtraEntriesStillAre) {
    Listener a;
    SystemClock clock;
    EngineRig rig(clock);
    rig.settings.Ping = QStringLiteral("False");
    rig.settings.Log = QStringLiteral("True");
    rig.settings.PortA = a.port();
    rig.settings.PortB = closedPort();
    rig.panel.waittime = QStringLiteral("300");
    rig.hosts({{kLoopback, QStringLiteral("first")},
               {kLoopback, QStringLiteral("kept")},
               {QString(), QStringLiteral("blank")}});
    rig.panel.rows.setTicked(1, false);
    rig.panel.rows.setResult(1, QStringLiteral("55"), QStringLiteral("earlier"), RowColour::Red);
    // An entry added to the file after the list was loaded has no row.
    ASSERT_TRUE(AppendHostEntry(rig.settings.HostFile, {kLoopback, QStringLiteral("extra")}));

    runPass(rig);

    EXPECT_EQ(rig.panel.rows.at(0).colour, RowColour::Green);
    const HostRow &kept = rig.panel.rows.at(1);
    EXPECT_EQ(kept.Delay, QStringLiteral("55"));
    EXPECT_EQ(kept.Time, QStringLiteral("earlier"));
    EXPECT_EQ(kept.colour, RowColour::Red);
    EXPECT_EQ(rig.panel.rows.size(), 3);

    EXPECT_EQ(a.connections, 2);
    EXPECT_EQ(rig.panel.statuses.filter(QStringLiteral("Now Testing Host #")),
              (QStringList{"Now Testing Host #1", "Now Testing Host #4"}));
    ASSERT_EQ(rig.log.size(), 2);
    EXPECT_EQ(rig.log.at(0).Description, QStringLiteral("extra"));
    EXPECT_EQ(rig.log.at(1).Description, QStringLiteral("first"));
}

// Only the exact text "True" in the settings file selects the ICMP check and
// logs successes: any other spelling is the TCP check, and a success it gives
// stays out of the event log.
TEST(ScanPass, OnlyTheExactTextTrueSelectsTheEchoAndLogsSuccesses) {
    Listener listener;
    const struct {
        const char *ping, *log;
        bool echo, logged;
    } cases[] = {
        {"True", "True", true, true},  {"true", "TRUE", false, false}, {"TRUE", "true", false, false},
        {"tRUE", "True", false, true}, {"True", "False", true, false}, {"Yes", "-1", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.ping) + " / " + c.log);
        SystemClock clock;
        EngineRig rig(clock);
        QFile ini(rig.dir.filePath(QStringLiteral("Korvane.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Setup]\r\nPing=%1\r\nLog=%2\r\nPortA=%3\r\nPortB=%3\r\n")
                      .arg(QLatin1String(c.ping), QLatin1String(c.log))
                      .arg(listener.port())
                      .toLatin1());
        ini.close();
        LoadSettings(rig.settings, rig.dir.path());
        ASSERT_EQ(rig.settings.HostFile, rig.panel.hostFile);
        rig.panel.waittime = QStringLiteral("300");
        rig.hosts({{kLoopback, QStringLiteral("box")}});
        const int before = listener.connections;

        runPass(rig);

        EXPECT_EQ(rig.panel.rows.at(0).colour, RowColour::Green);
        EXPECT_EQ(rig.panel.rows.at(0).icon, c.echo ? 2 : 0);
        EXPECT_EQ(listener.connections - before, c.echo ? 0 : 1);
        EXPECT_EQ(rig.log.size(), c.logged ? 1 : 0);
    }
}

// A row unticked while its host is being checked is not written again, but the
// failure still reaches the event log under the host's name.
TEST(ScanPass, RowUntickedDuringItsCheckKeepsItsLookAndTheLogKeepsTheHost) {
    SimClock clock;
    EngineRig rig(clock);
    rig.settings.Ping = QStringLiteral("False");
    rig.settings.PortA = 0;  // refused at the call
    rig.settings.PortB = 0;
    rig.hosts({{kLoopback, QStringLiteral("box")}});
    rig.startPass();
    clock.advance(500ms);
    ASSERT_FALSE(rig.outcome.has_value());
    const HostRow before = rig.panel.rows.at(0);
    EXPECT_EQ(before.colour, RowColour::Amber);
    rig.panel.rows.setTicked(0, false);
    ASSERT_TRUE(fastForwardUntil(
        clock, [&] { return rig.outcome.has_value(); }, 10s));

    const HostRow &after = rig.panel.rows.at(0);
    EXPECT_EQ(after.colour, before.colour);
    EXPECT_EQ(after.Delay, before.Delay);
    EXPECT_EQ(after.Time, before.Time);
    ASSERT_EQ(rig.log.size(), 1);
    EXPECT_EQ(rig.log.at(0).Host, kLoopback);
    EXPECT_EQ(rig.log.at(0).Delay, QStringLiteral(">2000"));
}

// Without a host the pass ends at once; the run commands come back unless Run
// Monitor is on, the menu items stay for the command that started the pass.
TEST(ScanPass, EmptyHostFileEndsAtOnceAndRestoresTheCommands) {
    for (qint16 schedule : {1, 2}) {
        SimClock clock;
        EngineRig rig(clock);
        rig.settings.Schedule = schedule;
        rig.hosts({});
        rig.startPass();
        ASSERT_TRUE(rig.outcome.has_value());
        EXPECT_EQ(*rig.outcome, MonitorEngine::PassOutcome::Completed);
        EXPECT_EQ(rig.panel.statuses, QStringList{"* Test Completed *"});
        const auto on = [&](MonitorCommand c) { return rig.panel.enabled.value(c); };
        EXPECT_EQ(on(MonitorCommand::RunOnceButton), schedule != 2);
        EXPECT_EQ(on(MonitorCommand::RunMonitorButton), schedule != 2);
        for (auto c : {MonitorCommand::StopButton, MonitorCommand::ToolsButton, MonitorCommand::MenuMenu,
                       MonitorCommand::SetupItem}) {
            EXPECT_TRUE(on(c)) << int(c);
        }
        EXPECT_FALSE(on(MonitorCommand::RunOnceItem));
        EXPECT_FALSE(on(MonitorCommand::RunMonitorItem));
    }
}

TEST(ScanPass, MissingHostFileIsReportedAndResetsTheWindow) {
    SimClock clock;
    EngineRig rig(clock);
    rig.settings.HostFile = rig.dir.filePath(QStringLiteral("none/Host.dat"));
    rig.settings.Schedule = 2;
    rig.settings.RunInt = 5;
    rig.loop->setFailStreak(2);
    rig.loop->StartRunLoop();
    ASSERT_TRUE(fastForwardUntil(
        clock, [&] { return rig.panel.resets == 1; }, 1s));
    EXPECT_EQ(rig.dialogs.texts(),
              QStringList{"Error opening host files,  Please check that you have created one"});
    EXPECT_TRUE(rig.panel.enabled.value(MonitorCommand::MenuMenu));
    EXPECT_TRUE(rig.panel.enabled.value(MonitorCommand::SetupItem));
    EXPECT_FALSE(rig.engine->passRunning());
    // No alert evaluation (it would have cleared the streak) and no loop.
    EXPECT_EQ(rig.loop->FailStreak(), 2);
    EXPECT_FALSE(rig.loop->timerEnabled());
    EXPECT_EQ(rig.panel.status(), QStringLiteral("* Korvane-OX Waiting *"));
}

}  // namespace
}  // namespace kox::test
