#include "ScriptedSmtpPeer.h"
#include "support/EventLoop.h"
#include "support/NetNs.h"
#include "support/QtPrinters.h"
#include "support/SmtpTestServer.h"

#include "alerts/MailText.h"
#include "alerts/SMTP.h"
#include "alerts/SmtpReplyReader.h"
#include "common/ScanResult.h"
#include "common/SimClock.h"
#include "common/SystemClock.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace std::chrono_literals;

namespace kox {
namespace {

const QString MailError = QStringLiteral("XE Email Error");

QStringList transcriptLines(const QString &log) {
    QStringList lines = log.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

void fillMessage(SMTP &smtp, int port, const QString &to = QStringLiteral("admin@example.net")) {
    smtp.setServer(QStringLiteral("127.0.0.1"));
    smtp.setPort(QString::number(port));
    smtp.setMailFrom(QStringLiteral("admin@example.net"));
    smtp.setMailTo(to);
    smtp.setSubject(QStringLiteral("Korvane Error Notification"));
    smtp.setNameTo(QStringLiteral("Network Admin"));
    smtp.setNameFrom(QStringLiteral("korvane-ox@localhost"));
    smtp.setBody(QStringLiteral("first"));
}

// Starts SendMail and runs the event loop on `clock` until it has returned.
template <typename Run>
std::optional<bool> runMail(SMTP &smtp, Run &&runUntil) {
    std::optional<bool> outcome;
    // The coroutine lambda lives in a variable: its captures must outlast the mail.
    auto body = [&]() -> QCoro::Task<> { outcome = co_await smtp.SendMail(); };
    auto task = body();
    if (!runUntil([&] { return outcome.has_value(); })) {
        return std::nullopt;
    }
    return outcome;
}

TEST(SmtpText, BodyLinesAreMadeTransparent) {
    const struct {
        const char *body;
        const char *wire;
    } cases[] = {
        {"plain\r\ntext", "plain\r\ntext"},
        {".", ".."},
        {".hidden\r\nx", "..hidden\r\nx"},
        {"a\r\n.\r\nb", "a\r\n..\r\nb"},
        {"..two", "...two"},
        {"bare\n.lf\rcr", "bare\r\n..lf\r\ncr"},
        {"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(transparentBody(QString::fromLatin1(c.body)), QString::fromLatin1(c.wire)) << c.body;
    }
}

TEST(SmtpText, DateHeaderIsInEnglishWithTheOffsetFromUtc) {
    const QDate saturday(2026, 3, 14);
    const struct {
        QDateTime time;
        const char *date;
    } cases[] = {
        {QDateTime(saturday, QTime(9, 30, 0), QTimeZone(3600)), "Sat, 14 Mar 2026 09:30:00 +0100"},
        {QDateTime(saturday, QTime(23, 5, 9), QTimeZone(-(5 * 3600 + 30 * 60))),
         "Sat, 14 Mar 2026 23:05:09 -0530"},
        {QDateTime(QDate(2027, 1, 4), QTime(0, 0, 0), QTimeZone(0)), "Mon, 04 Jan 2027 00:00:00 +0000"},
        {QDateTime(QDate(2026, 12, 1), QTime(14, 0, 59), QTimeZone(13 * 3600 + 45 * 60)),
         "Tue, 01 Dec 2026 14:00:59 +1345"},
    };
    // The names are the mail's own, not the desktop language's.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const auto &c : cases) {
        EXPECT_EQ(mailDate(c.time), QString::fromLatin1(c.date));
    }
    QLocale::setDefault(previous);
}

TEST(SmtpText, MessageIdTakesThePlainDomainOfTheSender) {
    const struct {
        const char *mailFrom;
        const char *id;
    } cases[] = {
        {"admin@example.net", "<u-1@example.net>"},
        {"odd@name@mail.example.org", "<u-1@mail.example.org>"},
        {"", "<u-1@localhost>"},
        {"no-at-sign", "<u-1@localhost>"},
        {"admin@", "<u-1@localhost>"},
        {"admin@bad..dots", "<u-1@localhost>"},
        {"admin@.lead", "<u-1@localhost>"},
        {"admin@[127.0.0.1]", "<u-1@localhost>"},
        {"admin@with space", "<u-1@localhost>"},
        {"admin@m\u00fcnchen.de", "<u-1@localhost>"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(messageId(QStringLiteral("u-1"), QString::fromUtf8(c.mailFrom)), QString::fromLatin1(c.id))
            << c.mailFrom;
    }
}

TEST(Smtp, DeliversTheMessageToARealServer) {
    test::SmtpTestServer server;
    ASSERT_TRUE(server.isReady()) << server.startError().toStdString();
    SystemClock clock;
    ScanResult result{QStringLiteral("untouched"), {}, {}, {}};
    SMTP smtp(clock, result);
    fillMessage(smtp, server.port());
    smtp.setBody(QStringLiteral("first\r\n.\r\n.hidden\r\nx"));
    QSignalSpy sent(&smtp, &SMTP::SentData);
    QSignalSpy completed(&smtp, &SMTP::MailCompleted);
    QSignalSpy errors(&smtp, &SMTP::Error);
    QSignalSpy connected(&smtp, &SMTP::Connected);
    QSignalSpy received(&smtp, &SMTP::ReceivedData);
    // The mail's date is read to the second.
    const QDateTime started = clock.now();
    const QDateTime before = started.addMSecs(-started.time().msec());

    const auto outcome = runMail(smtp, [](auto pred) { return test::spinUntil(pred, 20s); });
    const QDateTime after = clock.now();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(*outcome);
    EXPECT_EQ(sent.count(), 13);
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(errors.count(), 0);
    ASSERT_EQ(connected.count(), 1);
    EXPECT_EQ(connected.at(0).at(1).toInt(), server.port());
    EXPECT_EQ(result.Status, QStringLiteral("untouched"));
    // The greeting and six replies, each in the transcript as it came.
    ASSERT_GE(received.count(), 7);
    for (const QList<QVariant> &block : received) {
        EXPECT_TRUE(smtp.Log().contains(block.at(0).toString()));
    }

    ASSERT_TRUE(test::spinUntil([&] { return server.messages().size() == 1; }, 5s));
    const QJsonObject message = server.messages().first();
    EXPECT_EQ(message.value(QStringLiteral("helo")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(message.value(QStringLiteral("from")).toString(), QStringLiteral("admin@example.net"));
    // A date the server's parser reads as the time of sending, and a
    // Message-ID it finds nothing wrong with, ahead of the fixed header lines.
    const test::MailIds ids = test::mailIds(message);
    ASSERT_TRUE(ids.dateUtc.isValid()) << ids.dates.join(';').toStdString();
    EXPECT_GE(ids.dateUtc, before);
    EXPECT_LE(ids.dateUtc, after);
    EXPECT_EQ(ids.idDefects, QStringList());
    EXPECT_TRUE(ids.messageIds.value(0).endsWith(QStringLiteral("@example.net>")));
    EXPECT_EQ(message.value(QStringLiteral("content")).toString(),
              ids.leadingLines() +
                  QStringLiteral("BCC:\r\nCCC:\r\nSUBJECT:Korvane Error Notification\r\nTO:Network Admin\r\n"
                                 "FROM:korvane-ox@localhost\r\n\r\nfirst\r\n.\r\n.hidden\r\nx\r\n"));

    // The transcript: the server's blocks as received and each command as sent,
    // the body as one entry in its on-the-wire form.
    const QStringList lines = transcriptLines(smtp.Log());
    ASSERT_GE(lines.size(), 5);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("220 ")));
    EXPECT_EQ(lines.at(1), QStringLiteral("HELO 127.0.0.1"));
    EXPECT_TRUE(smtp.Log().contains(
        QStringLiteral("FROM:korvane-ox@localhost\r\n\r\nfirst\r\n..\r\n..hidden\r\nx\r\n.\r\n")));
    EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("QUIT"));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("221")));
}

TEST(Smtp, RefusedRecipientEndsBeforeData) {
    test::SmtpTestServer server;
    ASSERT_TRUE(server.isReady()) << server.startError().toStdString();
    SimClock clock;
    ScanResult result;
    SMTP smtp(clock, result);
    fillMessage(smtp, server.port(), QStringLiteral("reject@example.net"));
    QSignalSpy errors(&smtp, &SMTP::Error);

    const auto outcome = runMail(smtp, [&](auto pred) { return test::pacedSimUntil(clock, pred, 20s); });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(*outcome);
    const QStringList lines = transcriptLines(smtp.Log());
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(lines.size() - 3), QStringLiteral("RCPT TO:reject@example.net"));
    EXPECT_TRUE(lines.at(lines.size() - 2).startsWith(QStringLiteral("550")));
    EXPECT_EQ(lines.last(), QStringLiteral("Failed at server side"));
    EXPECT_FALSE(lines.contains(QStringLiteral("DATA")));
    EXPECT_FALSE(lines.contains(QStringLiteral("QUIT")));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(result.Status, MailError);
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST(Smtp, RefusedConnectionReportsTheSocketErrorThenTheFailure) {
    SimClock clock;
    ScanResult result;
    SMTP smtp(clock, result);
    fillMessage(smtp, test::closedLoopbackPort());
    QSignalSpy errors(&smtp, &SMTP::Error);

    const auto outcome = runMail(smtp, [&](auto pred) { return test::pacedSimUntil(clock, pred, 10s); });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(*outcome);
    const QStringList lines = transcriptLines(smtp.Log());
    ASSERT_EQ(lines.size(), 2) << smtp.Log().toStdString();
    EXPECT_FALSE(lines.first().isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("Couldn't connect to server"));
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors.at(0).at(0).toString(), lines.first());
    EXPECT_EQ(result.Status, MailError);
}

