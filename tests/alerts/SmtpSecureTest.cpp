#include "ScriptedSmtpPeer.h"
#include "TestCertificates.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/SmtpTestServer.h"

#include "alerts/SMTP.h"
#include "alerts/SmtpLineReader.h"
#include "common/ScanResult.h"
#include "common/SimClock.h"

#include <QSignalSpy>
#include <QSslKey>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace std::chrono_literals;

namespace kox {
namespace {

using Mode = test::SmtpTestServer::Options::Mode;
using Security = SMTP::Security;

const QString MailError = QStringLiteral("XE Email Error");
const QString User = QStringLiteral("ops@example.net");
const QString Password = QStringLiteral("s3cret-Pass");

QStringList transcriptLines(const QString &log) {
    QStringList lines = log.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

const test::TestCertificates &certificates() {
    return test::TestCertificates::get();
}

test::SmtpTestServer::Options serverOptions(Mode mode, bool otherName = false) {
    test::SmtpTestServer::Options options;
    options.mode = mode;
    options.certificateFile =
        otherName ? certificates().otherNameCertificate() : certificates().serverCertificate();
    options.keyFile = otherName ? certificates().otherNameKey() : certificates().serverKey();
    options.user = User;
    options.password = Password;
    return options;
}

// A mail for the server on loopback, trusting the test CA alone.
struct Mail {
    SimClock clock;
    ScanResult result{QStringLiteral("untouched"), {}, {}, {}};
    SMTP smtp{clock, result};
    QStringList sent;  // SentData, in order

    Mail(int port, Security security, const QString &password = Password) {
        smtp.setServer(QStringLiteral("127.0.0.1"));
        smtp.setPort(QString::number(port));
        smtp.setMailFrom(QStringLiteral("admin@example.net"));
        smtp.setMailTo(QStringLiteral("admin@example.net"));
        smtp.setSubject(QStringLiteral("Korvane Error Notification"));
        smtp.setNameTo(QStringLiteral("Network Admin"));
        smtp.setNameFrom(QStringLiteral("korvane-ox@localhost"));
        smtp.setBody(QStringLiteral("first\r\n.dot"));
        smtp.setSecurity(security);
        smtp.setUser(User);
        smtp.setPassword(password);
        smtp.setCaCertificates(certificates().trustStore());
        QObject::connect(&smtp, &SMTP::SentData, &smtp, [this](const QString &line) { sent << line; });
    }

    std::optional<bool> send() {
        std::optional<bool> outcome;
        auto body = [&]() -> QCoro::Task<> { outcome = co_await smtp.SendMail(); };
        auto task = body();
        if (!test::pacedSimUntil(
                clock, [&] { return outcome.has_value(); }, 60s)) {
            return std::nullopt;
        }
        return outcome;
    }

    // Neither the password nor any base64 form of it shows to the host.
    void expectNoSecretShown() const {
        const QStringList forms{
            Password, QString::fromLatin1(Password.toUtf8().toBase64()),
            QString::fromLatin1(('\0' + User.toUtf8() + '\0' + Password.toUtf8()).toBase64())};
        for (const QString &form : forms) {
            EXPECT_FALSE(smtp.Log().contains(form)) << form.toStdString();
            for (const QString &line : sent) {
                EXPECT_FALSE(line.contains(form)) << form.toStdString();
            }
        }
    }
};

const QString ExpectedContent = QStringLiteral(
    "BCC:\r\nCCC:\r\nSUBJECT:Korvane Error Notification\r\nTO:Network Admin\r\n"
    "FROM:korvane-ox@localhost\r\n\r\nfirst\r\n.dot\r\n");

// Submission with STARTTLS and implicit TLS, each with the login the server
// requires, PLAIN or (where PLAIN is not offered) LOGIN.
TEST(SmtpSecure, DeliversThroughAServerThatRequiresTlsAndLogin) {
    ASSERT_TRUE(certificates().isReady()) << certificates().error().toStdString();
    const struct {
        const char *name;
        Mode mode;
        Security security;
        const char *mechanisms;
        QStringList login;  // the login as the transcript shows it
    } cases[] = {
        {"STARTTLS, PLAIN", Mode::StartTls, Security::StartTls, "", {QStringLiteral("AUTH PLAIN ****")}},
        {"TLS, PLAIN", Mode::Tls, Security::Tls, "", {QStringLiteral("AUTH PLAIN ****")}},
        {"STARTTLS, LOGIN only",
         Mode::StartTls,
         Security::StartTls,
         "LOGIN",
         {QStringLiteral("AUTH LOGIN"), QString::fromLatin1(User.toUtf8().toBase64()),
          QStringLiteral("****")}},
    };
    for (const auto &c : cases) {
        test::SmtpTestServer::Options options = serverOptions(c.mode);
        options.mechanisms = QString::fromLatin1(c.mechanisms);
        test::SmtpTestServer server(options);
        ASSERT_TRUE(server.isReady()) << server.startError().toStdString();
        Mail mail(server.port(), c.security);
        QSignalSpy completed(&mail.smtp, &SMTP::MailCompleted);

        const auto outcome = mail.send();
        ASSERT_TRUE(outcome.has_value()) << c.name;
        EXPECT_TRUE(*outcome) << c.name << mail.smtp.Log().toStdString();
        EXPECT_EQ(completed.count(), 1) << c.name;
        EXPECT_EQ(mail.result.Status, QStringLiteral("untouched")) << c.name;
        EXPECT_TRUE(mail.smtp.failureReason().isEmpty()) << c.name;

        ASSERT_TRUE(test::spinUntil([&] { return server.messages().size() == 1; }, 5s)) << c.name;
        const QJsonObject message = server.messages().first();
        const test::MailIds ids = test::mailIds(message);
        EXPECT_EQ(message.value(QStringLiteral("content")).toString(), ids.leadingLines() + ExpectedContent)
            << c.name;

        QStringList expected{QStringLiteral("EHLO 127.0.0.1")};
        if (c.security == Security::StartTls) {
            expected << QStringLiteral("STARTTLS") << QStringLiteral("EHLO 127.0.0.1");
        }
        expected << c.login << QStringLiteral("MAIL FROM:admin@example.net")
                 << QStringLiteral("RCPT TO:admin@example.net") << QStringLiteral("DATA")
                 << QStringLiteral("Date: ") + ids.dates.value(0)
                 << QStringLiteral("Message-ID: ") + ids.messageIds.value(0) << QStringLiteral("BCC:")
                 << QStringLiteral("CCC:") << QStringLiteral("SUBJECT:Korvane Error Notification")
                 << QStringLiteral("TO:Network Admin") << QStringLiteral("FROM:korvane-ox@localhost\r\n")
                 << QStringLiteral("first\r\n..dot\r\n.") << QStringLiteral("QUIT");
        EXPECT_EQ(mail.sent, expected) << c.name;
        mail.expectNoSecretShown();
        // The transcript holds each command line once, in order.
        const QStringList lines = transcriptLines(mail.smtp.Log());
        qsizetype at = 0;
        for (const QString &command :
             {QStringLiteral("EHLO 127.0.0.1"), c.login.first(),
              QStringLiteral("MAIL FROM:admin@example.net"), QStringLiteral("QUIT")}) {
            at = lines.indexOf(command, at);
            EXPECT_GE(at, 0) << c.name << ": " << command.toStdString();
        }
        EXPECT_TRUE(lines.last().startsWith(QStringLiteral("221"))) << c.name;

        EXPECT_EQ(message.value(QStringLiteral("login")).toString(), User) << c.name;
        EXPECT_EQ(message.value(QStringLiteral("helo")).toString(), QStringLiteral("127.0.0.1")) << c.name;
    }
}

// A mail through the server listening on ::1, in the clear and under each
// kind of TLS: the server is typed with or without brackets, and the
// certificate is checked against the address itself.
TEST(SmtpSecure, DeliversThroughAServerOnIPv6Loopback) {
    ASSERT_TRUE(certificates().isReady()) << certificates().error().toStdString();
    const struct {
        const char *name;
        Mode mode;
        Security security;
        QString typed;
        QString hello;
    } cases[] = {
        {"plain", Mode::Plain, Security::None, QStringLiteral("::1"), QStringLiteral("HELO ::1")},
        {"STARTTLS", Mode::StartTls, Security::StartTls, QStringLiteral("[::1]"),
         QStringLiteral("EHLO [::1]")},
        {"TLS", Mode::Tls, Security::Tls, QStringLiteral("::1"), QStringLiteral("EHLO ::1")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::SmtpTestServer::Options options = serverOptions(c.mode);
        options.host = QStringLiteral("::1");
        const bool login = c.security != Security::None;
        if (!login) {
            options.user.clear();
        }
        test::SmtpTestServer server(options);
        ASSERT_TRUE(server.isReady()) << server.startError().toStdString();
        Mail mail(server.port(), c.security);
        mail.smtp.setServer(c.typed);
        if (!login) {
            mail.smtp.setUser(QString());
        }

        const auto outcome = mail.send();
        ASSERT_TRUE(outcome.has_value());
        EXPECT_TRUE(*outcome) << mail.smtp.Log().toStdString();
        ASSERT_TRUE(test::spinUntil([&] { return server.messages().size() == 1; }, 5s));
        const QJsonObject message = server.messages().first();
        const test::MailIds ids = test::mailIds(message);
        EXPECT_EQ(message.value(QStringLiteral("content")).toString(), ids.leadingLines() + ExpectedContent);
        EXPECT_EQ(mail.sent.value(0), c.hello);
        EXPECT_EQ(message.value(QStringLiteral("login")).toString(), login ? User : QString());
    }
}

// Every way the secure dialogue must stop: the reason is in the transcript and
// in failureReason(), the status is the mail error, no mail arrives, and the
// server has read no more than `commands`.
TEST(SmtpSecure, RefusedCertificateLoginOrMissingStartTlsSendsNoMail) {
    ASSERT_TRUE(certificates().isReady()) << certificates().error().toStdString();
    const QStringList nothing;
    const QString ehlo = QStringLiteral("EHLO 127.0.0.1");
    const QString hostMismatch = QStringLiteral(
        "Server certificate refused: The host name did not match any of the valid hosts for "
        "this certificate");
    const struct {
        const char *name;
        Mode mode;
        Security security;
        bool otherName;
        bool systemStore;  // trust the system's store instead of the test CA
        QString password;
        QString reason;
        QStringList commands;  // what the server read, AUTH masked by it
    } cases[] = {
        {"wrong password",
         Mode::StartTls,
         Security::StartTls,
         false,
         false,
         QStringLiteral("wrong"),
         QStringLiteral("Login refused by server"),
         {ehlo, QStringLiteral("STARTTLS"), ehlo, QStringLiteral("AUTH PLAIN ********")}},
        {"STARTTLS: certificate for another name",
         Mode::StartTls,
         Security::StartTls,
         true,
         false,
         Password,
         hostMismatch,
         {ehlo, QStringLiteral("STARTTLS")}},
        {"TLS: certificate for another name", Mode::Tls, Security::Tls, true, false, Password, hostMismatch,
         nothing},
        {"TLS: CA not in the system's store", Mode::Tls, Security::Tls, false, true, Password,
         QStringLiteral("Server certificate refused: "), nothing},
        {"STARTTLS not offered",
         Mode::Plain,
         Security::StartTls,
         false,
         false,
         Password,
         QStringLiteral("Server does not offer STARTTLS"),
         {ehlo}},
    };
    for (const auto &c : cases) {
        test::SmtpTestServer server(serverOptions(c.mode, c.otherName));
        ASSERT_TRUE(server.isReady()) << server.startError().toStdString();
        Mail mail(server.port(), c.security, c.password);
        if (c.systemStore) {
            mail.smtp.setCaCertificates({});
        }

        const auto outcome = mail.send();
        ASSERT_TRUE(outcome.has_value()) << c.name << mail.smtp.Log().toStdString();
        EXPECT_FALSE(*outcome) << c.name;
        EXPECT_EQ(mail.result.Status, MailError) << c.name;
        EXPECT_TRUE(mail.smtp.failureReason().startsWith(c.reason))
            << c.name << ": " << mail.smtp.failureReason().toStdString();
        EXPECT_TRUE(mail.smtp.Log().contains(mail.smtp.failureReason() + QStringLiteral("\r\n"))) << c.name;
        mail.expectNoSecretShown();
        test::spinUntil([] { return false; }, 200ms);  // anything still on its way reaches the server
        EXPECT_EQ(server.commandLines(), c.commands) << c.name;
        EXPECT_TRUE(server.messages().isEmpty()) << c.name;
    }
}

// A login over a plain connection is refused before anything is sent, even
// to a server that would take it in the clear.
TEST(SmtpSecure, LoginWithoutTlsIsRefusedBeforeConnecting) {
    test::SmtpTestServer::Options options = serverOptions(Mode::Plain);
    options.loginInTheClear = true;
    test::SmtpTestServer server(options);
    ASSERT_TRUE(server.isReady()) << server.startError().toStdString();
    Mail mail(server.port(), Security::None);
    QSignalSpy connected(&mail.smtp, &SMTP::Connected);

    const auto outcome = mail.send();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(*outcome);
    EXPECT_EQ(mail.result.Status, MailError);
    EXPECT_EQ(transcriptLines(mail.smtp.Log()),
              QStringList{QStringLiteral("Refused: a login needs STARTTLS or TLS security")});
    EXPECT_EQ(mail.smtp.failureReason(), QStringLiteral("Refused: a login needs STARTTLS or TLS security"));
    EXPECT_EQ(connected.count(), 0);
    test::spinUntil([] { return false; }, 200ms);
    EXPECT_FALSE(server.commandLines().join('\n').contains(QStringLiteral("AUTH")));
    EXPECT_TRUE(server.messages().isEmpty());
}

// The EHLO reply comes in two reads over TLS, cut inside the line that offers
// the login: the client waits for its last line and logs in.
TEST(SmtpSecure, MultiLineEhloReplySplitAcrossReads) {
    ASSERT_TRUE(certificates().isReady()) << certificates().error().toStdString();
    QFile certFile(certificates().serverCertificate());
    QFile keyFile(certificates().serverKey());
    ASSERT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
    tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
    test::ScriptedSmtpPeer peer("220-mail.test\r\n220 ready\r\n", false, 0, tls);
    peer.splitReply(QStringLiteral("EHLO"), "250-mail.test\r\n250-SIZE 1000\r\n250-AUTH LOG",
                    "IN PLAIN\r\n250 HELP\r\n", 300);
    Mail mail(peer.port(), Security::Tls);
    QSignalSpy received(&mail.smtp, &SMTP::ReceivedData);

    const auto outcome = mail.send();
    ASSERT_TRUE(outcome.has_value()) << mail.smtp.Log().toStdString();
    const auto firstPiece = std::find_if(received.begin(), received.end(), [](const QList<QVariant> &block) {
        return block.at(0).toString() == QStringLiteral("250-mail.test\r\n250-SIZE 1000\r\n250-AUTH LOG");
    });
    EXPECT_NE(firstPiece, received.end());
    EXPECT_TRUE(*outcome) << mail.smtp.Log().toStdString();
    ASSERT_GE(peer.lines.size(), 3);
    EXPECT_EQ(peer.lines.at(0), QStringLiteral("EHLO 127.0.0.1"));
    EXPECT_EQ(peer.lines.at(1),
              QStringLiteral("AUTH PLAIN ") +
                  QString::fromLatin1(('\0' + User.toUtf8() + '\0' + Password.toUtf8()).toBase64()));
    EXPECT_EQ(peer.lines.at(2), QStringLiteral("MAIL FROM:admin@example.net"));
    EXPECT_TRUE(
        mail.smtp.Log().contains(QStringLiteral("250-AUTH LOGIN PLAIN\r\n250 HELP\r\nAUTH PLAIN ****\r\n")));
}

// However the reply is cut into reads, it is one reply with all its lines.
TEST(SmtpLineReader, ReadsWholeRepliesWhereverTheyAreCut) {
    const QByteArray wire = "250-mail.test\r\n250-STARTTLS\r\n250 HELP\r\n354 go\r\n";
    for (qsizetype cut = 0; cut <= wire.size(); ++cut) {
        SmtpLineReader reader;
        reader.feed(wire.left(cut));
        reader.feed(wire.mid(cut));
        const SmtpLineReader::Reply first = reader.takeReply();
        EXPECT_EQ(first.code, QStringLiteral("250")) << cut;
        EXPECT_EQ(first.lines, (QStringList{QStringLiteral("250-mail.test"), QStringLiteral("250-STARTTLS"),
                                            QStringLiteral("250 HELP")}))
            << cut;
        EXPECT_EQ(reader.takeReply().code, QStringLiteral("354")) << cut;
        EXPECT_FALSE(reader.hasReply()) << cut;
    }
}

TEST(SmtpLineReader, KeepsWithinItsBounds) {
    SmtpLineReader reader;
    reader.feed("250-" + QByteArray(5 * SmtpLineReader::MaxLine, 'x') + "\r\n");
    for (int i = 0; i < 3 * SmtpLineReader::MaxLines; ++i) {
        reader.feed("250-more\r\n");
    }
    EXPECT_FALSE(reader.hasReply());
    reader.feed("250 end\r\n");
    for (int i = 0; i < 3 * SmtpLineReader::MaxPending; ++i) {
        reader.feed("250 again\r\n");
    }
    qsizetype replies = 0;
    while (reader.hasReply()) {
        const SmtpLineReader::Reply reply = reader.takeReply();
        EXPECT_LE(reply.lines.size(), SmtpLineReader::MaxLines);
        for (const QString &line : reply.lines) {
            EXPECT_LE(line.size(), SmtpLineReader::MaxLine);
        }
        ++replies;
    }
    EXPECT_EQ(replies, SmtpLineReader::MaxPending);
}

}  // namespace
}  // namespace kox
