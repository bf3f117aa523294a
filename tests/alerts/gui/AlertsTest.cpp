#include "../FakeGsmModem.h"
#include "../FakeModem.h"
#include "../ScriptedSmtpPeer.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"
#include "support/SmtpTestServer.h"

#include "alerts/PagerCall.h"
#include "alerts/SMTP.h"
#include "alerts/SmsCall.h"
#include "alerts/gui/Alerts.h"
#include "alerts/gui/SMTPMail.h"
#include "alerts/gui/TestDialer.h"
#include "common/Services.h"
#include "common/SimClock.h"
#include "eventlog/EventLog.h"
#include "store/MonitorSettings.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace kox {
namespace {

class AlertsTest : public ::testing::Test {
protected:
    SimClock clock;
    test::ScriptedDialogs dialogs;
    Services services{clock, dialogs};
    MonitorSettings settings;
    EventLog log{clock};
    int streakResets = 0;
    Alerts alerts{services, settings, log, [this] { ++streakResets; }};

    void addHostRow(const QString &host) {
        log.Errorlog(ScanResult{QStringLiteral("X Request Timed Out...."), host,
                                QStringLiteral("about ") + host, QStringLiteral("> 1000")});
        clock.advance(1s);
    }

    bool run(QCoro::Task<> task, Millis limit = 2min) {
        return test::pacedSimUntil(
            clock, [&] { return task.isReady(); }, limit, 10ms);
    }

    void useServer(const test::SmtpTestServer &server,
                   const QString &address = QStringLiteral("admin@example.net")) {
        settings.MyName = address;
        settings.SMTPserv = QStringLiteral("127.0.0.1");
        settings.SMTPml = static_cast<qint16>(server.port());
    }
};

TEST_F(AlertsTest, SentAlertMailListsTheLogAndAddsOneRow) {
    test::SmtpTestServer server;
    ASSERT_TRUE(server.isReady()) << server.startError().toStdString();
    useServer(server);
    addHostRow(QStringLiteral("alpha"));
    addHostRow(QStringLiteral("beta"));
    const EventRow newest = log.at(0);
    const EventRow oldest = log.at(1);

    ASSERT_TRUE(run(alerts.SendEmail()));
    ASSERT_EQ(log.size(), 3);
    const EventRow &row = log.at(0);
    EXPECT_EQ(row.Status, QStringLiteral("E Email Alert"));
    EXPECT_EQ(row.Host, QStringLiteral("Email"));
    EXPECT_EQ(row.Description, QStringLiteral("Message Sent"));
    EXPECT_EQ(row.Delay, QString());
    EXPECT_EQ(row.Icon, 4);
    EXPECT_FALSE(alerts.mailWindow()->isVisible());

    ASSERT_TRUE(test::spinUntil([&] { return server.messages().size() == 1; }, 5s));
    const QJsonObject message = server.messages().first();
    EXPECT_EQ(message.value(QStringLiteral("from")).toString(), QStringLiteral("admin@example.net"));
    EXPECT_EQ(message.value(QStringLiteral("to")).toArray().first().toString(),
              QStringLiteral("admin@example.net"));
    const auto line = [](const EventRow &r) {
        return QStringLiteral("   ") + r.Status + '\t' + r.Host + '\t' + r.Description + '\t' + r.Delay +
               '\t' + r.TestTime;
    };
    EXPECT_EQ(message.value(QStringLiteral("content")).toString(),
              test::mailIds(message).leadingLines() +
                  QStringLiteral(
                      "BCC:\r\nCCC:\r\nSUBJECT:Korvane Error Notification\r\nTO:Network Admin\r\n"
                      "FROM:korvane-ox@localhost\r\n\r\n"
                      "Korvane-OX has detected a Network error. Please see the Korvane-OX log for more "
                      "details\r\n\r\n  Connection Status\tHost name\tDescription\t   Response Time\tTest "
                      "Time\r\n\r\n") +
                  line(newest) + "\r\n" + line(oldest) + "\r\n");
}

// A log longer than the mail lists: the mail carries its newest 51 rows, as
// the log shows them, under a Date of the time of sending and a Message-ID
// that the server's mail parser reads without fault.
TEST_F(AlertsTest, AlertMailOfALongLogListsItsNewestRowsUnderADateAndMessageId) {
    test::SmtpTestServer server;
    ASSERT_TRUE(server.isReady()) << server.startError().toStdString();
    useServer(server);
    for (int n = 1; n <= 120; ++n) {
        addHostRow(QStringLiteral("host%1").arg(n));
    }
    QStringList newest;
    for (int i = 0; i < 51; ++i) {
        const EventRow r = log.at(i);
        newest << QStringLiteral("   ") + r.Status + '\t' + r.Host + '\t' + r.Description + '\t' + r.Delay +
                      '\t' + r.TestTime;
    }
    ASSERT_TRUE(newest.first().contains(QStringLiteral("\thost120\t")));
    const QDateTime before = clock.now();

    ASSERT_TRUE(run(alerts.SendEmail()));
    const QDateTime after = clock.now();
    EXPECT_EQ(log.at(0).Status, QStringLiteral("E Email Alert"));
    ASSERT_TRUE(test::spinUntil([&] { return server.messages().size() == 1; }, 5s));
    const QJsonObject message = server.messages().first();
    const QString content = message.value(QStringLiteral("content")).toString();
    const QStringList body =
        content.mid(content.indexOf(QStringLiteral("\r\n\r\n")) + 4).split(QStringLiteral("\r\n"));
    ASSERT_GE(body.size(), 4);
    EXPECT_EQ(body.mid(4), newest + QStringList{QString()});

    const test::MailIds ids = test::mailIds(message);
    EXPECT_FALSE(ids.leadingLines().isEmpty()) << content.left(300).toStdString();
    ASSERT_TRUE(ids.dateUtc.isValid()) << ids.dates.join(';').toStdString();
    EXPECT_GE(ids.dateUtc, before.addMSecs(-before.time().msec()));
    EXPECT_LE(ids.dateUtc, after);
    EXPECT_EQ(ids.idDefects, QStringList());
    EXPECT_TRUE(ids.messageIds.value(0).endsWith(QStringLiteral("@example.net>")));
}

// A server that answers up to its goodbye and then keeps sending: the mail
// counts as sent, the client hangs up, and the transcript stays bounded.
TEST_F(AlertsTest, ServerFloodingAfterItsGoodbyeStillHasTheMailSent) {
    test::ScriptedSmtpPeer peer("220 hello\r\n", /*silent=*/false, test::freeSettingsPort());
    peer.flood(test::ScriptedSmtpPeer::Flood::AfterGoodbye, QByteArray(4096, 'x'));
    settings.MyName = QStringLiteral("admin@example.net");
    settings.SMTPserv = QStringLiteral("127.0.0.1");
    settings.SMTPml = static_cast<qint16>(peer.port());

    ASSERT_TRUE(run(alerts.SendEmail()));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.at(0).Status, QStringLiteral("E Email Alert"));
    EXPECT_EQ(log.at(0).Description, QStringLiteral("Message Sent"));
    EXPECT_TRUE(peer.lines.contains(QStringLiteral("QUIT")));
    EXPECT_TRUE(test::spinUntil([&] { return peer.clientHungUp; }, 5s));
    test::spinUntil([] { return false; }, 200ms);
    EXPECT_LE(alerts.mailWindow()->smtp().Log().size(), SMTP::LogLimit);
}

