#include "monitor/MonitorEngine.h"

#include "common/DateTimeText.h"
#include "common/Dialogs.h"
#include "common/TextNumbers.h"
#include "eventlog/EventLog.h"
#include "probes/ModPing.h"
#include "probes/Resolver.h"
#include "probes/SocketControl.h"
#include "probes/Status1.h"
#include "probes/WaitForConnect.h"
#include "store/HostFile.h"
#include "store/MonitorSettings.h"

#include <algorithm>
#include <limits>

namespace kox {

namespace {

const QString kTrue = QStringLiteral("True");
const QString kSuccessful = QStringLiteral(". Successful     ");

// A number as the decimal text the delay column shows: whole numbers without a
// fraction, others with as many digits as they need.
QString decimalText(double value) {
    return QString::number(value, 'g', 15);
}

qint32 toInt32(qint64 value) {
    return static_cast<qint32>(
        std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

}  // namespace

MonitorEngine::MonitorEngine(MonitorPanel &panel, MonitorSettings &settings, EventLog &log, Clock &clock,
                             Dialogs &dialogs, QObject *parent)
    : QObject(parent),
      m_panel(panel),
      m_settings(settings),
      m_log(log),
      m_clock(clock),
      m_dialogs(dialogs),
      m_winsock(new SocketControl(SocketControl::ProtocolKind::Tcp, this)) {}

MonitorEngine::~MonitorEngine() = default;

void MonitorEngine::setCommands(std::initializer_list<MonitorCommand> commands, bool enabled) {
    for (MonitorCommand command : commands) {
        m_panel.setCommandEnabled(command, enabled);
    }
}

void MonitorEngine::stopPass() {
    m_passes.end();
    m_winsock->Close();
    // The window's Reset enables the run commands again; the menu and Setup
    // are the pass's to give back.
    m_passFailed = false;
    m_passFailingHosts.clear();
    m_passAnsweringHosts.clear();
    if (m_passActive && m_tested && m_panel.hostList().hasRow(m_tested->row)) {
        const HostRow &before = m_tested->before;
        m_panel.hostList().setResult(m_tested->row, before.Delay, before.Time, before.colour);
    }
    m_tested.reset();
    if (m_passActive) {
        m_passActive = false;
        setCommands({MonitorCommand::StopButton, MonitorCommand::ToolsButton, MonitorCommand::MenuMenu,
                     MonitorCommand::SetupItem},
                    true);
    }
}

QCoro::Task<MonitorEngine::PassOutcome> MonitorEngine::NetRun() {
    const RunToken alive = m_life.token();
    // A newer pass takes over: an older one still waiting ends at its wait.
    m_passes.end();
    const RunToken pass = m_passes.token();
    m_passActive = true;
    m_passNotice.clear();
    m_passFailingHosts.clear();
    m_passAnsweringHosts.clear();

    // Stop and the "&Menu" menu (its Reset) stay enabled: they end the pass at once.
    setCommands({MonitorCommand::RunOnceButton, MonitorCommand::RunMonitorButton, MonitorCommand::ToolsButton,
                 MonitorCommand::RunOnceItem, MonitorCommand::RunMonitorItem, MonitorCommand::SetupItem},
                false);
    m_tested.reset();

    const Millis passStart = m_clock.monotonic();
    const std::optional<QList<HostEntry>> entries = ReadHostFile(m_settings.HostFile);
    if (!entries) {
        const QString text =
            QStringLiteral("Error opening host files,  Please check that you have created one");
        // A Reset meanwhile does not end this path: the message is answered
        // and the window reset all the same.
        co_await m_dialogs.message(m_dialogParent, text);
        if (!alive) {
            co_return PassOutcome::Stopped;
        }
        co_await m_panel.Reset();
        if (!alive) {
            co_return PassOutcome::Stopped;
        }
        setCommands({MonitorCommand::MenuMenu, MonitorCommand::SetupItem}, true);
        if (pass) {
            m_passActive = false;
        }
        co_return PassOutcome::NoHostFile;
    }
    Q_EMIT passBegun(*entries);

    int n = 0;
    for (const HostEntry &entry : *entries) {
        ++n;
        ScanResult result{QString(), entry.Host, entry.Description, QString()};
        const HostListModel &rows = m_panel.hostList();
        const HostRow before = rows.hasRow(n - 1) ? rows.at(n - 1) : HostRow{};
        if (UpdateHostRow(result, n, RowColour::Amber)) {
            m_tested = TestedRow{n - 1, before};
        }
        qint16 portAttempts = 0;

        if (!result.Host.isEmpty()) {
            const Millis checkStart = m_clock.monotonic();
            const bool icmp = m_settings.Ping == kTrue;
            bool failed = false;
            if (!icmp) {
                int state = co_await onerun(result, n, portAttempts, pass);
                if (!pass) {
                    co_return PassOutcome::Stopped;
                }
                if (state != SocketControl::StateConnected && portAttempts == 1) {
                    state = co_await onerun(result, n, portAttempts, pass);
                    if (!pass) {
                        co_return PassOutcome::Stopped;
                    }
                }
                failed = state != SocketControl::StateConnected && portAttempts == 2;
            } else {
                co_await PingCheck(result, n, pass);
                if (!pass) {
                    co_return PassOutcome::Stopped;
                }
                failed = result.Status != kSuccessful;
            }

            // The row is updated on a copy: a row unticked while its host was being
            // checked keeps its look, but the event log still learns which host it was.
            ScanResult shown = result;
            m_tested.reset();
            const bool updated = UpdateHostRow(shown, n, failed ? RowColour::Red : RowColour::Green);
            if (icmp && updated) {
                m_panel.hostList().setIcon(n - 1, failed ? 1 : 2);
            }
            Q_EMIT hostChecked(n - 1, failed, m_clock.monotonic() - checkStart, m_clock.now());
            if (failed) {
                m_passFailed = true;
                m_passFailingHosts << result.Host;
                m_log.Errorlog(result);
            } else {
                m_passAnsweringHosts << result.Host;
                if (m_settings.Log == kTrue) {
                    m_log.Errorlog(result);
                }
            }
        }

        m_tested.reset();
        co_await m_clock.sleep(Millis{1});
        if (!pass) {
            co_return PassOutcome::Stopped;
        }
    }

    m_panel.setStatus(QStringLiteral("* Test Completed *"));
    if (const QString notice = m_settings.Ping == kTrue ? m_icmpNotice.take() : QString();
        !notice.isEmpty()) {
        m_panel.setStatus(notice);
        m_passNotice = notice;
        m_log.Errorlog(ScanResult{notice, QString(), QString(), QString()});
    }
    setCommands({MonitorCommand::StopButton, MonitorCommand::ToolsButton, MonitorCommand::MenuMenu,
                 MonitorCommand::SetupItem},
                true);
    if (m_settings.Schedule != 2) {
        setCommands({MonitorCommand::RunOnceButton, MonitorCommand::RunMonitorButton}, true);
    }
    m_passActive = false;
    Q_EMIT passCompleted(m_clock.monotonic() - passStart);

    if (m_evaluate) {
        co_await m_evaluate();
    }
    co_return PassOutcome::Completed;
}

bool MonitorEngine::UpdateHostRow(ScanResult &result, int n, RowColour colour) {
    HostListModel &rows = m_panel.hostList();
    const int row = n - 1;
    if (!rows.hasRow(row)) {
        // An entry beyond the list's last row is tested all the same; only its
        // row update is skipped.
        return false;
    }
    if (!rows.isTicked(row)) {
        result.Host.clear();
        return false;
    }
    rows.setResult(row, result.Delay, dateTimeText(m_clock.now()), colour);
    return true;
}

QCoro::Task<int> MonitorEngine::onerun(ScanResult &result, int n, qint16 &portAttempts, RunToken pass) {
    ++portAttempts;
    const qint32 port = portAttempts == 1 ? m_settings.PortA : m_settings.PortB;
    m_panel.setStatus(QStringLiteral("Now Testing Host #") + QString::number(n));

    const double waitSeconds = leadingNumber(m_panel.waittimeText()) / 1000.0;

    m_winsock->setLocalPort(0);
    m_winsock->setRemoteHost(result.Host);
    m_winsock->setRemotePort(port);
    m_winsock->Connect();

    // The attempt waits out the whole timeout unless it connects: a refused
    // connection or a failed lookup ends in the error state at once, but is only
    // judged when the time is up.
    const Millis start = co_await WaitForConnect(m_clock, *m_winsock, waitSeconds, pass);
    if (!pass) {
        co_return SocketControl::StateClosed;
    }

    const int state = m_winsock->State();
    m_winsock->Close();
    co_await m_clock.sleep(Millis{0});
    if (!pass) {
        co_return state;
    }

    if (state == SocketControl::StateConnected) {
        const double seconds = static_cast<double>((m_clock.monotonic() - start).count()) / 1000.0;
        result.Delay = QString::number(qRound64(roundHalfEven(seconds, 2) * 1000.0));
    } else {
        result.Delay = QStringLiteral(">") + decimalText(1000.0 * waitSeconds);
    }
    result.Status = SocketStateText(state);
    co_return state;
}

QCoro::Task<> MonitorEngine::PingCheck(ScanResult &result, int n, RunToken pass) {
    Clock &clock = m_clock;
    m_panel.setStatus(QStringLiteral("Now Testing Host #") + QString::number(n));

    const qint32 timeout = toInt32(roundHalfEven(leadingNumber(m_panel.waittimeText())));
    const QString timedOut = QStringLiteral("> ") + QString::number(timeout);
    co_await clock.sleep(Millis{0});
    if (!pass) {
        co_return;
    }

    if (!SocketsInitialize()) {
        result.Status = QStringLiteral("Windows Sockets not responding correctly.");
        co_return;
    }

    const QString address = co_await GetIPFromHostName(result.Host);
    if (!pass) {
        SocketsCleanup();
        co_return;
    }

    EchoReply reply{};
    // An unresolved name goes out as "0", which the echo refuses without sending.
    const QString target = address.isEmpty() ? QStringLiteral("0") : address;
    // A negative timeout would mean an endless wait to the echo service. A
    // Reset ends the echo's wait at once, as it ends the TCP check's.
    const qint32 limit = std::max(timeout, 0);
    const qint32 code = co_await PingHost(clock, target, limit, reply, 255, pass);
    if (!pass) {
        SocketsCleanup();
        co_return;
    }

    if (!address.isEmpty()) {
        result.Status = EchoStatusText(code);
        result.Delay = reply.Status != 0 ? timedOut : QString::number(reply.RoundTripTime);
    } else {
        result.Status = QStringLiteral("~ HostName unresolved..");
        result.Delay = timedOut;
    }
    SocketsCleanup();
}

}  // namespace kox
