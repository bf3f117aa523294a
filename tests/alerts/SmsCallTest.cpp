#include "FakeGsmModem.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include "alerts/SmsCall.h"
#include "common/SimClock.h"
#include "common/SystemClock.h"
#include "eventlog/EventLog.h"
#include "store/MonitorSettings.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace kox {
namespace {

using Reply = test::FakeModem::Reply;

const QByteArray Number = "+4915112345678";
const QByteArray Greeting = "AT\rAT+CMGF=1\rAT+CMGS=\"+4915112345678\"\r";

struct SmsFixture {
    explicit SmsFixture(Clock &clock) : clock(clock), log(clock), modem(clock) {
        settings.Dial = QString::fromLatin1(Number);
        settings.ComP = 3;
        settings.ComDevice = modem.slavePath();
    }

    // Sends the message and drives the clock until it has ended.
    std::optional<int> send(const QStringList &hosts,
                            const std::function<bool(std::function<bool()>)> &runUntil) {
        SmsCall sms(clock, settings, log, [this] { ++resets; });
        sms.setFailingHosts(hosts);
        std::optional<int> code;
        auto body = [&]() -> QCoro::Task<> { code = co_await sms.Calling(); };
        auto task = body();
        const std::function<bool()> done = [&] { return code.has_value(); };
        if (!runUntil(done)) {
            sms.Cancel();
            test::spinUntil(done, 2s);
            return std::nullopt;
        }
        return code;
    }

    std::optional<int> sendInSimTime(const QStringList &hosts = {}) {
        auto &sim = static_cast<SimClock &>(clock);
        return send(hosts, [&](const std::function<bool()> &done) {
            return test::pacedSimUntil(sim, done, 5min, 100ms);
        });
    }

    void expectRow(const char *status, const QString &description, const char *name) const {
        ASSERT_EQ(log.size(), 1) << name;
        const EventRow &row = log.at(0);
        EXPECT_EQ(row.Status, QString::fromLatin1(status)) << name;
        EXPECT_EQ(row.Host, QString::fromLatin1(Number)) << name;
        EXPECT_EQ(row.Description, description) << name;
        EXPECT_EQ(row.Delay, QStringLiteral("Com 3")) << name;
    }