TEST_F(AlertsTest, FailedAlertMailAddsOneErrorRow) {
    test::SmtpTestServer server;
    ASSERT_TRUE(server.isReady()) << server.startError().toStdString();
    useServer(server, QStringLiteral("reject@example.net"));

    ASSERT_TRUE(run(alerts.SendEmail()));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.at(0).Status, QStringLiteral("XE Email Error"));
    EXPECT_EQ(log.at(0).Host, QStringLiteral("Email"));
    EXPECT_EQ(log.at(0).Description, QStringLiteral("Error Sending"));
    EXPECT_EQ(log.at(0).Delay, QString());
    EXPECT_EQ(log.at(0).Icon, 1);
    EXPECT_TRUE(alerts.mailWindow()->smtp().Log().endsWith(QStringLiteral("Failed at server side\r\n")));
    EXPECT_FALSE(alerts.mailWindow()->isVisible());
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST_F(AlertsTest, TestMailUsesTheTypedValuesAndLeavesTheTranscriptOpen) {
    test::SmtpTestServer server;
    ASSERT_TRUE(server.isReady()) << server.startError().toStdString();
    SMTPMail *window = alerts.mailWindow();

    ASSERT_TRUE(run(alerts.TestEmail(QStringLiteral("ops@example.net"), QStringLiteral("127.0.0.1"),
                                     QString::number(server.port()))));
    EXPECT_EQ(settings.MyName, QStringLiteral("ops@example.net"));
    EXPECT_EQ(settings.SMTPserv, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(settings.SMTPml, server.port());
    EXPECT_EQ(log.size(), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Korvane-OX SMTP"));
    EXPECT_EQ(window->Command1()->text(), QStringLiteral("Close"));
    const QStringList shown = window->txtLog()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.at(shown.size() - 2), QStringLiteral("QUIT"));
    EXPECT_TRUE(shown.last().startsWith(QStringLiteral("221")));
    ASSERT_TRUE(test::spinUntil([&] { return server.messages().size() == 1; }, 5s));
    EXPECT_FALSE(test::mailIds(server.messages().first()).leadingLines().isEmpty());

    window->Command1()->click();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(AlertsTest, PortTextsThatAreNotWholeNumbersLeaveTheSettingsAlone) {
    settings.MyName = QStringLiteral("keep@example.net");
    settings.SMTPserv = QStringLiteral("mail.example.net");
    settings.SMTPml = 25;
    settings.Dial = QStringLiteral("111");
    settings.ComP = 2;
    for (const QString &bad : {QStringLiteral("25x"), QStringLiteral(""), QStringLiteral("2.5"),
                               QStringLiteral("70000"), QStringLiteral("0")}) {
        dialogs.shown.clear();
        ASSERT_TRUE(run(alerts.TestEmail(QStringLiteral("new@example.net"), QStringLiteral("other"), bad)));
        ASSERT_TRUE(run(alerts.TestPage(QStringLiteral("222"), bad)));
        EXPECT_EQ(dialogs.shown.size(), 2) << bad.toStdString();
    }
    EXPECT_EQ(settings.MyName, QStringLiteral("keep@example.net"));
    EXPECT_EQ(settings.SMTPserv, QStringLiteral("mail.example.net"));
    EXPECT_EQ(settings.SMTPml, 25);
    EXPECT_EQ(settings.Dial, QStringLiteral("111"));
    EXPECT_EQ(settings.ComP, 2);
    EXPECT_FALSE(alerts.mailWindow()->isVisible());
    EXPECT_EQ(log.size(), 0);
}

TEST_F(AlertsTest, TestPageDialsWithTheTypedValuesAndResetsTheStreakOnBusy) {
    test::FakeModem modem(clock);
    modem.initReplies = {{0ms, "OK\r\n"}};
    modem.dialReplies = {{1s, "BUSY\r\n"}};
    settings.ComDevice = modem.slavePath();
    TestDialer *dialer = alerts.dialerWindow();
    QStringList phoneShown;
    QObject::connect(&dialer->call(), &PagerCall::textsChanged, dialer,
                     [&] { phoneShown << dialer->TxtPhone()->text() + '|' + dialer->TxtCom()->text(); });

    ASSERT_TRUE(run(alerts.TestPage(QStringLiteral("5550100"), QStringLiteral("4"))));
    EXPECT_EQ(settings.Dial, QStringLiteral("5550100"));
    EXPECT_EQ(settings.ComP, 4);
    EXPECT_EQ(modem.commands, (QList<QByteArray>{"ATV1Q0", "ATDT5550100"}));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.at(0).Status, QStringLiteral("XP Page Error"));
    EXPECT_EQ(log.at(0).Host, QStringLiteral("5550100"));
    EXPECT_EQ(log.at(0).Description, QStringLiteral("Line Busy"));
    EXPECT_EQ(log.at(0).Delay, QStringLiteral("Com 4"));
    EXPECT_EQ(streakResets, 1);
    EXPECT_TRUE(phoneShown.contains(QStringLiteral("5550100|4")));
    EXPECT_FALSE(dialer->isVisible());
}

TEST_F(AlertsTest, DialerWindowShowsTheCallAndItsCancelEndsIt) {
    test::FakeModem modem(clock);
    modem.initReplies = {{0ms, "OK\r\n"}};
    settings.ComDevice = modem.slavePath();
    settings.Dial = QStringLiteral("5550100");
    settings.ComP = 1;
    TestDialer *dialer = alerts.dialerWindow();

    QCoro::Task<> call = alerts.Calling();
    ASSERT_TRUE(test::pacedSimUntil(
        clock, [&] { return modem.commands.size() == 2; }, 10s, 10ms));
    test::pacedSimUntil(
        clock, [] { return false; }, 3s, 100ms);
    EXPECT_TRUE(dialer->isVisible());
    EXPECT_EQ(dialer->windowTitle(), QStringLiteral("Korvane-OX Dialer"));
    EXPECT_EQ(dialer->TxtPhone()->text(), QStringLiteral("5550100"));
    EXPECT_EQ(dialer->TxtCom()->text(), QStringLiteral("1"));
    EXPECT_EQ(dialer->TxtDisplay()->text(), QStringLiteral("1"));  // where "OK" stood in the answer
    EXPECT_FALSE(dialer->TxtPhone()->isEnabled());
    EXPECT_EQ(dialer->Label4()->text(), QStringLiteral("3"));
    EXPECT_EQ(dialer->CancelButton()->text(), QStringLiteral("Cancel"));

    dialer->CancelButton()->click();
    ASSERT_TRUE(test::pacedSimUntil(
        clock, [&] { return call.isReady(); }, 1s, 10ms));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.at(0).Status, QStringLiteral("XP Page Error"));
    EXPECT_EQ(log.at(0).Description, QStringLiteral("Port Error"));
    EXPECT_EQ(streakResets, 1);
    EXPECT_FALSE(dialer->isVisible());
}

