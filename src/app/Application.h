#pragma once

#include "common/Services.h"
#include "eventlog/EventLog.h"
#include "eventlog/SortSettings.h"
#include "metrics/MetricsRegistry.h"
#include "snmp/SnmpSession.h"
#include "store/MonitorSettings.h"
#include "tools/ToolContext.h"
#include "tools/ToolsLog.h"

#include <QList>
#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

namespace kox {

class Alerts;
class Clock;
class DesktopNotifier;
class Dialogs;
class FrmSetup;
class GraphWindows;
class LogWindowHost;
class MetricsServer;
class MonitorEngine;
class MonitorTray;
class NetView;
class RunLoop;
class SecretStore;
class ToolPage;
class ToolsWindowHost;

// The program put together in one place: the clock and dialogs, the one
// settings record, the sort settings shared by the logs, the event log, and
// every window with the links between them. No window builds a neighbour; each
// is handed what it uses here. The Tools window joins the same way: built here,
// with a links record of what it uses of the Monitor window (Show in Tray, its
// show, the program's end), the tools log, and the tools' pages in tab order.
class Application {
public:
    // The program in the program directory `appPath` (settings file, host file,
    // help documents), with the system clock and the real dialogs.
    explicit Application(QString appPath);
    // With services from outside (tests: simulated time, scripted dialogs),
    // which must outlive the program.
    Application(Services services, QString appPath);
    ~Application();

    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    // The start-up: the Monitor window loads its settings and host list and
    // shows itself.
    QCoro::Task<> start();

    MonitorSettings &settings() { return m_settings; }
    EventLog &eventLog() { return m_eventLog; }
    ToolsLog &toolsLog() { return m_toolsLog; }
    ToolsWindowHost &tools() { return *m_toolsWindow; }
    NetView &monitor() { return *m_monitor; }
    FrmSetup &setup() { return *m_setup; }
    MonitorTray &tray() { return *m_tray; }
    // The desktop notices of the alerts; a click on one shows the log window.
    DesktopNotifier &notifier() { return *m_notifier; }
    // The monitor's results as metrics; served while "Metrics" names an address.
    MetricsRegistry &metrics() { return m_metrics; }
    // The endpoint serving them; null while none is served.
    MetricsServer *metricsServer() { return m_metricsServer.get(); }

private:
    Application(std::unique_ptr<Clock> clock, std::unique_ptr<Dialogs> dialogs, QString appPath);
    void build();
    void linkMonitor();
    void linkNotices();
    void buildTools();
    QList<ToolPage *> buildToolPages();
    // Serves the metrics at "Metrics" (with the web configuration file beside
    // the settings file, when there is one) unless already served there; an
    // address that cannot be served is said in the event log.
    void followMetricsSetting();

    std::unique_ptr<Clock> m_ownClock;
    std::unique_ptr<Dialogs> m_ownDialogs;
    Services m_services;
    QString m_appPath;
    MonitorSettings m_settings;
    // One sort state for the event log and its window's column sort: every new
    // row puts the log back to newest first and resets the direction the next
    // column click starts from.
    SortSettings m_sort;
    EventLog m_eventLog;
    // The Tools window's log lasts as long as the window stays loaded; the
    // tools write into it through their context.
    ToolsLog m_toolsLog{m_services.clock, m_sort};
    // The Tools window's one SNMP session (its socket `Winsock2`), shared by
    // the SNMP tools.
    SnmpSession m_snmp{m_services.clock};
    ToolContext m_toolContext{
        m_services, m_settings,
        [this](const QString &code, const ScanResult &result) { m_toolsLog.WritelOg(code, result); }, &m_snmp,
        [this] { m_toolsLog.removeTop(); }};

    // Fed by the engine, the run loop and the alerts from the start, whether
    // served or not.
    MetricsRegistry m_metrics;
    // The address served at, as the setting said it.
    QString m_metricsServed;

    // Built in the order they depend on each other and destroyed in the reverse
    // order: the Monitor window is the panel the pass and the run loop write into.
    // The desktop's secret store: Setup keeps the SMTP password there, the
    // alerts read it when they send.
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<DesktopNotifier> m_notifier;
    std::unique_ptr<NetView> m_monitor;
    std::unique_ptr<MonitorEngine> m_engine;
    std::unique_ptr<Alerts> m_alerts;
    std::unique_ptr<RunLoop> m_runLoop;
    std::unique_ptr<MonitorTray> m_tray;
    std::unique_ptr<GraphWindows> m_graphs;
    std::unique_ptr<LogWindowHost> m_logWindow;
    std::unique_ptr<FrmSetup> m_setup;
    std::unique_ptr<ToolsWindowHost> m_toolsWindow;
    // Goes first: it reads the run loop's streak at every scrape.
    std::unique_ptr<MetricsServer> m_metricsServer;
};

}  // namespace kox
