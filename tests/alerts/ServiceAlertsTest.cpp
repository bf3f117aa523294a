// The alerts without windows: the same modem alerts and mail rows as the
// desktop's, against a modem on a pseudo-terminal and a real mail server.

#include "FakeGsmModem.h"
#include "FakeModem.h"

#include "alerts/ServiceAlerts.h"
#include "common/SimClock.h"
#include "eventlog/EventLog.h"
#include "store/MonitorSettings.h"
#include "support/EventLoop.h"
#include "support/SmtpTestServer.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace kox {
namespace {

using Reply = test::FakeModem::Reply;

// Runs one alert of `alerts` to its end in simulated time.
template <typename Start>
bool runAlert(SimClock &clock, Start &&start) {
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
        co_await start();
        done = true;
    };
    auto task = body();
    return test::pacedSimUntil(
        clock, [&] { return done; }, 5min);
}

// PageMode picks the pager call or the SMS naming the failing hosts; a failed
// call resets the alert count as the desktop's does.
TEST(ServiceAlerts, ModemAlertByPageMode) {
    const struct {
        const char *name;
        qint16 pageMode;
        std::vector<Reply> dialReplies;  // the pager modem's
        const char *status;
        const char *description;
        int resets;
    } cases[] = {
        {"pager call", 0, {{0ms, "NO CARRIER\r\n"}}, "P Page Alert", "Call Completed", 0},
        {"pager line busy", 0, {{0ms, "BUSY\r\n"}}, "XP Page Error", "Line Busy", 1},
        {"sms", 1, {}, "P Page Alert", "SMS Sent", 0},
    };
    for (const auto &c : cases) {
        SimClock clock;
        test::PostedEventsDrain drain;
        EventLog log(clock);
        MonitorSettings settings;
        test::FakeModem pager(clock);
        test::FakeGsmModem gsm(clock);
        pager.initReplies = {{0ms, "OK\r\n"}};
        pager.dialReplies = c.dialReplies;
        settings.Dial = QStringLiteral("5551234");
        settings.ComP = 3;
        settings.PageMode = c.pageMode;
        settings.ComDevice = c.pageMode == 1 ? gsm.slavePath() : pager.slavePath();
        int resets = 0;
        ServiceAlerts alerts(clock, settings, log, [&resets] { ++resets; });
        alerts.setFailingHosts({QStringLiteral("alpha"), QStringLiteral("beta")});
        ASSERT_TRUE(runAlert(clock, [&] { return alerts.Calling(); })) << c.name;
        ASSERT_EQ(log.size(), 1) << c.name;
        EXPECT_EQ(log.at(0).Status, QString::fromLatin1(c.status)) << c.name;
        EXPECT_EQ(log.at(0).Description, QString::fromLatin1(c.description)) << c.name;
        EXPECT_EQ(resets, c.resets) << c.name;
        if (c.pageMode == 1) {
            EXPECT_EQ(gsm.texts,
                      (QList<QByteArray>{"Korvane Error Notification: 2 hosts failing: alpha, beta"}))
                << c.name;
        } else {
            EXPECT_TRUE(pager.commands.contains("ATDT5551234")) << c.name;
        }
    }
}

// The alert and recovery mails: one row each, sent or refused, as the
// desktop's mail window writes them.
TEST(ServiceAlerts, MailRows) {
    test::SmtpTestServer server;
    ASSERT_TRUE(server.isReady()) << qPrintable(server.startError());
    const struct {
        const char *name;
        bool recovery;
        int port;  // 0: the server's
        const char *status;
        const char *description;
    } cases[] = {
        {"alert sent", false, 0, "E Email Alert", "Message Sent"},
        {"recovery sent", true, 0, "E Email Recovery", "Recovery Sent"},
        {"alert refused", false, test::closedLoopbackPort(), "XE Email Error", "Error Sending"},
        {"recovery refused", true, test::closedLoopbackPort(), "XE Email Error", "Error Sending Recovery"},
    };
    int sent = 0;
    for (const auto &c : cases) {
        SimClock clock;
        test::PostedEventsDrain drain;
        EventLog log(clock);
        MonitorSettings settings;
        settings.MyName = QStringLiteral("admin@example.org");
        settings.SMTPserv = QStringLiteral("127.0.0.1");
        settings.SMTPml = static_cast<qint16>(c.port ? c.port : server.port());
        ServiceAlerts alerts(clock, settings, log, {});
        if (c.recovery) {
            ASSERT_TRUE(runAlert(clock, [&] { return alerts.SendRecovery({QStringLiteral("alpha")}); }))
                << c.name;
        } else {
            ASSERT_TRUE(runAlert(clock, [&] { return alerts.SendEmail(); })) << c.name;
        }
        ASSERT_EQ(log.size(), 1) << c.name;
        EXPECT_EQ(log.at(0).Status, QString::fromLatin1(c.status)) << c.name;
        EXPECT_EQ(log.at(0).Host, QStringLiteral("Email")) << c.name;
        EXPECT_TRUE(log.at(0).Description.startsWith(QString::fromLatin1(c.description))) << c.name;
        sent += c.port ? 0 : 1;
        EXPECT_EQ(server.messages().size(), sent) << c.name;
    }
    const QList<QJsonObject> mails = server.messages();
    ASSERT_EQ(mails.size(), 2);
    EXPECT_TRUE(
        mails[1].value(QStringLiteral("content")).toString().contains(QStringLiteral("Korvane Recovery")));
}

}  // namespace
}  // namespace kox
