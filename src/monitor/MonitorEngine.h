#pragma once

#include "common/Clock.h"
#include "common/ScanResult.h"
#include "monitor/HostListModel.h"
#include "monitor/MonitorPanel.h"
#include "probes/IcmpNotice.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <initializer_list>
#include <memory>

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

    // What the window's Reset asks of a running pass: close Winsock1 and stop
    // testing further hosts. The pass ends at its next wait, without error and
    // without touching the rows or the status line again.
    void stopPass();

    bool passRunning() const { return m_activePass != 0; }
    bool PassFailed() const { return m_passFailed; }
    void clearPassFailed() { m_passFailed = false; }

    // The TCP socket of the check; exposed for the window's Exit and for tests.
    SocketControl &Winsock1() { return *m_winsock; }

Q_SIGNALS:
    // Emitted by stopPass(); waits of the pass listen to it.
    void stopRequested();

private:
    // A pass is identified by a serial; stopPass() bumps m_passSerial, so a pass
    // whose serial no longer matches has been stopped.
    bool stopped(quint64 pass) const { return pass != m_passSerial; }

    // Writes the result into row n; an unticked row is left alone and clears
    // result.Host, so that its host is skipped. True when the row was written.
    bool UpdateHostRow(ScanResult &result, int n, RowColour colour);
    QCoro::Task<int> onerun(ScanResult &result, int n, qint16 &portAttempts, quint64 pass);
    QCoro::Task<> PingCheck(ScanResult &result, int n, quint64 pass);
    // Waits until Winsock1 changes state, the pass is stopped, or `timeout` passes.
    QCoro::Task<> waitForSocket(Millis timeout);
    void setCommands(std::initializer_list<MonitorCommand> commands, bool enabled);
    PassOutcome endStopped(quint64 pass);

    MonitorPanel &m_panel;
    MonitorSettings &m_settings;
    EventLog &m_log;
    Clock &m_clock;
    Dialogs &m_dialogs;
    QWidget *m_dialogParent = nullptr;
    SocketControl *m_winsock;
    std::function<QCoro::Task<>()> m_evaluate;

    quint64 m_passSerial = 0;
    quint64 m_activePass = 0;  // serial of the pass in progress, 0 when none
    bool m_passFailed = false;
    IcmpNotice m_icmpNotice;  // why ICMP cannot work, said once per run
    // Cleared when the engine is destroyed; suspended passes hold a copy.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace kox
