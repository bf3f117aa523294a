#pragma once

#include "eventlog/EventLog.h"
#include "monitor/HostListModel.h"
#include "monitor/MonitorPanel.h"
#include "store/MonitorSettings.h"

#include <QObject>
#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

class QSocketNotifier;

namespace kox {

class Clock;
class Dialogs;
class MonitorEngine;
class RunLoop;
class SecretStore;
class ServiceAlerts;

// The monitor without windows, as a service runs it: the settings file and
// host file of the program directory, the run loop started at once, the same
// engine and alerts (mail, pager or SMS; no desktop notices), and every event
// log row written to standard output as the saved log lays it out. It reads
// its files and never writes them.
//
// SIGTERM and SIGINT end the wait or pass under way and the program with
// status 0; SIGHUP reads the settings file and host file again, between passes.
class HeadlessMonitor : public QObject, private MonitorPanel {
    Q_OBJECT
public:
    explicit HeadlessMonitor(QString appPath, QObject *parent = nullptr);
    ~HeadlessMonitor() override;

    // Reads the settings file and the host file; false, with the reason, when
    // either cannot be read.
    bool load(QString *problem);
    // The run loop, from its first pass; the program ends with status 0 when
    // a loop of a single pass (RunInt 0) has ended.
    QCoro::Task<> start();

private:
    // The panel the engine and run loop write into: the host list, and the
    // timeout the Monitor window's box starts with.
    HostListModel &hostList() override { return m_hosts; }
    QString waittimeText() const override;
    void setStatus(const QString &) override {}
    void setNextScanText(const QString &) override {}
    void setNextScanVisible(bool) override {}
    void setCommandEnabled(MonitorCommand, bool) override {}
    // The engine's reset after it could not open the host file: the program ends.
    QCoro::Task<> Reset() override;

    // Ends the program's event loop with `status`, unless it is ending already.
    void end(int status);
    void watchSignals();
    void takeSignal();
    void reload();
    void writeRows(int first, int last);

    QString m_appPath;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<Dialogs> m_dialogs;
    MonitorSettings m_settings;
    EventLog m_log;
    HostListModel m_hosts;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<MonitorEngine> m_engine;
    std::unique_ptr<ServiceAlerts> m_alerts;
    std::unique_ptr<RunLoop> m_runLoop;
    QSocketNotifier *m_signals = nullptr;
    bool m_reloadDue = false;
    bool m_ending = false;
};

}  // namespace kox
