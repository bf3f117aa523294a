#include "EngineFixture.h"

#include "common/SimClock.h"
#include "common/SystemClock.h"
#include "probes/IcmpNotice.h"
#include "support/EventLoop.h"
#include "support/NetNs.h"
#include "support/QtPrinters.h"
#include "support/WithoutRawCapability.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace kox::test {
namespace {

// Run as a normal user would be where neither datagram ICMP sockets nor the
// raw capability is allowed: every ICMP host still fails with its own text,
// and the first pass says once, in the status line and at the top of the
// event log, what is missing.
TEST(IcmpNoticePass, NoIcmpAccessIsExplainedOncePerRun) {
    NetNs net;
    const QString closed = net.addNamespace();
    SystemClock clock;
    EngineRig rig(clock);
    rig.settings.Ping = QStringLiteral("True");
    rig.hosts({{QStringLiteral("127.0.0.1"), QStringLiteral("loopback")},
               {QStringLiteral("127.0.0.2"), QStringLiteral("also loopback")}});
    const QString notice = IcmpNotice::text(QCoreApplication::applicationFilePath());

    net.inNamespace(closed, [&] {
        withoutRawCapability([&] {
            for (int pass = 1; pass <= 2; ++pass) {
                rig.startPass();
                ASSERT_TRUE(spinUntil([&] { return rig.outcome.has_value(); }, 10s)) << pass;
                EXPECT_EQ(*rig.outcome, MonitorEngine::PassOutcome::Completed) << pass;
            }
        });
    });

    // Pass 1: two host rows, then the notice on top; pass 2: two more rows.
    ASSERT_EQ(rig.log.size(), 5);
    for (int row : {0, 1, 3, 4}) {
        EXPECT_EQ(rig.log.at(row).Status, QStringLiteral("X Unknown Response.....")) << row;
        EXPECT_FALSE(rig.log.at(row).Host.isEmpty()) << row;
    }
    EXPECT_EQ(rig.log.at(2).Status, notice);
    EXPECT_EQ(rig.log.at(2).Host, QString());
    EXPECT_EQ(rig.panel.statuses.count(notice), 1);
    EXPECT_EQ(rig.panel.rows.at(0).colour, RowColour::Red);
}

// Under Run Monitor the loop's count follows the pass at once and at every
// tick: while the pass's notice has been said, the count carries it, through
// an alert too, until the next pass begins; that pass says nothing more. With
// ICMP allowed the loop's texts are its own.
TEST(IcmpNoticePass, RunMonitorKeepsTheNoticeInTheStatusLine) {
    NetNs net;
    const QString closed = net.addNamespace();
    const QString notice = IcmpNotice::text(QCoreApplication::applicationFilePath());
    for (const bool denied : {true, false}) {
        SimClock clock;
        EngineRig rig(clock);
        rig.settings.Ping = QStringLiteral("True");
        rig.settings.RunInt = 1;
        rig.settings.NTFY = 1;
        rig.panel.waittime = QStringLiteral("50");
        rig.hosts({{QStringLiteral("127.0.0.1"), QStringLiteral("loopback")}});
        QStringList shown;  // the status line 30 s after each pass
        const auto runMonitor = [&] {
            rig.settings.Schedule = 2;
            rig.loop->clearForRunMonitor();
            rig.loop->StartRunLoop();
            for (int pass = 1; pass <= 2; ++pass) {
                ASSERT_TRUE(fastForwardUntil(
                    clock, [&] { return rig.panel.passesStarted == pass && !rig.engine->passRunning(); },
                    10min))
                    << pass;
                const Millis later = clock.monotonic() + 30s;
                ASSERT_TRUE(fastForwardUntil(
                    clock, [&] { return clock.monotonic() >= later; }, 1h));
                shown << rig.panel.status();
            }
        };
        if (denied) {
            net.inNamespace(closed, [&] { withoutRawCapability(runMonitor); });
        } else {
            net.inNamespace(closed, runMonitor);  // as root: raw sockets
        }
        rig.loop->Reset();
        const QStringList expected =
            denied ? QStringList{QStringLiteral("Scans Completed: 1 - ") + notice,
                                 QStringLiteral("Scans Completed: 2")}
                   : QStringList{QStringLiteral("Scans Completed: 1"), QStringLiteral("Scans Completed: 2")};
        EXPECT_EQ(shown, expected) << denied;
        EXPECT_EQ(rig.panel.statuses.count(notice), denied ? 1 : 0) << denied;
        if (denied) {
            EXPECT_TRUE(rig.panel.statuses.contains(QStringLiteral("* Sending Error Notification *")));
        }
    }
}

// With ICMP allowed, or with TCP checks, nothing extra is said.
TEST(IcmpNoticePass, NothingIsSaidWhenIcmpWorksOrIsNotUsed) {
    NetNs net;
    const QString closed = net.addNamespace();
    for (const bool icmp : {true, false}) {
        SystemClock clock;
        EngineRig rig(clock);
        rig.settings.Ping = icmp ? QStringLiteral("True") : QStringLiteral("False");
        rig.settings.PortA = 9;
        rig.settings.PortB = 9;
        rig.panel.waittime = QStringLiteral("50");
        rig.hosts({{QStringLiteral("127.0.0.1"), QStringLiteral("loopback")}});
        const auto pass = [&] {
            rig.startPass();
            ASSERT_TRUE(spinUntil([&] { return rig.outcome.has_value(); }, 10s));
        };
        if (icmp) {
            pass();  // as root: raw sockets
        } else {
            net.inNamespace(closed, [&] { withoutRawCapability(pass); });
        }
        for (int row = 0; row < rig.log.size(); ++row) {
            EXPECT_FALSE(rig.log.at(row).Status.startsWith(QLatin1String("X ICMP"))) << icmp;
        }
        EXPECT_EQ(rig.panel.status(), QStringLiteral("* Test Completed *")) << icmp;
    }
}

}  // namespace
}  // namespace kox::test
