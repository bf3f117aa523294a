#include "FakeModem.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include "alerts/PagerCall.h"
#include "common/SimClock.h"
#include "common/SystemClock.h"
#include "eventlog/EventLog.h"
#include "store/MonitorSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace std::chrono_literals;

namespace kox {
namespace {

using Reply = test::FakeModem::Reply;

struct CallFixture {
    explicit CallFixture(Clock &clock) : clock(clock), log(clock), modem(clock) {
        settings.Dial = QStringLiteral("5551234");
        settings.ComP = 3;
        settings.ComDevice = modem.slavePath();
    }

    // Places the call and drives the clock until it has ended.
    template <typename Run>
    std::optional<int> call(Run &&runUntil) {
        PagerCall pager(clock, settings, log, [this] { ++resets; });
        std::optional<int> code;
        auto body = [&]() -> QCoro::Task<> { code = co_await pager.Calling(); };
        auto task = body();
        if (!runUntil(pager, [&] { return code.has_value(); })) {
            pager.Cancel();
            test::spinUntil([&] { return code.has_value(); }, 2s);
            return std::nullopt;
        }
        return code;
    }

    std::optional<int> callInSimTime(Millis limit = 5min) {
        auto &sim = static_cast<SimClock &>(clock);
        return call([&](PagerCall &, auto done) { return test::pacedSimUntil(sim, done, limit, 100ms); });
    }

