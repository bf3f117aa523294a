#pragma once

#include "common/Clock.h"
#include "common/RunSource.h"
#include "common/ScanResult.h"
#include "monitor/HostListModel.h"
#include "monitor/MonitorPanel.h"
#include "probes/IcmpNotice.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <initializer_list>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace kox {

class Dialogs;
class EventLog;
class SocketControl;
struct MonitorSettings;

// One scan pass over the host file: every ticked host is checked in file order,
// by ICMP echo or by a TCP connection to PortA and then PortB, its row in the
// Monitor window coloured by the outcome, and failures (and, when wanted,
// successes) written to the event log.
//
// The engine drives the window only through MonitorPanel and its host list. The
// panel, settings, log, clock and dialogs must outlive the engine; the engine may
// be destroyed in the middle of a pass (the pass then ends at its next wait
// without touching anything).
class MonitorEngine : public QObject {
    Q_OBJECT
public:
    enum class PassOutcome {
        Completed,   // every entry handled, alert evaluation done
        NoHostFile,  // the host file could not be opened; the window was reset
        Stopped,     // stopPass() ended it early; nothing evaluated
    };

    MonitorEngine(MonitorPanel &panel, MonitorSettings &settings, EventLog &log, Clock &clock,
                  Dialogs &dialogs, QObject *parent = nullptr);
    ~MonitorEngine() override;

    // Parent of the engine's message box (the Monitor window); may stay null.
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }

    // Runs after every completed pass: the run loop's alert evaluation.
    void setPassEvaluation(std::function<QCoro::Task<>()> evaluate) { m_evaluate = std::move(evaluate); }

    // One pass, with the enabled state of the run commands set and restored.
    QCoro::Task<PassOutcome> NetRun();

    // What the window's Reset and Stop ask of a running pass: close Winsock1
    // and stop testing further hosts. The rows already checked keep their
    // results; the row under test gets back what it showed before the pass
    // reached it. Tools and Setup are given back at once; the pass ends at its
    // next wait, without error and without touching the rows or the status
    // line again.
    void stopPass();

    bool passRunning() const { return m_passActive; }
    bool PassFailed() const { return m_passFailed; }
    // The ICMP notice the last completed pass said in the status line; empty
    // when it said none. The run loop's status texts carry it, so that it
    // stays in view until the next pass.
    const QString &passNotice() const { return m_passNotice; }
    void clearPassFailed() { m_passFailed = false; }
    // The hosts whose check failed in the pass under way or the last one, in
    // host-file order (a host listed twice fails twice).
    const QStringList &passFailingHosts() const { return m_passFailingHosts; }
    // The hosts whose check succeeded in the pass under way or the last one.
    const QStringList &passAnsweringHosts() const { return m_passAnsweringHosts; }

    // The TCP socket of the check; exposed for the window's Exit and for tests.
    SocketControl &Winsock1() { return *m_winsock; }

Q_SIGNALS:
    // For observers such as the metrics, emitted as the pass goes; nothing of
    // the pass depends on them. The entries of the host file as the pass read
    // them, before the first check.
    void passBegun(const QList<kox::HostEntry> &entries);
    // Entry `index` (from 0, in file order) has been checked: whether it
    // failed, how long the check took and when it ended.
    void hostChecked(int index, bool failed, kox::Millis duration, const QDateTime &finished);
    // A pass has handled every entry, before the alert evaluation.
    void passCompleted(kox::Millis duration);

private:
    // Writes the result into row n; an unticked row is left alone and clears
    // result.Host, so that its host is skipped. True when the row was written.
    bool UpdateHostRow(ScanResult &result, int n, RowColour colour);
    QCoro::Task<int> onerun(ScanResult &result, int n, qint16 &portAttempts, RunToken pass);
    QCoro::Task<> PingCheck(ScanResult &result, int n, RunToken pass);
    void setCommands(std::initializer_list<MonitorCommand> commands, bool enabled);

    MonitorPanel &m_panel;
    MonitorSettings &m_settings;
    EventLog &m_log;
    Clock &m_clock;
    Dialogs &m_dialogs;
    QWidget *m_dialogParent = nullptr;
    SocketControl *m_winsock;
    std::function<QCoro::Task<>()> m_evaluate;

    // The row the pass is testing, with what it showed before it turned amber.
    struct TestedRow {
        int row = -1;
        HostRow before;
    };
    std::optional<TestedRow> m_tested;

    bool m_passActive = false;
    bool m_passFailed = false;
    // The pass under way: stopPass() and the engine's end end it.
    RunSource m_passes;
    // The engine's own life: only its end ends it.
    RunSource m_life;
    IcmpNotice m_icmpNotice;  // why ICMP cannot work, said once per run
    QString m_passNotice;
    QStringList m_passFailingHosts;
    QStringList m_passAnsweringHosts;
};

}  // namespace kox