TEST(Smtp, UnhappyGreetingStillGetsHelo) {
    test::ScriptedSmtpPeer peer("554 go away\r\n");
    SimClock clock;
    ScanResult result{QStringLiteral("untouched"), {}, {}, {}};
    SMTP smtp(clock, result);
    fillMessage(smtp, peer.port());

    const auto outcome = runMail(smtp, [&](auto pred) { return test::pacedSimUntil(clock, pred, 20s); });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(*outcome);
    ASSERT_FALSE(peer.lines.isEmpty());
    EXPECT_EQ(peer.lines.first(), QStringLiteral("HELO 127.0.0.1"));
    EXPECT_EQ(result.Status, QStringLiteral("untouched"));
}

// The reply code is the first three characters of the block that arrived: a
// reply split over two reads is judged by its first piece, and the dialogue
// stops there.
TEST(Smtp, ReplySplitOverTwoReadsStopsTheDialogue) {
    test::ScriptedSmtpPeer peer("220 hello\r\n");
    peer.splitReply(QStringLiteral("HELO"), "25", "0 ok\r\n", 300);
    SimClock clock;
    ScanResult result;
    SMTP smtp(clock, result);
    fillMessage(smtp, peer.port());
    QSignalSpy errors(&smtp, &SMTP::Error);

    const auto outcome = runMail(smtp, [&](auto pred) { return test::pacedSimUntil(clock, pred, 20s); });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(*outcome);
    test::spinUntil([] { return false; }, 400ms);  // the second piece has come and gone
    EXPECT_EQ(peer.lines, QStringList{QStringLiteral("HELO 127.0.0.1")});
    EXPECT_EQ(transcriptLines(smtp.Log()),
              (QStringList{QStringLiteral("220 hello"), QStringLiteral("HELO 127.0.0.1"),
                           QStringLiteral("25Failed at server side")}));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("Failed at server side"));
    EXPECT_EQ(result.Status, MailError);
}

