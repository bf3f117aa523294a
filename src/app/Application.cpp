#include "app/Application.h"

#include "alerts/gui/Alerts.h"
#include "common/SystemClock.h"
#include "common/gui/QtDialogs.h"
#include "desktop/DesktopNotifier.h"
#include "desktop/HostCommands.h"
#include "desktop/KeychainSecretStore.h"
#include "desktop/gui/HelpDocuments.h"
#include "eventlog/gui/GraphWindows.h"
#include "eventlog/gui/LogWindowHost.h"
#include "metrics/MetricsFeed.h"
#include "metrics/MetricsServer.h"
#include "monitor/MonitorEngine.h"
#include "monitor/RunLoop.h"
#include "monitor/gui/MonitorIcons.h"
#include "monitor/gui/MonitorTray.h"
#include "monitor/gui/NetView.h"
#include "monitor/gui/frmAbout.h"
#include "monitor/gui/frmSysTray.h"
#include "setup/gui/FrmSetup.h"
#include "tools/bwgraph/gui/BwGraphPage.h"
#include "tools/discover/gui/DiscoverPage.h"
#include "tools/gui/ToolPage.h"
#include "tools/gui/ToolsWindowHost.h"
#include "tools/ping/gui/PingPage.h"
#include "tools/portscan/gui/PortScanPage.h"
#include "tools/script/gui/ScriptPage.h"
#include "tools/snmp/SnmpBrowser.h"
#include "tools/snmp/gui/SnmpPage.h"
#include "tools/trace/gui/TracePage.h"
#include "tools/txrate/gui/TransferRatePage.h"

#include <QApplication>

