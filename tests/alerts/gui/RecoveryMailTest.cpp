#include "support/EventLoop.h"
#include "support/NotificationBus.h"
#include "support/ScriptedDialogs.h"
#include "support/SmtpTestServer.h"

#include "alerts/gui/Alerts.h"
#include "alerts/gui/SMTPMail.h"
#include "common/Services.h"
#include "common/SimClock.h"
#include "desktop/DesktopNotifier.h"
#include "eventlog/EventLog.h"
#include "monitor/HostListModel.h"
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorPanel.h"
#include "monitor/RunLoop.h"
#include "store/HostFile.h"
#include "store/MonitorSettings.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace std::chrono_literals;

namespace kox {
namespace {

// The Monitor window as the pass sees it; the word of each pass says which
// hosts answer (see below).
class WordPanel final : public MonitorPanel {
public:
    HostListModel rows;
    std::function<void()> onPassStart;
    int completed = 0;
    HostListModel &hostList() override { return rows; }
    QString waittimeText() const override { return QStringLiteral("1000"); }
    void setStatus(const QString &text) override {
        if (text == QLatin1String("* Test Completed *")) {
            ++completed;
        }
    }
    void setNextScanText(const QString &) override {}
    void setNextScanVisible(bool) override {}
    void setCommandEnabled(MonitorCommand command, bool on) override {
        if (command == MonitorCommand::RunOnceButton && !on && onPassStart) {
            onPassStart();
        }
    }
    QCoro::Task<> Reset() override { co_return; }
};

const QStringList kHosts{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"),
                         QStringLiteral("127.0.0.4")};

// The header lines after the Date and Message-ID, which are each mail's own.
QString headerOf(const QString &content) {
    QStringList lines =
        content.left(content.indexOf(QStringLiteral("\r\n\r\n"))).split(QStringLiteral("\r\n"));
    lines.removeIf([](const QString &line) {
        return line.startsWith(QStringLiteral("Date: ")) || line.startsWith(QStringLiteral("Message-ID: "));
    });
    return lines.join(QStringLiteral("\r\n"));
}
QString bodyOf(const QString &content) {
    return content.mid(content.indexOf(QStringLiteral("\r\n\r\n")) + 4);
}

// Three hosts; in the first pass only the first answers, then all do. The
// alert mail of the first pass is followed by one recovery notice naming the
// two that came back, through the real mail window and a real mail server,
// and by desktop notices through a real notification service.
TEST(RecoveryMail, AlertThenCleanPassesSendOneRecoveryMailAndNotices) {
    test::SmtpTestServer server;
    ASSERT_TRUE(server.isReady()) << server.startError().toStdString();
    test::NotificationBus bus;
    ASSERT_TRUE(bus.isReady()) << bus.startError().toStdString();

    std::array<std::unique_ptr<QTcpServer>, 3> listeners;
    quint16 port = 0;
    for (int i = 0; i < 3; ++i) {
        listeners[i] = std::make_unique<QTcpServer>();
        QTcpServer *l = listeners[i].get();
        QObject::connect(l, &QTcpServer::newConnection, [l] {
            while (QTcpSocket *s = l->nextPendingConnection()) {
                s->deleteLater();
            }
        });
        ASSERT_TRUE(l->listen(QHostAddress(kHosts.at(i)), port)) << i;
        port = l->serverPort();
    }

    QTemporaryDir dir;
    SimClock clock;
    test::ScriptedDialogs dialogs;
    Services services{clock, dialogs};
    EventLog log(clock);
    WordPanel panel;
    int passes = 0;
    panel.onPassStart = [&] {
        // The first pass finds the second and third hosts down.
        if (++passes == 1) {
            listeners[1]->close();
            listeners[2]->close();
        } else if (passes == 2) {
            listeners[1]->listen(QHostAddress(kHosts.at(1)), port);
            listeners[2]->listen(QHostAddress(kHosts.at(2)), port);
        }
    };

    MonitorSettings settings;
    settings.HostFile = dir.filePath(QStringLiteral("Host.dat"));
    QList<HostEntry> entries;
    for (const QString &host : kHosts) {
        entries << HostEntry{host, QStringLiteral("host ") + host};
    }
    ASSERT_TRUE(RewriteHostFile(settings.HostFile, entries));
    for (const HostEntry &e : entries) {
        panel.rows.appendEntry(e);
    }
    panel.rows.setAllTicked(true);
    settings.Ping = QStringLiteral("False");
    settings.Log = QStringLiteral("False");
    settings.PortA = port;
    settings.PortB = port;
    settings.RunInt = 1;
    settings.NTFY = 1;
    settings.Email = 1;
    settings.Recover = 1;
    settings.Notify = 1;
    settings.Schedule = 2;
    settings.MyName = QStringLiteral("admin@example.net");
    settings.SMTPserv = QStringLiteral("127.0.0.1");
    settings.SMTPml = static_cast<qint16>(server.port());

    MonitorEngine engine(panel, settings, log, clock, dialogs);
    RunLoop *loop = nullptr;
    Alerts alerts(services, settings, log, [&] { loop->ResetAlertsInStreak(); });
    DesktopNotifier notifier([&bus] { return bus.connection(); });
    alerts.setNotifier(&notifier);
    RunLoop runLoop(engine, panel, settings, alerts, clock);
    loop = &runLoop;

    QCoro::Task<> start = runLoop.StartRunLoop();
    ASSERT_TRUE(test::pacedSimUntil(
        clock, [&] { return panel.completed >= 3 && !alerts.mailWindow()->isSending(); }, 5min, 20ms));
    ASSERT_TRUE(test::spinUntil([&] { return bus.notices().size() >= 2; }));
    runLoop.Reset();

    const QList<QJsonObject> mails = server.messages();
    ASSERT_EQ(mails.size(), 2);
    const QString alert = mails.at(0).value(QStringLiteral("content")).toString();
    const QString recovery = mails.at(1).value(QStringLiteral("content")).toString();
    QString expectedHeader = headerOf(alert);
    expectedHeader.replace(QStringLiteral("Korvane Error Notification"),
                           QStringLiteral("Korvane Recovery Notification"));
    EXPECT_NE(expectedHeader, headerOf(alert));
    EXPECT_EQ(headerOf(recovery), expectedHeader);
    const test::MailIds alertIds = test::mailIds(mails.at(0));
    const test::MailIds recoveryIds = test::mailIds(mails.at(1));
    EXPECT_FALSE(recoveryIds.leadingLines().isEmpty());
    EXPECT_EQ(recoveryIds.idDefects, QStringList());
    EXPECT_NE(recoveryIds.messageIds, alertIds.messageIds);
    EXPECT_EQ(bodyOf(recovery),
              QStringLiteral(
                  "Korvane-OX has detected that the Network error has cleared. These hosts answer again:\r\n"
                  "\r\n"
                  "   127.0.0.3\r\n"
                  "   127.0.0.4\r\n"));
    EXPECT_EQ(mails.at(1).value(QStringLiteral("to")), mails.at(0).value(QStringLiteral("to")));

    // The newest row is the recovery's; the alert's row is below the rows of
    // the pass that raised it.
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log.at(0).Status, QStringLiteral("E Email Recovery"));
    EXPECT_EQ(log.at(0).Host, QStringLiteral("Email"));
    EXPECT_EQ(log.at(0).Description, QStringLiteral("Recovery Sent"));
    EXPECT_EQ(log.at(0).Icon, 4);
    EXPECT_EQ(log.at(1).Status, QStringLiteral("E Email Alert"));

    const QList<QJsonObject> notices = bus.notices();
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices.at(0).value(QStringLiteral("summary")).toString(), QStringLiteral("Korvane-OX"));
    EXPECT_EQ(notices.at(0).value(QStringLiteral("body")).toString(),
              QStringLiteral("Korvane Error Notification\n127.0.0.3, 127.0.0.4"));
    EXPECT_EQ(notices.at(1).value(QStringLiteral("body")).toString(),
              QStringLiteral("Korvane Recovery Notification\n127.0.0.3, 127.0.0.4"));
}

}  // namespace
}  // namespace kox
