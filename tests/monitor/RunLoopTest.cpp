#include "EngineFixture.h"

#include "common/SimClock.h"
#include "support/EventLoop.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace kox::test {
namespace {

constexpr auto kSending = "* Sending Error Notification *";

TEST(MinuteBoundaries, CountsMinutesAfterDroppingTheSeconds) {
    const QDate d(2026, 3, 14);
    struct Case {
        QDateTime from, to;
        qint64 minutes;
    } cases[] = {
        {QDateTime(d, QTime(9, 30, 59)), QDateTime(d, QTime(9, 31, 0)), 1},
        {QDateTime(d, QTime(9, 30, 0)), QDateTime(d, QTime(9, 30, 59)), 0},
        {QDateTime(d, QTime(9, 30, 10)), QDateTime(d, QTime(9, 35, 10)), 5},
        {QDateTime(d, QTime(9, 33, 59)), QDateTime(d, QTime(9, 35, 4)), 2},
        {QDateTime(d, QTime(23, 59, 30)), QDateTime(d.addDays(1), QTime(0, 0, 10)), 1},
        // Across the spring change in Berlin: 01:58 CET to 03:03 CEST is five
        // minutes, not sixty-five.
        {QDateTime(QDate(2026, 3, 29), QTime(1, 58, 0), QTimeZone("Europe/Berlin")),
         QDateTime(QDate(2026, 3, 29), QTime(3, 3, 0), QTimeZone("Europe/Berlin")), 5},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(minuteBoundaries(c.from, c.to), c.minutes)
            << c.from.toString().toStdString() << " to " << c.to.toString().toStdString();
    }
}

// One host that fails at once (its ports are refused at the call) unless the
// pass's letter in `sequence` is 'C', which unticks it for a clean pass.
class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.settings.Ping = QStringLiteral("False");
        rig.settings.Log = QStringLiteral("False");
        rig.settings.PortA = 0;
        rig.settings.PortB = 0;
        rig.settings.RunInt = 1;
        rig.settings.Email = 1;
        rig.settings.Page = 1;
        rig.panel.waittime = QStringLiteral("100");
        rig.hosts({{QStringLiteral("127.0.0.1"), QStringLiteral("down")}});
        rig.panel.onPassStart = [this](int n) {
            const bool fails = n > sequence.size() || sequence.at(n - 1) != QLatin1Char('C');
            rig.panel.rows.setTicked(0, fails);
            starts << clock.monotonic();
        };
        rig.panel.onStatus = [this](const QString &text) {
            if (text == QLatin1String(kSending)) {
                sending << rig.panel.passesStarted;
            } else if (text == QLatin1String("* Test Completed *")) {
                ends << clock.monotonic();
            }
        };
    }

    void runMonitor() {
        rig.settings.Schedule = 2;
        rig.loop->clearForRunMonitor();
        rig.loop->StartRunLoop();
    }
    bool untilCompleted(int passes) {
        return fastForwardUntil(
            clock, [&] { return ends.size() >= passes; }, passes * 10min);
    }
    bool until(Millis t) {
        return fastForwardUntil(
            clock, [&] { return clock.monotonic() >= t; }, 1h);
    }

    SimClock clock;
    EngineRig rig{clock};
    QString sequence;
    QList<int> sending;
    QList<Millis> starts, ends;
};

TEST_F(RunLoopTest, IntervalRunsFromPassEndToTheFirstTickPastIt) {
    rig.settings.RunInt = 5;
    runMonitor();
    ASSERT_TRUE(untilCompleted(1));
    const Millis end1 = ends.at(0);
    EXPECT_EQ(rig.panel.status(), QStringLiteral("Scans Completed: 1"));
    EXPECT_EQ(rig.panel.nextScan, QStringLiteral(" Next Scan in < 5 Minutes"));
    EXPECT_TRUE(rig.panel.nextScanVisible);
    EXPECT_TRUE(rig.loop->timerEnabled());
    EXPECT_FALSE(rig.panel.enabled.value(MonitorCommand::RunOnceButton));
    EXPECT_FALSE(rig.panel.enabled.value(MonitorCommand::RunMonitorButton));
    EXPECT_TRUE(rig.panel.enabled.value(MonitorCommand::StopButton));

    // The pass ended a few seconds after a whole minute: 65 s before the next
    // pass two minute boundaries lie ahead, 5 s before it one, and never fewer.
    struct Probe {
        Millis at;
        const char *label;
    } probes[] = {{60s, " Next Scan in < 4 Minutes"},
                  {235s, " Next Scan in < 2 Minutes"},
                  {295s, " Next Scan in < 1 Minutes"}};
    for (const Probe &p : probes) {
        ASSERT_TRUE(until(end1 + p.at));
        EXPECT_EQ(rig.panel.nextScan, QString::fromLatin1(p.label)) << p.at.count();
        EXPECT_EQ(rig.panel.passesStarted, 1);
    }

    ASSERT_TRUE(untilCompleted(2));
    // The tick at exactly five minutes is not past the interval; the next one is.
    EXPECT_EQ(starts.at(1) - end1, 305s);
    EXPECT_EQ(rig.loop->TimerPasses(), 1);
    EXPECT_EQ(rig.panel.status(), QStringLiteral("Scans Completed: 2"));
    EXPECT_EQ(rig.panel.nextScan, QStringLiteral(" Next Scan in < 5 Minutes"));
    EXPECT_FALSE(rig.panel.statuses.filter(QStringLiteral("Now Testing Host #1")).isEmpty());
}