TEST(Smtp, SilentServerFailsAfterTheReplyLimit) {
    test::ScriptedSmtpPeer peer({}, /*silent=*/true);
    SimClock clock;
    ScanResult result;
    SMTP smtp(clock, result);
    fillMessage(smtp, peer.port());
    QSignalSpy errors(&smtp, &SMTP::Error);

    const Millis start = clock.monotonic();
    const auto outcome =
        runMail(smtp, [&](auto pred) { return test::pacedSimUntil(clock, pred, 2min, 100ms); });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(*outcome);
    const Millis waited = clock.monotonic() - start;
    EXPECT_GE(waited, SMTP::DefaultReplyTimeout);
    EXPECT_LT(waited, SMTP::DefaultReplyTimeout + 1s);
    // The greeting never came, so nothing was sent.
    EXPECT_TRUE(peer.lines.isEmpty());
    EXPECT_EQ(transcriptLines(smtp.Log()),
              (QStringList{QStringLiteral("No reply from server"), QStringLiteral("Failed at server side")}));
    EXPECT_EQ(errors.count(), 2);
    EXPECT_EQ(result.Status, MailError);
}

TEST(Smtp, ServerThatNeverAcceptsFailsAfterTheConnectionLimit) {
    test::NetNs net;
    const auto silent = net.addPeer();
    net.makeSilent(silent.ns);
    SimClock clock;
    ScanResult result;
    SMTP smtp(clock, result);
    fillMessage(smtp, 25);
    smtp.setServer(silent.address);
    QSignalSpy errors(&smtp, &SMTP::Error);

    const auto outcome =
        runMail(smtp, [&](auto pred) { return test::pacedSimUntil(clock, pred, 2min, 100ms); });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(*outcome);
    EXPECT_GE(clock.monotonic(), SMTP::DefaultConnectTimeout);
    EXPECT_LT(clock.monotonic(), SMTP::DefaultConnectTimeout + 1s);
    EXPECT_EQ(transcriptLines(smtp.Log()), (QStringList{QStringLiteral("Connection timed out"),
                                                        QStringLiteral("Couldn't connect to server")}));
    EXPECT_EQ(errors.count(), 2);
    EXPECT_EQ(result.Status, MailError);
}

