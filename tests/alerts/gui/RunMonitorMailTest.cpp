#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"
#include "support/SmtpTestServer.h"

#include "alerts/gui/Alerts.h"
#include "alerts/gui/SMTPMail.h"
#include "common/Services.h"
#include "common/SimClock.h"
#include "eventlog/EventLog.h"
#include "monitor/HostListModel.h"
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorPanel.h"
#include "monitor/RunLoop.h"
#include "store/HostFile.h"
#include "store/MonitorSettings.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace kox {
namespace {

// The Monitor window as the pass sees it, without the window.
class PlainPanel final : public MonitorPanel {
public:
    HostListModel rows;
    QString status;
    HostListModel &hostList() override { return rows; }
    QString waittimeText() const override { return QStringLiteral("1000"); }
    void setStatus(const QString &text) override { status = text; }
    void setNextScanText(const QString &) override {}
    void setNextScanVisible(bool) override {}
    void setCommandEnabled(MonitorCommand, bool) override {}
    QCoro::Task<> Reset() override { co_return; }
};

TEST(RunMonitorMail, EveryFailingPassSendsOneAlertMailWhileTheTranscriptUpdates) {
    test::SmtpTestServer server;
    ASSERT_TRUE(server.isReady()) << server.startError().toStdString();
    QTemporaryDir dir;
    SimClock clock;
    test::ScriptedDialogs dialogs;
    Services services{clock, dialogs};
    EventLog log(clock);
    PlainPanel panel;

    MonitorSettings settings;
    settings.HostFile = dir.filePath(QStringLiteral("Host.dat"));
    const HostEntry down{QStringLiteral("127.0.0.1"), QStringLiteral("nothing listens here")};
    ASSERT_TRUE(RewriteHostFile(settings.HostFile, {down}));
    panel.rows.appendEntry(down);
    panel.rows.setAllTicked(true);
    settings.Ping = QStringLiteral("False");
    settings.PortA = test::closedLoopbackPort();
    settings.PortB = test::closedLoopbackPort();
    settings.RunInt = 1;
    settings.NTFY = 1;
    settings.Email = 1;
    settings.Schedule = 2;
    settings.MyName = QStringLiteral("admin@example.net");
    settings.SMTPserv = QStringLiteral("127.0.0.1");
    settings.SMTPml = static_cast<qint16>(server.port());

    MonitorEngine engine(panel, settings, log, clock, dialogs);
    RunLoop *loop = nullptr;
    Alerts alerts(services, settings, log, [&] { loop->ResetAlertsInStreak(); });
    RunLoop runLoop(engine, panel, settings, alerts, clock);
    loop = &runLoop;
    SMTPMail *window = alerts.mailWindow();

    // The transcript seen while a mail is still being sent: the window lives
    // through the dialogue.
    bool sawLiveTranscript = false;
    const auto watch = [&] {
        if (window->isSending() && window->isVisible() && !window->txtLog()->toPlainText().isEmpty()) {
            sawLiveTranscript = true;
        }
    };
    QCoro::Task<> start = runLoop.StartRunLoop();
    ASSERT_TRUE(test::pacedSimUntil(
        clock,
        [&] {
            watch();
            return server.messages().size() >= 2;
        },
        5min, 20ms));
    EXPECT_TRUE(sawLiveTranscript);

    // Two passes, two mails, each recorded by one row after the pass's own.
    ASSERT_TRUE(test::pacedSimUntil(
        clock, [&] { return !window->isSending(); }, 10s, 20ms));
    QStringList statuses;
    int failedChecks = 0;
    for (int i = 0; i < log.size(); ++i) {
        statuses << log.at(i).Status;
        failedChecks += log.at(i).Host == QStringLiteral("127.0.0.1") ? 1 : 0;
    }
    EXPECT_EQ(failedChecks, 2);
    EXPECT_EQ(statuses.count(QStringLiteral("E Email Alert")), 2) << statuses.join(',').toStdString();
    EXPECT_EQ(server.messages().size(), 2);
    EXPECT_EQ(log.at(0).Status, QStringLiteral("E Email Alert"));
    EXPECT_TRUE(server.messages()
                    .at(1)
                    .value(QStringLiteral("content"))
                    .toString()
                    .contains(QStringLiteral("\t127.0.0.1\tnothing listens here\t")));
    runLoop.Reset();
}

}  // namespace
}  // namespace kox
