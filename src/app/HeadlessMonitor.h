#pragma once

#include "eventlog/EventLog.h"
#include "metrics/MetricsRegistry.h"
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
class MetricsServer;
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
// The metrics are served at `metricsAddress` when one is given, else at the
// settings' "Metrics" when that names one (with the web configuration file
// beside the settings file, when there is one).
//
// SIGTERM and SIGINT end the wait or pass under way and the program with
// status 0; SIGHUP reads the settings file and host file again, between passes.
class HeadlessMonitor : public QObject, private MonitorPanel {
    Q_OBJECT
public:
    explicit HeadlessMonitor(QString appPath, QString metricsAddress = {}, QObject *parent = nullptr);
    ~HeadlessMonitor() override;

    // Reads the settings file and the host file and starts serving the
    // metrics; false, with the reason, when either file cannot be read or the
    // metrics cannot be served.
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
    // Serves the metrics where they are to be served, unless already served
    // there; false, with the reason, when they cannot be.
    bool followMetrics(QString *problem);
    void writeRows(int first, int last);

    QString m_appPath;
    QString m_metricsOption;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<Dialogs> m_dialogs;
    MonitorSettings m_settings;
    EventLog m_log;
    HostListModel m_hosts;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<MonitorEngine> m_engine;
    std::unique_ptr<ServiceAlerts> m_alerts;
    std::unique_ptr<RunLoop> m_runLoop;
    MetricsRegistry m_metrics;
    std::unique_ptr<MetricsServer> m_metricsServer;
    QString m_metricsServed;
    QSocketNotifier *m_signals = nullptr;
    bool m_reloadDue = false;
    bool m_ending = false;
};

}  // namespace kox
