#pragma once

#include "common/Clock.h"
#include "common/ClockTicker.h"
#include "common/RunSource.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

namespace kox {

class AlertActions;
class MonitorEngine;
class MonitorPanel;
struct MonitorSettings;

// Minute boundaries between two times: whole minutes between them after dropping
// the seconds of both (09:30:59 to 09:31:00 is 1, 09:30:00 to 09:30:59 is 0).
// Counted in UTC, so that a change of the local offset (daylight saving) in
// between adds or takes no hour.
qint64 minuteBoundaries(const QDateTime &from, const QDateTime &to);

// Run Monitor: repeats the pass every RunInt minutes, counted from the end of one
// pass to the start of the next, shows the count and the time to the next pass,
// and after every pass decides whether failures have lasted long enough for an
// alert by e-mail and/or pager.
//
// The run loop hooks its alert evaluation into the engine, so every pass (Run
// Once too) ends with it. The engine, panel, settings, alerts and clock must
// outlive the run loop.
class RunLoop : public QObject {
    Q_OBJECT
public:
    static constexpr Millis TimerInterval{5000};

    RunLoop(MonitorEngine &engine, MonitorPanel &panel, MonitorSettings &settings, AlertActions &alerts,
            Clock &clock, QObject *parent = nullptr);
    ~RunLoop() override;

    // The first pass at once, then the timer (or, with RunInt 0, the single-pass
    // status). The caller has set Schedule to 2 and cleared the counters it owns.
    QCoro::Task<> StartRunLoop();

    // The tick of Timer1. Also called directly after a pass to refresh the texts;
    // only a tick of the timer itself starts a pass.
    QCoro::Task<> Timer1Timer();

    // The alert evaluation at the end of every pass.
    QCoro::Task<> EvaluatePass();

    // The window's Reset: Timer1 off, the next-scan line hidden, TimerPasses and
    // AlertsInStreak back to 0, a pending recovery notice forgotten. A loop
    // waiting on a pass under way does not go on.
    void Reset();
    // Run Monitor starts its loop afresh: FailStreak and TimerPasses to 0.
    void clearForRunMonitor();
    // The pager dialer's reset after a failed call: the next occasion sends again.
    void ResetAlertsInStreak() { m_alertsInStreak = 0; }

    bool timerEnabled() const { return m_timer1.isActive(); }
    // Run Monitor is on: from its start until a Reset, or until its single
    // pass (RunInt 0) has ended.
    bool running() const { return m_running; }
    qint32 TimerPasses() const { return m_timerPasses; }
    qint16 FailStreak() const { return m_failStreak; }
    void setFailStreak(qint16 value) { m_failStreak = value; }
    qint32 AlertsInStreak() const { return m_alertsInStreak; }
    // An alert went out and no clean pass has followed yet.
    bool recoveryPending() const { return m_recoveryPending; }
    // The end of the last pass of the loop, as shown and stored: date-time text.
    QString LastPassEnd() const;

private:
    void enableTimer();
    void disableTimer();
    // The tick's work; a pass is started only when `mayRunPass`.
    QCoro::Task<> tick(bool mayRunPass);
    void markPassEnd();
    // Every host that failed a pass since the alert, once each, in the order
    // they first failed.
    void noteHostsDown(const QStringList &hosts);
    // The first clean pass after an alert: the recovery notice, when wanted.
    QCoro::Task<> recover();
    // A status text of the loop, with the ICMP notice of the pass just ended.
    void setLoopStatus(const QString &text);

    MonitorEngine &m_engine;
    MonitorPanel &m_panel;
    MonitorSettings &m_settings;
    AlertActions &m_alerts;
    Clock &m_clock;

    ClockTicker m_timer1;
    // The loop under way: Reset and the run loop's end end it.
    RunSource m_loops;
    // The run loop's own life: only its end ends it.
    RunSource m_life;

    QDateTime m_lastPassEnd;      // wall time, for the texts
    Millis m_lastPassEndMono{0};  // the same moment on the monotonic clock, for the interval
    qint32 m_timerPasses = 0;
    qint16 m_failStreak = 0;
    qint32 m_alertsInStreak = 0;
    bool m_recoveryPending = false;
    bool m_running = false;
    QStringList m_hostsDown;  // since the alert, while a recovery is pending
};

}  // namespace kox