// In SMS mode the alert sends a message naming the hosts the run loop
// reported, and the test page one that names none, through the dialer window.
TEST_F(AlertsTest, SmsModeSendsTheFailingHostsThroughTheDialer) {
    test::FakeGsmModem modem(clock);
    settings.ComDevice = modem.slavePath();
    settings.PageMode = 1;
    alerts.setFailingHosts({QStringLiteral("alpha"), QStringLiteral("beta")});
    TestDialer *dialer = alerts.dialerWindow();
    QStringList shown;
    QObject::connect(&dialer->smsCall(), &SmsCall::textsChanged, dialer,
                     [&] { shown << dialer->TxtPhone()->text() + '|' + dialer->TxtDisplay()->text(); });

    ASSERT_TRUE(run(alerts.TestPage(QStringLiteral("+15550100"), QStringLiteral("2"))));
    ASSERT_TRUE(run(alerts.Calling()));
    EXPECT_EQ(modem.commands, (QList<QByteArray>{"AT", "AT+CMGF=1", "AT+CMGS=\"+15550100\"", "AT",
                                                 "AT+CMGF=1", "AT+CMGS=\"+15550100\""}));
    EXPECT_EQ(modem.texts, (QList<QByteArray>{"Korvane Error Notification: 0 hosts failing",
                                              "Korvane Error Notification: 2 hosts failing: alpha, beta"}));
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log.at(0).Status, QStringLiteral("P Page Alert"));
    EXPECT_EQ(log.at(0).Host, QStringLiteral("+15550100"));
    EXPECT_EQ(log.at(0).Description, QStringLiteral("SMS Sent"));
    EXPECT_EQ(log.at(0).Delay, QStringLiteral("Com 2"));
    EXPECT_EQ(streakResets, 0);
    EXPECT_TRUE(shown.contains(QStringLiteral("+15550100|Sending the message")));
    EXPECT_FALSE(dialer->isVisible());
}