TEST_F(RunLoopTest, ZeroIntervalIsASinglePass) {
    rig.settings.RunInt = 0;
    runMonitor();
    ASSERT_TRUE(untilCompleted(1));
    EXPECT_EQ(rig.panel.status(), QStringLiteral("Scans Completed: 1"));
    EXPECT_FALSE(rig.loop->timerEnabled());
    EXPECT_FALSE(rig.panel.nextScanVisible);
    until(clock.monotonic() + 1h);
    EXPECT_EQ(rig.panel.passesStarted, 1);
    EXPECT_FALSE(rig.panel.enabled.value(MonitorCommand::RunOnceButton));
}

// The time of the simulated clock at its start, given as seconds from a UTC
// instant, shown in a zone.
QDateTime zoned(const char *zone, const QDateTime &utc, qint64 seconds) {
    return utc.addSecs(seconds).toTimeZone(QTimeZone(zone));
}

struct LabelCase {
    const char *name;
    QDateTime start;
    QList<std::pair<Millis, const char *>> labels;  // after the end of the first pass
    friend void PrintTo(const LabelCase &c, std::ostream *os) { *os << c.name; }
};

class NextScanLabel : public ::testing::TestWithParam<LabelCase> {
protected:
    SimClock clock{GetParam().start};
    EngineRig rig{clock};
};

// The label counts minute boundaries up to the next pass on UTC, so a change
// of the local offset in between does not show, and reads at least 1.
TEST_P(NextScanLabel, CountsMinuteBoundariesInUtcAndNeverFewerThanOne) {
    rig.settings.Ping = QStringLiteral("False");
    rig.settings.Log = QStringLiteral("False");
    rig.settings.PortA = 0;
    rig.settings.PortB = 0;
    rig.settings.RunInt = 5;
    rig.panel.waittime = QStringLiteral("100");
    rig.hosts({{QStringLiteral("127.0.0.1"), QStringLiteral("down")}});
    rig.settings.Schedule = 2;
    rig.loop->clearForRunMonitor();
    rig.loop->StartRunLoop();
    ASSERT_TRUE(fastForwardUntil(
        clock, [&] { return rig.loop->timerEnabled(); }, 1min));
    const Millis end = clock.monotonic();
    for (const auto &[at, label] : GetParam().labels) {
        ASSERT_TRUE(fastForwardUntil(
            clock, [&] { return clock.monotonic() >= end + at; }, 10min));
        EXPECT_EQ(rig.panel.nextScan, QString::fromLatin1(label))
            << at.count() << " ms at " << clock.now().toString(Qt::ISODateWithMs).toStdString();
    }
    EXPECT_EQ(rig.panel.passesStarted, 1);
}

const QDateTime kSpringChange(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC);
const QDateTime kAutumnChange(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC);

INSTANTIATE_TEST_SUITE_P(
    RunMonitor, NextScanLabel,
    ::testing::Values(
        // The pass ends at 09:30:20: five seconds before the next one both
        // times lie in the same minute.
        LabelCase{"FloorOfOneMinute",
                  QDateTime(QDate(2026, 3, 14), QTime(9, 30, 20)),
                  {{0s, " Next Scan in < 5 Minutes"}, {295s, " Next Scan in < 1 Minutes"}}},
        // 01:56:30 CET, the next pass at 03:01:30 CEST.
        LabelCase{"SpringChangeInBerlin",
                  zoned("Europe/Berlin", kSpringChange, -210),
                  {{0s, " Next Scan in < 5 Minutes"},
                   {150s, " Next Scan in < 2 Minutes"},
                   {295s, " Next Scan in < 1 Minutes"}}},
        // 02:56:30 CEST, the next pass at 02:01:30 CET.
        LabelCase{"AutumnChangeInBerlin",
                  zoned("Europe/Berlin", kAutumnChange, -210),
                  {{0s, " Next Scan in < 5 Minutes"}, {150s, " Next Scan in < 2 Minutes"}}}),
    [](const auto &info) { return std::string(info.param.name); });

