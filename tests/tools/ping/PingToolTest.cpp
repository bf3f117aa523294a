#include "PingNet.h"
#include "common/SimClock.h"
#include "common/SystemClock.h"
#include "eventlog/SortSettings.h"
#include "store/MonitorSettings.h"
#include "support/EventLoop.h"
#include "support/HostsFile.h"
#include "support/Ipv6Net.h"
#include "support/ScriptedDialogs.h"
#include "tools/ToolsLog.h"
#include "tools/ping/PingPanel.h"
#include "tools/ping/PingTool.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

namespace kox {
namespace {

using namespace std::chrono_literals;

const QString kSuccess = QStringLiteral(". Successful     ");
const QString kTimedOut = QStringLiteral("X Request Timed Out....");
// Stands for any round-trip time in a case table.
const QString kRoundTrip = QStringLiteral("<n> ms");

struct FakePanel final : PingPanel {
    QString host;
    QString wait = QStringLiteral("500");
    bool busy = false;
    bool notice = false;
    int noticeShown = 0;
    int focused = 0;
    QList<PingRow> rows;  // top first

    QString hostText() const override { return host; }
    void setHostText(const QString &text) override { host = text; }
    void focusHost() override { ++focused; }
    QString waitText() const override { return wait; }
    void setWaitText(const QString &text) override { wait = text; }
    void setBusy(bool b) override { busy = b; }
    void setWaitNotice(bool shown) override {
        noticeShown += shown ? 1 : 0;
        notice = shown;
    }
    void clearList() override { rows.clear(); }
    void insertRow(const PingRow &row) override { rows.prepend(row); }
    QWidget *dialogParent() override { return nullptr; }
};

struct LogRow {
    QString code;
    ScanResult result;
};

template <typename ClockType>
struct Rig {
    ClockType clock;
    test::ScriptedDialogs dialogs;
    FakePanel panel;
    QList<LogRow> log;
    MonitorSettings settings;
    PingTool tool{panel, ToolContext{Services{clock, dialogs}, settings,
                                     [this](const QString &code, const ScanResult &r) {
                                         log.append({code, r});
                                     }}};