TEST_F(AlertsTest, DialerCancelEndsAnSms) {
    test::FakeGsmModem modem(clock);
    modem.promptReplies.clear();
    settings.ComDevice = modem.slavePath();
    settings.Dial = QStringLiteral("5550100");
    settings.PageMode = 1;
    TestDialer *dialer = alerts.dialerWindow();

    QCoro::Task<> call = alerts.Calling();
    ASSERT_TRUE(test::pacedSimUntil(
        clock, [&] { return modem.commands.size() == 3; }, 10s, 10ms));
    test::pacedSimUntil(
        clock, [] { return false; }, 2s, 100ms);
    EXPECT_TRUE(dialer->isVisible());
    EXPECT_EQ(dialer->TxtDisplay()->text(), QStringLiteral("Addressing the message"));
    EXPECT_EQ(dialer->Label4()->text(), QStringLiteral("2"));

    dialer->CancelButton()->click();
    ASSERT_TRUE(test::pacedSimUntil(
        clock, [&] { return call.isReady(); }, 1s, 10ms));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.at(0).Status, QStringLiteral("XP Page Error"));
    EXPECT_EQ(log.at(0).Description, QStringLiteral("SMS Failed: cancelled"));
    EXPECT_EQ(streakResets, 1);
    EXPECT_TRUE(test::spinUntil([&] { return modem.escapes == 1; }, 2s));
    EXPECT_FALSE(dialer->isVisible());
}

TEST_F(AlertsTest, TranscriptFollowsTheDialogueWhileItRuns) {
    // A server that greets and then keeps the client waiting for its HELO reply.
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, static_cast<quint16>(test::freeSettingsPort())));
    QObject::connect(&peer, &QTcpServer::newConnection, &peer,
                     [&] { peer.nextPendingConnection()->write("220 slow server\r\n"); });
    settings.MyName = QStringLiteral("admin@example.net");
    settings.SMTPserv = QStringLiteral("127.0.0.1");
    settings.SMTPml = static_cast<qint16>(peer.serverPort());
    SMTPMail *window = alerts.mailWindow();

    QCoro::Task<> mail = alerts.SendEmail();
    ASSERT_TRUE(test::pacedSimUntil(
        clock, [&] { return window->txtLog()->toPlainText().contains(QStringLiteral("HELO 127.0.0.1")); }, 5s,
        10ms));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(
        window->txtLog()->toPlainText().startsWith(QStringLiteral("220 slow server\nHELO 127.0.0.1")));
    ASSERT_TRUE(test::pacedSimUntil(
        clock, [&] { return mail.isReady(); }, 2min, 100ms));
    EXPECT_EQ(log.at(0).Description, QStringLiteral("Error Sending"));
}

}  // namespace
}  // namespace kox
