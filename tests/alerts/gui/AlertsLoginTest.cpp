#include "../TestCertificates.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"
#include "support/SmtpTestServer.h"

#include "alerts/SMTP.h"
#include "alerts/gui/Alerts.h"
#include "alerts/gui/SMTPMail.h"
#include "common/Services.h"
#include "common/SimClock.h"
#include "desktop/SecretStore.h"
#include "eventlog/EventLog.h"
#include "store/MonitorSettings.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace kox {
namespace {

const QString User = QStringLiteral("ops@example.net");
const QString Password = QStringLiteral("s3cret-Pass");

// A secret store that answers every read alike and notes the keys asked for.
class FakeSecretStore : public SecretStore {
public:
    Result answer;
    QStringList keysRead;

    QCoro::Task<Result> readSecret(QString key) override {
        keysRead << key;
        co_return answer;
    }
    QCoro::Task<Result> writeSecret(QString, QString) override { co_return Result{Status::Failed, {}, {}}; }
    QCoro::Task<Result> deleteSecret(QString) override { co_return Result{Status::Failed, {}, {}}; }
};

class AlertsLoginTest : public ::testing::Test {
protected:
    SimClock clock;
    test::ScriptedDialogs dialogs;
    Services services{clock, dialogs};
    MonitorSettings settings;
    EventLog log{clock};
    Alerts alerts{services, settings, log, [] {}};
    FakeSecretStore store;

    bool run(QCoro::Task<> task) {
        return test::pacedSimUntil(
            clock, [&] { return task.isReady(); }, 2min, 10ms);
    }

    // A submission server on loopback: STARTTLS, then the login.
    std::unique_ptr<test::SmtpTestServer> startServer() {
        const test::TestCertificates &certificates = test::TestCertificates::get();
        if (!certificates.isReady()) {
            ADD_FAILURE() << certificates.error().toStdString();
            return nullptr;
        }
        test::SmtpTestServer::Options options;
        options.mode = test::SmtpTestServer::Options::Mode::StartTls;
        options.certificateFile = certificates.serverCertificate();
        options.keyFile = certificates.serverKey();
        options.user = User;
        options.password = Password;
        auto server = std::make_unique<test::SmtpTestServer>(options);
        settings.MyName = QStringLiteral("admin@example.net");
        settings.SMTPserv = QStringLiteral("127.0.0.1");
        settings.SMTPml = static_cast<qint16>(server->port());
        settings.SMTPsec = 1;
        settings.SMTPuser = User;
        alerts.mailWindow()->smtp().setCaCertificates(certificates.trustStore());
        return server;
    }
};

// The alert mail reads the login's password from the secret store at each
// mail; without it nothing is sent, and the row says why.
TEST_F(AlertsLoginTest, AlertMailLogsInWithThePasswordFromTheSecretStore) {
    using Status = SecretStore::Status;
    const struct {
        const char *name;
        bool withStore;
        SecretStore::Result answer;
        QString description;
        bool connects;
    } cases[] = {
        {"stored password", true, {Status::Ok, Password, {}}, QStringLiteral("Message Sent"), true},
        {"no store",
         false,
         {},
         QStringLiteral("Error Sending: No secret store: the password for the login cannot be read"),
         false},
        {"nothing stored",
         true,
         {Status::NotFound, {}, {}},
         QStringLiteral("Error Sending: No password stored for ops@example.net at 127.0.0.1"),
         false},
        {"no service",
         true,
         {Status::NoService, {}, QStringLiteral("no bus")},
         QStringLiteral("Error Sending: No secret store is running"),
         false},
        {"store fails",
         true,
         {Status::Failed, {}, QStringLiteral("locked")},
         QStringLiteral("Error Sending: Secret store failed: locked"),
         false},
        {"wrong password",
         true,
         {Status::Ok, QStringLiteral("wrong"), {}},
         QStringLiteral("Error Sending: Login refused by server"),
         true},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<test::SmtpTestServer> server = startServer();
        ASSERT_TRUE(server && server->isReady()) << c.name;
        alerts.setSecretStore(c.withStore ? &store : nullptr);
        store.answer = c.answer;
        store.keysRead.clear();
        const int rowsBefore = log.size();

        ASSERT_TRUE(run(alerts.SendEmail())) << c.name;
        ASSERT_EQ(log.size(), rowsBefore + 1) << c.name;
        const bool sent = c.description == QStringLiteral("Message Sent");
        EXPECT_EQ(log.at(0).Status, sent ? QStringLiteral("E Email Alert") : QStringLiteral("XE Email Error"))
            << c.name;
        EXPECT_EQ(log.at(0).Host, QStringLiteral("Email")) << c.name;
        EXPECT_EQ(log.at(0).Description, c.description) << c.name;
        if (c.withStore) {
            EXPECT_EQ(store.keysRead, QStringList{SecretStore::smtpKey(QStringLiteral("127.0.0.1"), User)})
                << c.name;
        }
        if (!c.answer.secret.isEmpty()) {
            EXPECT_FALSE(alerts.mailWindow()->smtp().Log().contains(c.answer.secret)) << c.name;
        }
        test::spinUntil([] { return false; }, 100ms);
        EXPECT_EQ(!server->commandLines().isEmpty(), c.connects) << c.name;
        if (sent) {
            ASSERT_TRUE(test::spinUntil([&] { return server->messages().size() == 1; }, 5s)) << c.name;
            EXPECT_EQ(server->messages().first().value(QStringLiteral("login")).toString(), User) << c.name;
        } else {
            EXPECT_TRUE(server->messages().isEmpty()) << c.name;
        }
    }
}

// "Test Email" takes the same way: with no password stored it sends nothing,
// writes no row, and its open transcript says why.
TEST_F(AlertsLoginTest, TestMailWithoutAStoredPasswordSaysSoInItsTranscript) {
    const std::unique_ptr<test::SmtpTestServer> server = startServer();
    ASSERT_TRUE(server && server->isReady());
    alerts.setSecretStore(&store);
    store.answer = {SecretStore::Status::NotFound, {}, {}};

    ASSERT_TRUE(run(alerts.TestEmail(settings.MyName, settings.SMTPserv, QString::number(settings.SMTPml))));
    EXPECT_EQ(log.size(), 0);
    SMTPMail *window = alerts.mailWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->txtLog()->toPlainText(),
              QStringLiteral("No password stored for ops@example.net at 127.0.0.1\n"));
    EXPECT_TRUE(server->commandLines().isEmpty());
}

}  // namespace
}  // namespace kox