    Clock &clock;
    MonitorSettings settings;
    EventLog log;
    test::FakeGsmModem modem;
    int resets = 0;
};

QString repeated(char c, int n) {
    return QString(n, QLatin1Char(c));
}

TEST(SmsCall, SendsTheAlertTextAndLogsItsRow) {
    const struct {
        const char *name;
        QStringList hosts;
        QByteArray text;
    } cases[] = {
        {"hosts that fit, characters a GSM modem lacks replaced",
         {QStringLiteral("alpha"), QStringLiteral("beta.example.net"), QStringLiteral("Café{2}\x1a~")},
         "Korvane Error Notification: 3 hosts failing: alpha, beta.example.net, Cafe?2???"},
        // 43 characters of subject and count, then three hosts of 37 characters:
        // 160 exactly with all three; one more character and the third is left out.
        {"exactly 160",
         {repeated('a', 37), repeated('b', 37), repeated('c', 37)},
         "Korvane Error Notification: 3 hosts failing: " + QByteArray(37, 'a') + ", " + QByteArray(37, 'b') +
             ", " + QByteArray(37, 'c')},
        {"cut at 160",
         {repeated('a', 37), repeated('b', 37), repeated('c', 38)},
         "Korvane Error Notification: 3 hosts failing: " + QByteArray(37, 'a') + ", " + QByteArray(37, 'b') +
             " +1 more"},
    };
    for (const auto &c : cases) {
        SimClock clock;
        SmsFixture f(clock);
        ASSERT_TRUE(f.modem.isOpen());
        const auto code = f.sendInSimTime(c.hosts);
        ASSERT_TRUE(code.has_value()) << c.name;
        EXPECT_EQ(*code, SmsCall::SmsSent) << c.name;
        EXPECT_EQ(f.modem.bytes, Greeting + c.text + "\x1a") << c.name;
        EXPECT_LE(c.text.size(), 160) << c.name;
        f.expectRow("P Page Alert", QStringLiteral("SMS Sent"), c.name);
        EXPECT_EQ(f.resets, 0) << c.name;
    }
}

TEST(SmsCall, MessageLayout) {
    const QString head = QStringLiteral("Korvane Error Notification: ");
    const struct {
        const char *name;
        QStringList hosts;
        QString text;
    } cases[] = {
        {"no hosts", {}, head + "0 hosts failing"},
        {"one host", {QStringLiteral("gw")}, head + "1 host failing: gw"},
        {"many hosts, the rest counted",
         {QStringLiteral("host01"), QStringLiteral("host02"), QStringLiteral("host03"),
          QStringLiteral("host04"), QStringLiteral("host05"), QStringLiteral("host06"),
          QStringLiteral("host07"), QStringLiteral("host08"), QStringLiteral("host09"),
          QStringLiteral("host10"), QStringLiteral("host11"), QStringLiteral("host12"),
          QStringLiteral("host13"), QStringLiteral("host14"), QStringLiteral("host15"),
          QStringLiteral("host16")},
         head + "16 hosts failing: host01, host02, host03, host04, host05, host06, host07, host08, host09, "
                "host10, host11, host12, host13 +3 more"},
        {"a first host too long for the message",
         {repeated('x', 200), QStringLiteral("b")},
         head + "2 hosts failing"},
    };
    for (const auto &c : cases) {
        const QString text = SmsCall::messageText(c.hosts);
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_LE(text.size(), SmsCall::MaxText) << c.name;
    }
}

// The modem's refusal ends the message with a row in the modem's words, and
// nothing after the refused command is sent.
TEST(SmsCall, ModemRefusalsGiveTheirRows) {
    const struct {
        const char *name;
        std::vector<Reply> textModeReplies, promptReplies, sentReplies;
        QByteArray bytes;
        const char *description;
    } cases[] = {
        {"network refuses the message",
         {{0ms, "\r\nOK\r\n"}},
         {{0ms, "\r\n> "}},
         {{2s, "\r\n+CMS ERROR: 500\r\n"}},
         Greeting + "Korvane Error Notification: 0 hosts failing\x1a",
         "SMS Failed: +CMS ERROR: 500"},
        {"no text mode", {{0ms, "\r\nERROR\r\n"}}, {}, {}, "AT\rAT+CMGF=1\r", "SMS Failed: ERROR"},
        {"no SIM",
         {{0ms, "\r\nOK\r\n"}},
         {{0ms, "\r\n+CME ERROR: 10\r\n"}},
         {},
         Greeting,
         "SMS Failed: +CME ERROR: 10"},
    };
    for (const auto &c : cases) {
        SimClock clock;
        SmsFixture f(clock);
        f.modem.textModeReplies = c.textModeReplies;
        f.modem.promptReplies = c.promptReplies;
        f.modem.sentReplies = c.sentReplies;
        const auto code = f.sendInSimTime();
        ASSERT_TRUE(code.has_value()) << c.name;
        EXPECT_EQ(*code, SmsCall::SmsFailed) << c.name;
        EXPECT_EQ(f.modem.bytes, c.bytes) << c.name;
        f.expectRow("XP Page Error", QString::fromLatin1(c.description), c.name);
        EXPECT_EQ(f.resets, 1) << c.name;
    }
}

// A modem that leaves a step unanswered ends the message at that step's time
// limit; one that never prompts is told to drop the message it might still
// take.
TEST(SmsCall, UnansweredStepsEndAtTheirTimeLimits) {
    const SmsCall::Timeouts limits;
    const struct {
        const char *name;
        std::vector<Reply> atReplies, promptReplies, sentReplies;
        QByteArray bytes;
        const char *description;
        Millis endsAfter;  // simulated time from the start, at least
    } cases[] = {
        {"silent modem", {}, {}, {}, "AT\r", "SMS Failed: no answer to AT", limits.ok},
        {"no prompt",
         {{0ms, "\r\nOK\r\n"}},
         {},
         {},
         Greeting + "\x1b",
         "SMS Failed: no answer to AT+CMGS",
         limits.ok},
        {"no confirmation",
         {{0ms, "\r\nOK\r\n"}},
         {{0ms, "\r\n> "}},
         {},
         Greeting + "Korvane Error Notification: 0 hosts failing\x1a",
         "SMS Failed: no confirmation",
         limits.silence},
        {"OK without the message reference",
         {{0ms, "\r\nOK\r\n"}},
         {{0ms, "\r\n> "}},
         {{0ms, "\r\nOK\r\n"}},
         Greeting + "Korvane Error Notification: 0 hosts failing\x1a",
         "SMS Failed: no confirmation",
         limits.silence},
    };
    for (const auto &c : cases) {
        SimClock clock;
        SmsFixture f(clock);
        f.modem.atReplies = c.atReplies;
        f.modem.promptReplies = c.promptReplies;
        f.modem.sentReplies = c.sentReplies;
        const auto code = f.sendInSimTime();
        ASSERT_TRUE(code.has_value()) << c.name;
        EXPECT_EQ(*code, SmsCall::SmsFailed) << c.name;
        EXPECT_EQ(f.modem.bytes, c.bytes) << c.name;
        f.expectRow("XP Page Error", QString::fromLatin1(c.description), c.name);
        EXPECT_EQ(f.resets, 1) << c.name;
        EXPECT_GE(clock.monotonic(), c.endsAfter) << c.name;
        EXPECT_LT(clock.monotonic(), c.endsAfter + 1s) << c.name;
    }
}

// A quote would end the number's argument, a control character the command:
// either way the rest of the setting would reach the modem as commands.
TEST(SmsCall, NumbersThatWouldBreakTheCommandAreRefusedBeforeAnythingIsSent) {
    for (const QString &number : {QStringLiteral("555\rAT+CMGD=1,4"), QStringLiteral("555\";+CMGD=1,4;\""),
                                  QStringLiteral("555\x1a")}) {
        SimClock clock;
        SmsFixture f(clock);
        f.settings.Dial = number;
        const auto code = f.sendInSimTime();
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, SmsCall::SmsFailed);
        EXPECT_TRUE(f.modem.bytes.isEmpty());
        ASSERT_EQ(f.log.size(), 1);
        EXPECT_EQ(f.log.at(0).Description, QStringLiteral("SMS Failed: number refused"));
        EXPECT_EQ(f.resets, 1);
    }
}