namespace kox {

Application::Application(QString appPath)
    : Application(std::make_unique<SystemClock>(), std::make_unique<QtDialogs>(), std::move(appPath)) {}

Application::Application(std::unique_ptr<Clock> clock, std::unique_ptr<Dialogs> dialogs, QString appPath)
    : m_ownClock(std::move(clock)),
      m_ownDialogs(std::move(dialogs)),
      m_services{*m_ownClock, *m_ownDialogs},
      m_appPath(std::move(appPath)),
      m_eventLog(m_services.clock, m_sort) {
    build();
}

Application::Application(Services services, QString appPath)
    : m_services(services), m_appPath(std::move(appPath)), m_eventLog(m_services.clock, m_sort) {
    build();
}

Application::~Application() = default;

void Application::build() {
    QApplication::setWindowIcon(MonitorIcons::window());
    // The program may live on in the tray with no window open; it ends through
    // the Exit commands.
    QApplication::setQuitOnLastWindowClosed(false);

    m_secrets = std::make_unique<KeychainSecretStore>();
    m_toolContext.secrets = m_secrets.get();
    m_monitor = std::make_unique<NetView>(m_services, m_settings);
    NetView &monitor = *m_monitor;
    m_engine = std::make_unique<MonitorEngine>(monitor, m_settings, m_eventLog, m_services.clock,
                                               m_services.dialogs);
    m_engine->setDialogParent(&monitor);
    m_alerts = std::make_unique<Alerts>(
        m_services, m_settings, m_eventLog, [this] { m_runLoop->ResetAlertsInStreak(); }, &monitor);
    // The mails read the SMTP login's password from the store at each send.
    m_alerts->setSecretStore(m_secrets.get());
    m_runLoop = std::make_unique<RunLoop>(*m_engine, monitor, m_settings, *m_alerts, m_services.clock);
    feedMetrics(m_metrics, *m_engine, *m_runLoop, *m_alerts);
    m_tray = std::make_unique<MonitorTray>(
        m_services.dialogs, &monitor,
        MonitorTray::Hooks{[&monitor] { monitor.showFromTray(); }, [&monitor] { monitor.close(); },
                           [&monitor](bool on) { monitor.setShowInTrayChecked(on); }});
    m_logWindow = std::make_unique<LogWindowHost>(m_services, m_eventLog, m_sort, m_appPath,
                                                  [&monitor] { return monitor.waittimeText(); });
    // The log window's graphs are its own windows, one per "Graph".
    m_graphs = std::make_unique<GraphWindows>(m_services, m_eventLog);
    m_logWindow->windowLinks().openGraph = [this](QWidget *logWindow, QString host, QString timeoutText) {
        return m_graphs->open(logWindow, std::move(host), std::move(timeoutText));
    };
    // The dialog sits over the Monitor window.
    linkNotices();
    m_setup = std::make_unique<FrmSetup>(m_settings, m_services, *m_alerts, *m_secrets, &monitor);
    QObject::connect(m_setup.get(), &FrmSetup::exited, &monitor, [this, &monitor] {
        followMetricsSetting();
        monitor.Reset();
    });
    buildTools();
    linkMonitor();
}

// The alerts' desktop notices go to the notification service, or to a balloon
// at the tray icon where no service answers; a click on either shows the log.
void Application::linkNotices() {
    m_notifier = std::make_unique<DesktopNotifier>();
    m_notifier->setFallback([this](const QString &title, const QString &text) {
        return m_tray && m_tray->showMessage(title, text);
    });
    const auto showLog = [this] { m_logWindow->showLog(); };
    QObject::connect(m_notifier.get(), &DesktopNotifier::clicked, m_logWindow.get(), showLog);
    QObject::connect(m_tray.get(), &MonitorTray::messageClicked, m_logWindow.get(), showLog);
    m_alerts->setNotifier(m_notifier.get());
}

void Application::buildTools() {
    NetView &monitor = *m_monitor;
    ToolsLinks links;
    links.showInTray = [&monitor] { return monitor.showInTray(); };
    links.showMonitor = [&monitor] { monitor.showFromTray(); };
    links.endProgram = [&monitor] { monitor.Exit(); };
    m_toolsWindow = std::make_unique<ToolsWindowHost>(m_services, m_settings, m_toolsLog, std::move(links),
                                                      [this] { return buildToolPages(); });
}

// The tools' pages in tab order, each handed m_toolContext.
QList<ToolPage *> Application::buildToolPages() {
    auto *snmpPage = new SnmpPage(m_toolContext);
    auto *graphPage = new BwGraphPage(m_toolContext);
    // The graph shares the SNMP socket with the browser, whose tab it disables while it runs.
    QObject::connect(graphPage, &BwGraphPage::snmpBrowserEnabled, snmpPage, &QWidget::setEnabled);
    // The graph's Get IF shows its "***" row in the browser's value list.
    QObject::connect(graphPage, &BwGraphPage::snmpBrowserRow, snmpPage,
                     [snmpPage](const QString &value) { snmpPage->browser().values().insertOnTop(value); });
    return {
        new PortScanPage(m_toolContext),      // PortScan-OX
        new DiscoverPage(m_toolContext),      // Discover-OX
        new PingPage(m_toolContext),          // Ping-OX
        new TracePage(m_toolContext),         // Trace-OX
        snmpPage,                             // SNMP-OX
        graphPage,                            // Graph-OX
        new TransferRatePage(m_toolContext),  // TX Rate-OX
        new ScriptPage(m_toolContext),        // Script-OX
    };
}

void Application::linkMonitor() {
    NetView &monitor = *m_monitor;
    NetViewLinks &links = monitor.links();
    links.netRun = [this]() -> QCoro::Task<> { co_await m_engine->NetRun(); };
    links.startRunLoop = [this] { return m_runLoop->StartRunLoop(); };
    links.beginRunMonitor = [this] { m_runLoop->clearForRunMonitor(); };
    links.resetRun = [this] {
        m_runLoop->Reset();
        m_engine->stopPass();
    };
    links.clearPassFailed = [this] { m_engine->clearPassFailed(); };
    links.passRunning = [this] { return m_engine->passRunning(); };
    links.monitoring = [this] { return m_engine->passRunning() || m_runLoop->running(); };
    links.monitoringStopped = [this](const QString &why) {
        if (m_tray) {
            m_tray->setStoppedReason(why);
        }
        if (!why.isEmpty()) {
            m_eventLog.Errorlog(ScanResult{why, QString(), QString(), QString()});
        }
    };
    links.showLog = [this] { m_logWindow->showLog(); };
    links.showTools = [this] { m_toolsWindow->showTools(); };
    links.closeLog = [this] { m_logWindow->closeLog(); };
    links.showSetup = [this] { m_setup->showSetup(); };
    links.showAbout = [this, &monitor] { frmAbout::showAbout(m_services.dialogs, &monitor); };
    links.trayChanged = [this](bool on) { m_tray->showInTray(on); };
    links.trayActive = [this] { return m_tray->active(); };
    links.closeTray = [this] { m_tray->remove(); };
    links.hostCommand = [this, &monitor](HostCommand command, QString host, bool rowSelected) {
        return RunHostCommand(m_services.dialogs, &monitor, HostMenu::Monitor, command, host, rowSelected);
    };
    links.openDocument = [this, &monitor](const QString &name, RunToken token) {
        openHelpDocument(m_services.clock, m_services.dialogs, &monitor, std::move(token), m_settings.AppPath,
                         name);
    };
    links.endProgram = [] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    };
}

void Application::followMetricsSetting() {
    const QString address = m_settings.Metrics;
    if (m_metricsServer && address == m_metricsServed) {
        return;
    }
    m_metricsServer.reset();
    m_metricsServed = address;
    if (address.isEmpty()) {
        return;
    }
    auto server =
        std::make_unique<MetricsServer>(m_services.clock, [this] { return m_metrics.exposition(); });
    QString error;
    if (!server->start(address, metricsWebConfigIn(m_settings.AppPath), &error)) {
        m_eventLog.Errorlog(ScanResult{QStringLiteral("The metrics cannot be served: ") + error, QString(),
                                       QString(), QString()});
        return;
    }
    m_metricsServer = std::move(server);
}

QCoro::Task<> Application::start() {
    QCoro::Task<> loading = m_monitor->Load(m_appPath);
    // The load has read the settings before its first wait.
    followMetricsSetting();
    return loading;
}

}  // namespace kox
