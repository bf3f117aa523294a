#include "monitor/RunLoop.h"

#include "alerts/AlertActions.h"
#include "common/DateTimeText.h"
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorPanel.h"
#include "store/MonitorSettings.h"

#include <QSet>

#include <limits>

namespace kox {

namespace {

qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

qint64 minuteBoundaries(const QDateTime &from, const QDateTime &to) {
    const auto minuteOf = [](const QDateTime &t) { return floorDiv(t.toSecsSinceEpoch(), 60); };
    return minuteOf(to) - minuteOf(from);
}

RunLoop::RunLoop(MonitorEngine &engine, MonitorPanel &panel, MonitorSettings &settings, AlertActions &alerts,
                 Clock &clock, QObject *parent)
    : QObject(parent),
      m_engine(engine),
      m_panel(panel),
      m_settings(settings),
      m_alerts(alerts),
      m_clock(clock),
      m_timer1(clock) {
    m_engine.setPassEvaluation([this] { return EvaluatePass(); });
}

RunLoop::~RunLoop() {
    disableTimer();
    m_engine.setPassEvaluation({});
}

QString RunLoop::LastPassEnd() const {
    return m_lastPassEnd.isValid() ? dateTimeText(m_lastPassEnd) : QString();
}

void RunLoop::markPassEnd() {
    m_lastPassEnd = m_clock.now();
    m_lastPassEndMono = m_clock.monotonic();
}

void RunLoop::enableTimer() {
    if (m_timer1.isActive()) {
        return;
    }
    // Periodic: the next tick is due one interval after this one, unless the
    // tick turns the timer off for its pass.
    m_timer1.start(TimerInterval, [this] { tick(true); });
}

void RunLoop::disableTimer() {
    m_timer1.stop();
}

void RunLoop::Reset() {
    m_loops.end();
    m_running = false;
    m_timerPasses = 0;
    m_alertsInStreak = 0;
    m_recoveryPending = false;
    m_hostsDown.clear();
    disableTimer();
    m_panel.setNextScanVisible(false);
}

void RunLoop::clearForRunMonitor() {
    m_failStreak = 0;
    m_timerPasses = 0;
}

void RunLoop::setLoopStatus(const QString &text) {
    // The pass said once why its ICMP checks cannot work; the count that
    // follows it at once, and again at every tick, must not hide that.
    const QString &notice = m_engine.passNotice();
    m_panel.setStatus(notice.isEmpty() ? text : text + QStringLiteral(" - ") + notice);
}

QCoro::Task<> RunLoop::StartRunLoop() {
    const RunToken loop = m_loops.token();
    m_running = true;

    const MonitorEngine::PassOutcome outcome = co_await m_engine.NetRun();
    if (!loop) {
        co_return;
    }
    if (outcome != MonitorEngine::PassOutcome::Completed) {
        m_running = false;
        co_return;
    }

    if (m_settings.RunInt != 0) {
        enableTimer();
        markPassEnd();
        co_await tick(false);
    } else {
        m_running = false;
        setLoopStatus(QStringLiteral("Scans Completed: 1"));
    }
}

QCoro::Task<> RunLoop::Timer1Timer() {
    return tick(false);
}

QCoro::Task<> RunLoop::tick(bool mayRunPass) {
    const RunToken loop = m_loops.token();

    while (true) {
        if (m_settings.Schedule != 2) {
            co_return;
        }
        setLoopStatus(QStringLiteral("Scans Completed: ") + QString::number(qint64(m_timerPasses) + 1));
        m_panel.setNextScanVisible(true);

        const Millis interval{qint64(m_settings.RunInt) * 60 * 1000};
        const Millis remaining = interval - (m_clock.monotonic() - m_lastPassEndMono);
        if (remaining.count() > 0) {
            const QDateTime now = m_clock.now();
            const QDateTime next = now.addMSecs(remaining.count());
            const qint64 minutes = std::max<qint64>(1, minuteBoundaries(now, next));
            m_panel.setNextScanText(QStringLiteral(" Next Scan in < ") + QString::number(minutes) +
                                    QStringLiteral(" Minutes"));
            co_return;
        }
        // Only the timer's own tick starts a pass; the refresh right after a pass
        // does not, so a negative interval cannot chain passes without a pause.
        if (remaining.count() == 0 || !mayRunPass) {
            co_return;
        }

        disableTimer();
        m_panel.setNextScanVisible(false);
        ++m_timerPasses;
        const MonitorEngine::PassOutcome outcome = co_await m_engine.NetRun();
        if (!loop) {
            co_return;
        }
        if (outcome != MonitorEngine::PassOutcome::Completed) {
            m_running = false;
            co_return;
        }
        enableTimer();
        markPassEnd();
        mayRunPass = false;
    }
}

void RunLoop::noteHostsDown(const QStringList &hosts) {
    // A set for the look-ups: a large host list failing whole stays linear.
    QSet<QString> noted(m_hostsDown.cbegin(), m_hostsDown.cend());
    for (const QString &host : hosts) {
        if (!noted.contains(host)) {
            noted.insert(host);
            m_hostsDown << host;
        }
    }
}

QCoro::Task<> RunLoop::recover() {
    // Only hosts checked in this pass have answered: one unticked or taken out
    // of the host file since has not come back. With none left there is
    // nothing to report, and the notice is dropped all the same.
    const QStringList &answeringList = m_engine.passAnsweringHosts();
    const QSet<QString> answering(answeringList.cbegin(), answeringList.cend());
    QStringList hostsBack;
    for (const QString &host : std::as_const(m_hostsDown)) {
        if (answering.contains(host)) {
            hostsBack << host;
        }
    }
    m_recoveryPending = false;
    m_hostsDown.clear();
    if (m_settings.Recover != 1 || hostsBack.isEmpty()) {
        co_return;
    }
    AlertActions &alerts = m_alerts;
    co_await alerts.SendRecovery(std::move(hostsBack));
}

QCoro::Task<> RunLoop::EvaluatePass() {
    // A Reset while the mail goes out does not hold back the pager call.
    const RunToken alive = m_life.token();

    if (m_settings.Schedule != 2 || !m_engine.PassFailed()) {
        m_alertsInStreak = 0;
        m_failStreak = 0;
        m_engine.clearPassFailed();
        if (m_settings.Schedule == 2 && m_recoveryPending) {
            co_await recover();
        }
        co_return;
    }
    if (m_recoveryPending) {
        noteHostsDown(m_engine.passFailingHosts());
    }
    if (m_failStreak == std::numeric_limits<qint16>::max()) {
        // Only an NTFY no streak can reach gets here: the count stays at its
        // largest value and no alert is raised.
        m_engine.clearPassFailed();
        co_return;
    }
    ++m_failStreak;
    if (m_failStreak == m_settings.NTFY) {
        ++m_alertsInStreak;
        if (m_settings.oneMail == 1 && m_alertsInStreak > 1) {
            m_failStreak = 0;
            m_engine.clearPassFailed();
            co_return;
        }
        m_panel.setStatus(QStringLiteral("* Sending Error Notification *"));
        // The counters are settled before the alerts run: the window stays live
        // while they send, and a pass started meanwhile must count on its own.
        m_failStreak = 0;
        m_engine.clearPassFailed();
        AlertActions &alerts = m_alerts;
        alerts.setFailingHosts(m_engine.passFailingHosts());
        if (m_settings.Email == 1 || m_settings.Page == 1) {
            // Set before anything is sent: a Reset while the alert goes out
            // forgets it again.
            if (!m_recoveryPending) {
                m_recoveryPending = true;
                m_hostsDown.clear();
            }
            noteHostsDown(m_engine.passFailingHosts());
        }
        if (m_settings.Email == 1) {
            co_await alerts.SendEmail();
            if (!alive) {
                co_return;
            }
        }
        if (m_settings.Page == 1) {
            co_await alerts.Calling();
        }
        co_return;
    }
    m_engine.clearPassFailed();
}

}  // namespace kox