    Clock &clock;
    MonitorSettings settings;
    EventLog log;
    test::FakeModem modem;
    int resets = 0;
};

const QByteArray Ok = "OK\r\n";

TEST(PagerCall, DialOutcomes) {
    const struct {
        const char *name;
        std::vector<Reply> dialReplies;
        int code;
        const char *status;
        const char *description;
        Millis endsAfter;  // simulated time from the dial to the row, at least
    } cases[] = {
        {"busy", {{0ms, "BUSY\r\n"}}, 2, "XP Page Error", "Line Busy", 0ms},
        {"echo, then no carrier",
         {{0ms, "ATDT5551234\r\n"}, {20s, "NO CARRIER\r\n"}},
         3,
         "P Page Alert",
         "Call Completed",
         20s},
        {"result arriving in pieces",
         {{0ms, "NO CAR"}, {200ms, "RIER\r\n"}},
         3,
         "P Page Alert",
         "Call Completed",
         200ms},
        {"silence", {}, 4, "P Page Alert", "Call Sent", 60s},
        {"late other answer",
         {{0ms, "ATDT5551234\r\n"}, {30s, "CONNECT 9600\r\n"}},
         4,
         "P Page Alert",
         "Call Sent",
         30s},
        {"early other answer, then silence", {{5s, "RING\r\n"}}, 4, "P Page Alert", "Call Sent", 65s},
    };
    for (const auto &c : cases) {
        SimClock clock;
        CallFixture f(clock);
        ASSERT_TRUE(f.modem.isOpen());
        f.modem.initReplies = {{0ms, Ok}};
        f.modem.dialReplies = c.dialReplies;
        const auto code = f.callInSimTime();
        ASSERT_TRUE(code.has_value()) << c.name;
        EXPECT_EQ(*code, c.code) << c.name;
        EXPECT_EQ(f.modem.commands, (QList<QByteArray>{"ATV1Q0", "ATDT5551234"})) << c.name;
        ASSERT_EQ(f.log.size(), 1) << c.name;
        const EventRow &row = f.log.at(0);
        EXPECT_EQ(row.Status, QString::fromLatin1(c.status)) << c.name;
        EXPECT_EQ(row.Host, QStringLiteral("5551234")) << c.name;
        EXPECT_EQ(row.Description, QString::fromLatin1(c.description)) << c.name;
        EXPECT_EQ(row.Delay, QStringLiteral("Com 3")) << c.name;
        EXPECT_EQ(f.resets, c.code < 3 ? 1 : 0) << c.name;
        EXPECT_GE(clock.monotonic(), c.endsAfter) << c.name;
        EXPECT_LT(clock.monotonic(), c.endsAfter + 2s) << c.name;
    }
}

TEST(PagerCall, InitialisationFailuresArePortErrors) {
    const struct {
        const char *name;
        std::vector<Reply> initReplies;
        bool missingDevice;
        Millis endsAfter;
    } cases[] = {
        {"no answer", {}, false, 5s},
        {"lower-case ok", {{0ms, "ok\r\n"}}, false, 5s},
        {"OK without its line end", {{0ms, "OK"}}, false, 5s},
        {"no such device", {}, true, 0ms},
    };
    for (const auto &c : cases) {
        SimClock clock;
        CallFixture f(clock);
        f.modem.initReplies = c.initReplies;
        if (c.missingDevice) {
            f.settings.ComDevice = QStringLiteral("/dev/kox-no-such-modem");
        }
        const auto code = f.callInSimTime();
        ASSERT_TRUE(code.has_value()) << c.name;
        EXPECT_EQ(*code, PagerCall::PortError) << c.name;
        ASSERT_EQ(f.log.size(), 1) << c.name;
        EXPECT_EQ(f.log.at(0).Status, QStringLiteral("XP Page Error")) << c.name;
        EXPECT_EQ(f.log.at(0).Description, QStringLiteral("Port Error")) << c.name;
        EXPECT_EQ(f.resets, 1) << c.name;
        EXPECT_GE(clock.monotonic(), c.endsAfter) << c.name;
        EXPECT_LT(clock.monotonic(), c.endsAfter + 1s) << c.name;
        // The dial command never goes out.
        EXPECT_FALSE(f.modem.commands.contains("ATDT5551234")) << c.name;
    }
}

// A modem that talks without pause, with line ends or without, has no more of
// its output held than a few reports' worth, and the call still ends at its
// time limit.
TEST(PagerCall, TalkingModemIsReadWithinBounds) {
    using Flood = test::FakeModem::Flood;
    const PagerCall::Timeouts limits;
    const struct {
        const char *name;
        Flood when;
        QByteArray pattern;
        int code;
        Millis endsAfter;  // simulated time from the start of the call
    } cases[] = {
        {"no line end after the dial", Flood::AfterDial, "x", PagerCall::CallSent, limits.overall},
        {"other answers after the dial", Flood::AfterDial, "RING\r\n", PagerCall::CallSent, limits.overall},
        {"no line end instead of the OK", Flood::AfterInit, "x", PagerCall::PortError, limits.ok},
    };
    for (const auto &c : cases) {
        SimClock clock;
        CallFixture f(clock);
        if (c.when == Flood::AfterDial) {
            f.modem.initReplies = {{0ms, Ok}};
        }
        f.modem.flood(c.when, c.pattern);
        qsizetype mostHeld = 0;
        qsizetype longestDisplay = 0;
        const auto code = f.call([&](PagerCall &pager, auto done) {
            return test::pacedSimUntil(
                clock,
                [&] {
                    mostHeld = std::max(mostHeld, pager.heldInput());
                    longestDisplay = std::max(longestDisplay, pager.displayText().size());
                    return done();
                },
                5min, 100ms);
        });
        ASSERT_TRUE(code.has_value()) << c.name;
        EXPECT_EQ(*code, c.code) << c.name;
        EXPECT_GE(clock.monotonic(), c.endsAfter) << c.name;
        EXPECT_LT(clock.monotonic(), c.endsAfter + 1s) << c.name;
        ASSERT_EQ(f.log.size(), 1) << c.name;
        // The modem did flood: far more than the call ever held.
        EXPECT_GT(f.modem.flooded, 64 * ModemLineReader::MaxPending) << c.name;
        EXPECT_LE(mostHeld, 3 * ModemLineReader::MaxPending) << c.name;
        EXPECT_LE(longestDisplay, 2 * ModemLineReader::MaxPending) << c.name;
    }
}

TEST(PagerCall, CancelDuringTheDialWaitIsAPortError) {
    SimClock clock;
    CallFixture f(clock);
    f.modem.initReplies = {{0ms, Ok}};
    const auto code = f.call([&](PagerCall &pager, auto done) {
        if (!test::pacedSimUntil(
                clock, [&] { return f.modem.commands.size() == 2; }, 10s, 100ms)) {
            return false;
        }
        test::pacedSimUntil(
            clock, [] { return false; }, 3s, 100ms);
        pager.Cancel();
        return test::pacedSimUntil(clock, done, 1s, 10ms);
    });
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, PagerCall::PortError);
    ASSERT_EQ(f.log.size(), 1);
    EXPECT_EQ(f.log.at(0).Description, QStringLiteral("Port Error"));
    EXPECT_EQ(f.resets, 1);
}

TEST(PagerCall, NumberWithControlCharactersIsNotDialled) {
    SimClock clock;
    CallFixture f(clock);
    f.modem.initReplies = {{0ms, Ok}};
    f.settings.Dial = QStringLiteral("555\rATH1");
    const auto code = f.callInSimTime(10s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, PagerCall::PortError);
    EXPECT_TRUE(f.modem.commands.isEmpty());
}

TEST(PagerCall, ComPortNumbersNameTheSerialDevices) {
    EXPECT_EQ(PagerCall::deviceFor(1, {}), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(PagerCall::deviceFor(4, {}), QStringLiteral("/dev/ttyS3"));
    EXPECT_EQ(PagerCall::deviceFor(0, {}), QString());
    EXPECT_EQ(PagerCall::deviceFor(2, QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
}

// The waits in real time, once: the answers come from the pty as they would
// from a modem.
TEST(PagerCall, BusyLineInRealTime) {
    SystemClock clock;
    CallFixture f(clock);
    f.modem.initReplies = {{50ms, Ok}};
    f.modem.dialReplies = {{0ms, "ATDT5551234\r\n"}, {300ms, "BUSY\r\n"}};
    const auto code = f.call([](PagerCall &, auto done) { return test::spinUntil(done, 10s); });
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, PagerCall::LineBusy);
    ASSERT_EQ(f.log.size(), 1);
    EXPECT_EQ(f.log.at(0).Description, QStringLiteral("Line Busy"));
    EXPECT_EQ(f.resets, 1);
}

}  // namespace
}  // namespace kox
