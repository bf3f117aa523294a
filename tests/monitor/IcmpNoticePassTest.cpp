#include "EngineFixture.h"

#include "common/SystemClock.h"
#include "probes/IcmpNotice.h"
#include "support/EventLoop.h"
#include "support/NetNs.h"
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