TEST(SmsCall, MissingDeviceIsAPortError) {
    SimClock clock;
    SmsFixture f(clock);
    f.settings.ComDevice = QStringLiteral("/dev/kox-no-such-modem");
    const auto code = f.sendInSimTime();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, SmsCall::PortError);
    f.expectRow("XP Page Error", QStringLiteral("Port Error"), "missing device");
    EXPECT_EQ(f.resets, 1);
}

// The waits in real time, once, with the modem's answers coming late and in
// pieces as they do from a network.
TEST(SmsCall, SentInRealTime) {
    SystemClock clock;
    SmsFixture f(clock);
    f.modem.atReplies = {{50ms, "\r\nO"}, {100ms, "K\r\n"}};
    f.modem.sentReplies = {{300ms, "\r\n+CMGS: 12"}, {400ms, "\r\n\r\nOK\r\n"}};
    const auto code = f.send({QStringLiteral("alpha")},
                             [](const std::function<bool()> &done) { return test::spinUntil(done, 10s); });
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, SmsCall::SmsSent);
    EXPECT_EQ(f.modem.texts, QList<QByteArray>{"Korvane Error Notification: 1 host failing: alpha"});
    f.expectRow("P Page Alert", QStringLiteral("SMS Sent"), "real time");
}

}  // namespace
}  // namespace kox