    QCoro::Task<> start(const QString &host, const QString &wait) {
        panel.host = host;
        panel.wait = wait;
        return tool.Ping();
    }
};

void expectDelay(const QString &delay, const QString &expected, const QString &host) {
    if (expected == kRoundTrip) {
        static const QRegularExpression roundTrip(QStringLiteral("^\\d+ ms$"));
        EXPECT_TRUE(roundTrip.match(delay).hasMatch()) << host.toStdString() << ": " << delay.toStdString();
    } else {
        EXPECT_EQ(delay, expected) << host.toStdString();
    }
}

TEST(PingTool, RealHostsEachAddTheirRowOnTopAndALogRow) {
    test::PingNet net;
    const auto answering = net.addPeer();
    const auto silent = net.addSilentPeer();
    const QString kNoMac = PingTool::kNoMac;
    const struct Case {
        QString host, status, resolved, mac, delay;
    } cases[] = {
        // A typed address shows its name, a name its address.
        {"127.0.0.1", kSuccess, "localhost", kNoMac, kRoundTrip},
        {"localhost", kSuccess, "127.0.0.1", kNoMac, kRoundTrip},
        // No echo goes out for a name that does not resolve.
        {"no-such-host.korvane.invalid", "Unresolved", "", kNoMac, "Timeout"},
        // The silent host still answers ARP; neither peer has a name.
        {silent.address, kTimedOut, "Unresolved", net.macOf(silent), "Timeout"},
        {answering.address, kSuccess, "Unresolved", net.macOf(answering), kRoundTrip},
    };
    Rig<SystemClock> rig;
    net.run([&] {
        for (const Case &c : cases) {
            const auto ping = rig.start(c.host, "300");
            ASSERT_TRUE(test::spinUntil([&] { return ping.isReady(); }, 10s)) << c.host.toStdString();
            ASSERT_FALSE(rig.panel.rows.isEmpty());
            const PingRow &row = rig.panel.rows.first();
            EXPECT_EQ(row.Host, c.host);
            EXPECT_EQ(row.Status, c.status) << c.host.toStdString();
            EXPECT_EQ(row.Resolved, c.resolved) << c.host.toStdString();
            EXPECT_EQ(row.MAC, c.mac) << c.host.toStdString();
            expectDelay(row.Delay, c.delay, c.host);

            ASSERT_FALSE(rig.log.isEmpty());
            const LogRow &logged = rig.log.last();
            EXPECT_EQ(logged.code, "PG");
            EXPECT_EQ(logged.result.Host, c.host);
            EXPECT_EQ(logged.result.Status, row.Status);
            EXPECT_EQ(logged.result.Description, row.Resolved + " / " + row.MAC);
            EXPECT_EQ(logged.result.Delay, row.Delay);
            EXPECT_FALSE(rig.panel.notice);
            EXPECT_FALSE(rig.panel.busy);
        }
    });
    // Newest on top: the rows in the reverse order of the pings.
    const auto count = static_cast<qsizetype>(std::size(cases));
    ASSERT_EQ(rig.panel.rows.size(), count);
    for (qsizetype i = 0; i < count; ++i) {
        EXPECT_EQ(rig.panel.rows[i].Host, cases[count - 1 - i].host);
    }
    EXPECT_EQ(rig.log.size(), count);
    EXPECT_TRUE(rig.dialogs.shown.isEmpty());
}

// The same over IPv6: the MAC comes from the IPv6 neighbour table. A peer that
// drops echoes still answers neighbour solicitations, as a silent IPv4 host
// answers ARP; an address of the link that nobody holds has no MAC.
TEST(PingTool, IPv6HostsEachAddTheirRow) {
    test::PingNet net;
    const auto answering = test::addIpv6Peer(net.net, net.origin);
    const auto silent = test::addIpv6Peer(net.net, net.origin);
    net.net.nftRule(silent.ns, "input", {"icmpv6", "type", "echo-request", "drop"});
    const QString nobody = silent.address6.chopped(1) + "7";
    const QString name = QStringLiteral("v6only.korvane.test");
    // The peer's link-local address, with the zone of the origin's side of the link.
    const QString linkLocal =
        test::linkLocalOf(net.net, answering.ns, answering.link.farIf) + "%" + answering.link.nearIf;
    const QString kNoMac = PingTool::kNoMac;
    const struct Case {
        QString host, status, resolved, mac, delay;
    } cases[] = {
        {"::1", kSuccess, "ip6-loopback", kNoMac, kRoundTrip},
        {name, kSuccess, answering.address6, net.macOf(answering), kRoundTrip},
        {answering.address6, kSuccess, name, net.macOf(answering), kRoundTrip},
        {linkLocal, kSuccess, "Unresolved", net.macOf(answering), kRoundTrip},
        {silent.address6, kTimedOut, "Unresolved", net.macOf(silent), "Timeout"},
        {nobody, kTimedOut, "Unresolved", kNoMac, "Timeout"},
    };
    Rig<SystemClock> rig;
    test::withHostsFile("::1 ip6-loopback\n" + answering.address6 + " " + name + "\n", [&] {
        net.run([&] {
            for (const Case &c : cases) {
                const auto ping = rig.start(c.host, "300");
                ASSERT_TRUE(test::spinUntil([&] { return ping.isReady(); }, 10s)) << c.host.toStdString();
                ASSERT_FALSE(rig.panel.rows.isEmpty());
                const PingRow &row = rig.panel.rows.first();
                EXPECT_EQ(row.Host, c.host);
                EXPECT_EQ(row.Status, c.status) << c.host.toStdString();
                EXPECT_EQ(row.Resolved, c.resolved) << c.host.toStdString();
                EXPECT_EQ(row.MAC, c.mac) << c.host.toStdString();
                expectDelay(row.Delay, c.delay, c.host);
                ASSERT_FALSE(rig.log.isEmpty());
                EXPECT_EQ(rig.log.last().result.Description, row.Resolved + " / " + row.MAC);
            }
        });
    });
    EXPECT_EQ(rig.log.size(), static_cast<qsizetype>(std::size(cases)));
}

// The timeout box bounds the echo: a silent host's row comes once that time
// has passed on the program's clock, and not before.
TEST(PingTool, TimeoutBoxBoundsTheEcho) {
    test::PingNet net;
    const auto silent = net.addSilentPeer();
    for (const int timeout : {10, 5000}) {
        Rig<SimClock> rig;
        net.run([&] {
            const Millis started = rig.clock.monotonic();
            const auto ping = rig.start(silent.address, QString::number(timeout));
            EXPECT_FALSE(test::runSimUntil(
                rig.clock, [&] { return !rig.panel.rows.isEmpty(); }, Millis{timeout - 1}, 1ms, 0ms));
            // Under way: the notice and the busy pointer show.
            EXPECT_TRUE(rig.panel.notice) << timeout;
            EXPECT_TRUE(rig.panel.busy) << timeout;
            // The MAC lookup after it polls the neighbour table on the clock
            // while the kernel's ARP exchange takes real time.
            EXPECT_TRUE(test::runSimUntil(
                rig.clock, [&] { return ping.isReady(); }, 100ms, 1ms, 1ms));
            EXPECT_GE(rig.clock.monotonic() - started, Millis{timeout});
            ASSERT_EQ(rig.panel.rows.size(), 1);
            EXPECT_EQ(rig.panel.rows.first().Status, kTimedOut);
            EXPECT_EQ(rig.panel.rows.first().Delay, "Timeout");
            EXPECT_FALSE(rig.panel.notice);
            EXPECT_EQ(rig.panel.wait, QString::number(timeout));
        });
        EXPECT_TRUE(rig.dialogs.shown.isEmpty()) << timeout;
    }
}

TEST(PingTool, RefusedFieldsShowTheirMessageAndPingNothing) {
    const QString kTimeoutMessage = PingTool::kTimeoutMessage;
    const struct Case {
        QString host, wait, message, waitAfter;
        int focused;
    } cases[] = {
        {"127.0.0.1", "9", kTimeoutMessage, "500", 0},
        {"127.0.0.1", "5001", kTimeoutMessage, "500", 0},
        {"127.0.0.1", "abc", kTimeoutMessage, "500", 0},
        {"127.0.0.1", "50x", kTimeoutMessage, "500", 0},
        {"127.0.0.1", "", kTimeoutMessage, "500", 0},
        // The host is checked first; the timeout box is left alone then.
        {"", "9", PingTool::kHostMessage, "9", 1},
    };
    for (const Case &c : cases) {
        Rig<SimClock> rig;
        const auto ping = rig.start(c.host, c.wait);
        ASSERT_TRUE(test::fastForwardUntil(
            rig.clock, [&] { return ping.isReady(); }, 10s));
        ASSERT_EQ(rig.dialogs.texts(), QStringList{c.message}) << c.wait.toStdString();
        EXPECT_EQ(rig.dialogs.shown.first().buttons, Dialogs::Buttons::Ok);
        EXPECT_EQ(rig.panel.wait, c.waitAfter) << c.wait.toStdString();
        EXPECT_EQ(rig.panel.focused, c.focused) << c.wait.toStdString();
        EXPECT_EQ(rig.panel.noticeShown, 0);
        EXPECT_TRUE(rig.panel.rows.isEmpty());
        EXPECT_TRUE(rig.log.isEmpty());
    }
}

TEST(PingTool, AcceptedTimeoutTexts) {
    const std::pair<QString, qint32> cases[] = {
        {"10", 10}, {"5000", 5000}, {" 500 ", 500}, {"9.6", 10}, {"5000.4", 5000}};
    for (const auto &[text, ms] : cases) {
        EXPECT_EQ(PingTool::echoTimeout(text), ms) << text.toStdString();
    }
}

// Reset while the echo is out: the tab is put back at once, and the echo
// finishes in its own time: its row lands in the emptied list and the tools
// log, with the host it was sent to; the pointer comes back with it.
TEST(PingTool, ResetLetsTheEchoUnderWayFinishAndLogItsRow) {
    test::PingNet net;
    const auto silent = net.addSilentPeer();
    Rig<SimClock> rig;
    rig.panel.rows.append(PingRow{"earlier", kSuccess, "", "", "1 ms"});
    net.run([&] {
        const Millis started = rig.clock.monotonic();
        const auto ping = rig.start(silent.address, "1000");
        EXPECT_FALSE(test::runSimUntil(
            rig.clock, [&] { return ping.isReady(); }, 100ms, 1ms, 0ms));
        ASSERT_TRUE(rig.tool.running());
        rig.tool.Reset();
        EXPECT_TRUE(rig.panel.rows.isEmpty());
        EXPECT_EQ(rig.panel.host, "");
        EXPECT_EQ(rig.panel.wait, "500");
        EXPECT_EQ(rig.panel.focused, 1);
        EXPECT_FALSE(rig.panel.notice);
        EXPECT_TRUE(rig.panel.busy);
        EXPECT_TRUE(rig.tool.running());

        // The echo keeps its own timeout, not the box's new 500.
        EXPECT_FALSE(test::runSimUntil(
            rig.clock, [&] { return !rig.panel.rows.isEmpty(); },
            1000ms - (rig.clock.monotonic() - started) - 1ms, 1ms, 0ms));
        EXPECT_TRUE(test::runSimUntil(
            rig.clock, [&] { return ping.isReady(); }, 200ms, 1ms, 1ms));
    });
    EXPECT_FALSE(rig.tool.running());
    ASSERT_EQ(rig.panel.rows.size(), 1);
    EXPECT_EQ(rig.panel.rows[0].Host, silent.address);
    EXPECT_EQ(rig.panel.rows[0].Status, kTimedOut);
    EXPECT_EQ(rig.panel.rows[0].Delay, "Timeout");
    ASSERT_EQ(rig.log.size(), 1);
    EXPECT_EQ(rig.log[0].code, "PG");
    EXPECT_EQ(rig.log[0].result.Host, silent.address);
    EXPECT_EQ(rig.log[0].result.Status, kTimedOut);
    EXPECT_EQ(rig.panel.host, "");
    EXPECT_EQ(rig.panel.wait, "500");
    EXPECT_FALSE(rig.panel.notice);
    EXPECT_FALSE(rig.panel.busy);
}

// "&Ping" stays usable during a ping: a second one runs beside the first and
// each adds its own row when it is done; the notice stays up until the last.
TEST(PingTool, TwoPingsUnderWayEachAddTheirOwnRow) {
    test::PingNet net;
    const auto silent = net.addSilentPeer();
    Rig<SystemClock> rig;
    net.run([&] {
        const auto slow = rig.start(silent.address, "500");
        const auto fast = rig.start("localhost", "500");
        ASSERT_TRUE(test::spinUntil([&] { return fast.isReady(); }, 5s));
        ASSERT_FALSE(slow.isReady());
        EXPECT_TRUE(rig.panel.notice);
        ASSERT_TRUE(test::spinUntil([&] { return slow.isReady(); }, 5s));
    });
    ASSERT_EQ(rig.panel.rows.size(), 2);
    EXPECT_EQ(rig.panel.rows[0].Host, silent.address);
    EXPECT_EQ(rig.panel.rows[0].Status, kTimedOut);
    EXPECT_EQ(rig.panel.rows[1].Host, "localhost");
    EXPECT_EQ(rig.panel.rows[1].Status, kSuccess);
    EXPECT_EQ(rig.panel.rows[1].Resolved, "127.0.0.1");
    EXPECT_FALSE(rig.panel.notice);
}

// A tool destroyed in the middle of a ping: the ping ends without touching it.
TEST(PingTool, DestroyedDuringAPing) {
    test::PingNet net;
    const auto silent = net.addSilentPeer();
    SimClock clock;
    test::ScriptedDialogs dialogs;
    FakePanel panel;
    int logged = 0;
    MonitorSettings settings;
    auto tool = std::make_unique<PingTool>(
        panel, ToolContext{Services{clock, dialogs}, settings,
                           [&](const QString &, const ScanResult &) { ++logged; }});
    panel.host = silent.address;
    net.run([&] {
        const auto ping = tool->Ping();
        EXPECT_FALSE(test::runSimUntil(
            clock, [&] { return ping.isReady(); }, 50ms, 1ms, 0ms));
        tool.reset();
        EXPECT_TRUE(test::spinUntil([&] { return ping.isReady(); }, 2s));
        clock.advance(10s);
    });
    EXPECT_EQ(logged, 0);
    EXPECT_TRUE(panel.rows.isEmpty());
}

// A reverse name is text from outside: one that carries a terminal's escape
// sequences reaches the list and the tools log as it came, but the saved log
// holds it in a visible form, so showing the file runs none of it.
TEST(PingTool, AReverseNameWithEscapeSequencesIsSavedWithoutThem) {
    const QByteArray evil = "\x1b]0;owned\x07\x1b[2Jevil.test";
    Rig<SystemClock> rig;
    SortSettings sort;
    ToolsLog tools(rig.clock, sort);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = dir.filePath(QStringLiteral("Korvane.log"));
    test::withHostsFile(QString::fromLatin1("127.0.0.9 " + evil + "\n"), [&] {
        const auto ping = rig.start(QStringLiteral("127.0.0.9"), QStringLiteral("300"));
        ASSERT_TRUE(test::spinUntil([&] { return ping.isReady(); }, 10s));
    });
    ASSERT_FALSE(rig.panel.rows.isEmpty());
    EXPECT_EQ(rig.panel.rows.first().Resolved, QString::fromLatin1(evil));
    ASSERT_EQ(rig.log.size(), 1);
    tools.WritelOg(rig.log[0].code, rig.log[0].result);
    ASSERT_TRUE(tools.saveToFile(saved));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains('\x1b'));
    EXPECT_FALSE(bytes.contains('\x07'));
    EXPECT_TRUE(bytes.contains("\\x1B]0;owned\\x07\\x1B[2Jevil.test")) << bytes.toStdString();
}

}  // namespace
}  // namespace kox