struct AlertCase {
    const char *name;
    qint16 ntfy, oneMail, email, page;
    bool pagerResets;  // the pager call fails and resets the alert count
    const char *sequence;
    QList<int> sending, mails, calls;
    friend void PrintTo(const AlertCase &c, std::ostream *os) { *os << c.name; }
};

class AlertTrigger : public RunLoopTest, public ::testing::WithParamInterface<AlertCase> {};

TEST_P(AlertTrigger, AlertsAfterPersistentFailures) {
    const AlertCase &c = GetParam();
    rig.settings.NTFY = c.ntfy;
    rig.settings.oneMail = c.oneMail;
    rig.settings.Email = c.email;
    rig.settings.Page = c.page;
    if (c.pagerResets) {
        rig.alerts.onCalling = [this] { rig.loop->ResetAlertsInStreak(); };
    }
    sequence = QString::fromLatin1(c.sequence);
    runMonitor();
    ASSERT_TRUE(untilCompleted(int(sequence.size())));
    EXPECT_EQ(sending, c.sending);
    EXPECT_EQ(rig.alerts.mails, c.mails);
    EXPECT_EQ(rig.alerts.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    RunMonitor, AlertTrigger,
    ::testing::Values(
        AlertCase{"EveryThirdFailingPass", 3, 0, 1, 1, false, "FFFFFFFFF", {3, 6, 9}, {3, 6, 9}, {3, 6, 9}},
        AlertCase{"OnlyFirstUntilACleanPass", 3, 1, 1, 0, false, "FFFFFFFFFCFFF", {3, 13}, {3, 13}, {}},
        AlertCase{"CleanPassRestartsTheCount", 2, 0, 1, 0, false, "FCFFF", {4}, {4}, {}},
        AlertCase{"EveryFailingPass", 1, 0, 0, 1, false, "FFCF", {1, 2, 4}, {}, {1, 2, 4}},
        AlertCase{"Never", 0, 0, 1, 1, false, "FFFF", {}, {}, {}},
        AlertCase{"NothingEnabledStillShowsTheStatus", 3, 0, 0, 0, false, "FFF", {3}, {}, {}},
        AlertCase{
            "FailedPagerCallLetsTheNextOccasionSend", 1, 1, 0, 1, true, "FFF", {1, 2, 3}, {}, {1, 2, 3}}),
    [](const auto &info) { return std::string(info.param.name); });

// The alerts learn the hosts of the occasion's own pass, and a pass starts its
// list afresh: a loop that ran for a day must not hand over every failure since
// it began.
TEST_F(RunLoopTest, FailingHostsAreThoseOfTheLastPassOnly) {
    rig.settings.NTFY = 1;
    rig.settings.Page = 0;
    sequence = QStringLiteral("FFFC");
    runMonitor();
    ASSERT_TRUE(untilCompleted(3));
    EXPECT_EQ(rig.alerts.mails, (QList<int>{1, 2, 3}));
    EXPECT_EQ(rig.alerts.failingHosts(), QStringList{QStringLiteral("127.0.0.1")});
    EXPECT_EQ(rig.engine->passFailingHosts(), QStringList{QStringLiteral("127.0.0.1")});
    ASSERT_TRUE(untilCompleted(4));
    EXPECT_TRUE(rig.engine->passFailingHosts().isEmpty());
}

// Stop resets the count of alert occasions: under "Only send first alert" a
// loop started again after a Stop alerts at its first occasion.
TEST_F(RunLoopTest, StopThenRunMonitorAlertsAgainUnderOnlyFirstAlert) {
    rig.settings.NTFY = 1;
    rig.settings.oneMail = 1;
    rig.settings.Page = 0;
    runMonitor();
    ASSERT_TRUE(untilCompleted(2));
    EXPECT_EQ(rig.alerts.mails, (QList<int>{1}));
    rig.panel.Reset();
    runMonitor();
    ASSERT_TRUE(untilCompleted(4));
    EXPECT_EQ(rig.alerts.mails, (QList<int>{1, 3}));
    EXPECT_EQ(sending, (QList<int>{1, 3}));
}

TEST_F(RunLoopTest, RunOnceNeverAlertsAndClearsTheCounters) {
    rig.settings.NTFY = 3;
    rig.loop->setFailStreak(2);
    rig.settings.Schedule = 1;
    sequence = QStringLiteral("F");
    rig.startPass();
    ASSERT_TRUE(untilCompleted(1));
    EXPECT_TRUE(sending.isEmpty());
    EXPECT_EQ(rig.loop->FailStreak(), 0);
    EXPECT_EQ(rig.loop->AlertsInStreak(), 0);
    EXPECT_TRUE(rig.panel.enabled.value(MonitorCommand::RunOnceButton));

    // Run Monitor with every host answering: the failing single pass left
    // nothing behind that could raise an alert.
    rig.settings.NTFY = 1;
    sequence = QStringLiteral("FCCC");
    runMonitor();
    ASSERT_TRUE(untilCompleted(4));
    EXPECT_TRUE(sending.isEmpty());
    EXPECT_TRUE(rig.alerts.mails.isEmpty());
}

TEST_F(RunLoopTest, FailStreakSaturatesWithoutAlert) {
    rig.settings.NTFY = 0;
    rig.loop->setFailStreak(32766);
    sequence = QStringLiteral("FFC");
    rig.settings.Schedule = 2;
    rig.loop->StartRunLoop();
    ASSERT_TRUE(untilCompleted(1));
    EXPECT_EQ(rig.loop->FailStreak(), 32767);
    ASSERT_TRUE(untilCompleted(2));
    EXPECT_EQ(rig.loop->FailStreak(), 32767);
    EXPECT_TRUE(sending.isEmpty());
    ASSERT_TRUE(untilCompleted(3));
    EXPECT_EQ(rig.loop->FailStreak(), 0);
}

TEST_F(RunLoopTest, ResetStopsTheLoopAndAPassUnderWay) {
    rig.settings.RunInt = 5;
    rig.hosts({{QStringLiteral("127.0.0.1"), QStringLiteral("a")},
               {QStringLiteral("127.0.0.1"), QStringLiteral("b")},
               {QStringLiteral("127.0.0.1"), QStringLiteral("c")}});
    rig.panel.waittime = QStringLiteral("2000");
    runMonitor();
    // In the middle of host 1's first attempt.
    clock.advance(500ms);
    ASSERT_TRUE(rig.engine->passRunning());
    rig.panel.Reset();
    const Millis resetAt = clock.monotonic();
    ASSERT_TRUE(fastForwardUntil(
        clock, [&] { return !rig.engine->passRunning(); }, 10s));
    // Ended by the stop, not by the attempt's timeout.
    EXPECT_LT(clock.monotonic(), resetAt + 100ms);

    EXPECT_EQ(rig.panel.status(), QStringLiteral("* Korvane-OX Waiting *"));
    EXPECT_TRUE(rig.panel.statuses.filter(QStringLiteral("Now Testing Host #2")).isEmpty());
    EXPECT_TRUE(rig.panel.statuses.filter(QStringLiteral("* Test Completed *")).isEmpty());
    for (int row = 0; row < rig.panel.rows.size(); ++row) {
        EXPECT_EQ(rig.panel.rows.at(row).colour, RowColour::Default) << row;
    }
    EXPECT_EQ(rig.log.size(), 0);
    EXPECT_FALSE(rig.engine->PassFailed());
    EXPECT_TRUE(rig.panel.enabled.value(MonitorCommand::MenuMenu));
    EXPECT_TRUE(rig.panel.enabled.value(MonitorCommand::SetupItem));
    EXPECT_TRUE(rig.panel.enabled.value(MonitorCommand::RunOnceButton));

    // The loop does not come back after the stopped pass.
    until(clock.monotonic() + 20min);
    EXPECT_EQ(rig.panel.passesStarted, 1);
    EXPECT_FALSE(rig.loop->timerEnabled());
    EXPECT_FALSE(rig.panel.nextScanVisible);
}

// Closing the window in the middle of a pass destroys the run loop and the
// engine while the pass waits; the pass must end quietly when it wakes.
TEST_F(RunLoopTest, PassOutlivedByItsEngineEndsQuietly) {
    rig.settings.RunInt = 5;
    rig.settings.NTFY = 1;
    rig.hosts({{QStringLiteral("127.0.0.1"), QStringLiteral("a")},
               {QStringLiteral("127.0.0.1"), QStringLiteral("b")}});
    runMonitor();
    clock.advance(50ms);
    ASSERT_TRUE(rig.engine->passRunning());
    rig.panel.loop = nullptr;
    rig.panel.engine = nullptr;
    rig.loop.reset();
    rig.engine.reset();
    const QStringList before = rig.panel.statuses;
    until(clock.monotonic() + 1h);
    EXPECT_EQ(rig.panel.statuses, before);
    EXPECT_EQ(rig.log.size(), 0);
    EXPECT_TRUE(rig.alerts.mails.isEmpty());
}

}  // namespace
}  // namespace kox::test