// A server that keeps talking, from its greeting on or after its goodbye, gets
// no more of the client than a bounded transcript, and the client hangs up
// once the dialogue is over, whichever way it ended.
TEST(Smtp, FloodingServerIsReadWithinBoundsAndHungUpOn) {
    using Flood = test::ScriptedSmtpPeer::Flood;
    const struct {
        const char *name;
        Flood when;
        QByteArray pattern;
        bool sent;
    } cases[] = {
        {"endless line after the goodbye", Flood::AfterGoodbye, QByteArray(4096, 'x'), true},
        {"endless lines after the goodbye", Flood::AfterGoodbye, "250 more\r\n", true},
        {"endless line from the greeting on", Flood::FromGreeting, QByteArray(4096, 'x'), false},
    };
    for (const auto &c : cases) {
        test::ScriptedSmtpPeer peer("220 hello\r\n");
        peer.flood(c.when, c.pattern);
        SimClock clock;
        ScanResult result{QStringLiteral("untouched"), {}, {}, {}};
        SMTP smtp(clock, result);
        fillMessage(smtp, peer.port());
        qsizetype longestBlock = 0;
        QObject::connect(&smtp, &SMTP::ReceivedData, &smtp,
                         [&](const QString &text) { longestBlock = std::max(longestBlock, text.size()); });
        qsizetype longestLog = 0;
        const auto outcome = runMail(smtp, [&](auto done) {
            return test::pacedSimUntil(
                clock,
                [&] {
                    longestLog = std::max(longestLog, smtp.Log().size());
                    return done();
                },
                20s);
        });
        ASSERT_TRUE(outcome.has_value()) << c.name;
        EXPECT_EQ(*outcome, c.sent) << c.name;
        EXPECT_EQ(result.Status, c.sent ? QStringLiteral("untouched") : MailError) << c.name;

        // The peer sees the connection end, and nothing more is read.
        EXPECT_TRUE(test::spinUntil([&] { return peer.clientHungUp; }, 5s)) << c.name;
        const QString log = smtp.Log();
        test::spinUntil([] { return false; }, 200ms);
        EXPECT_EQ(smtp.Log().size(), log.size()) << c.name;
        EXPECT_GT(peer.flooded, 0) << c.name;

        EXPECT_LE(longestLog, SMTP::LogLimit) << c.name;
        EXPECT_LE(log.size(), SMTP::LogLimit) << c.name;
        EXPECT_LE(longestBlock, SmtpReplyReader::MaxText) << c.name;
        // A cut reply line may have a command line run on after it.
        static const QRegularExpression lineEnd(QStringLiteral("[\r\n]"));
        for (const QString &line : log.split(lineEnd)) {
            ASSERT_LE(line.size(), SmtpReplyReader::MaxLine + 64) << c.name;
        }
        if (c.sent) {
            EXPECT_TRUE(peer.lines.contains(QStringLiteral("QUIT"))) << c.name;
            EXPECT_TRUE(log.contains(QStringLiteral("\r\nQUIT\r\n221 bye\r\n"))) << c.name;
        } else {
            EXPECT_TRUE(log.endsWith(QStringLiteral("Failed at server side\r\n"))) << c.name;
        }
    }
}

TEST(Smtp, LineBreaksInHeaderFieldsAreRefusedBeforeConnecting) {
    const QString injected = QStringLiteral("x@example.net\r\nRCPT TO:victim@example.net");
    const std::function<void(SMTP &)> setters[] = {
        [&](SMTP &s) { s.setServer(QStringLiteral("127.0.0.1\nRSET")); },
        [&](SMTP &s) { s.setMailFrom(injected); },
        [&](SMTP &s) { s.setMailTo(injected); },
        [&](SMTP &s) { s.setBCC(injected); },
        [&](SMTP &s) { s.setCCC(injected); },
        [&](SMTP &s) { s.setSubject(QStringLiteral("Alert\r\nBCC:victim@example.net")); },
        [&](SMTP &s) { s.setNameTo(QStringLiteral("Admin\rX-Evil: 1")); },
        [&](SMTP &s) { s.setNameFrom(QStringLiteral("me\n")); },
    };
    test::ScriptedSmtpPeer peer("220 hello\r\n");
    int index = 0;
    for (const auto &set : setters) {
        SimClock clock;
        ScanResult result;
        SMTP smtp(clock, result);
        fillMessage(smtp, peer.port());
        set(smtp);
        QSignalSpy errors(&smtp, &SMTP::Error);
        const auto outcome = runMail(smtp, [&](auto pred) { return test::pacedSimUntil(clock, pred, 5s); });
        ASSERT_TRUE(outcome.has_value()) << index;
        EXPECT_FALSE(*outcome) << index;
        EXPECT_EQ(errors.count(), 1) << index;
        EXPECT_EQ(transcriptLines(smtp.Log()).size(), 1) << index;
        EXPECT_EQ(result.Status, MailError) << index;
        ++index;
    }
    test::spinUntil([] { return false; }, 50ms);
    EXPECT_EQ(peer.connections, 0);
}

}  // namespace
}  // namespace kox
