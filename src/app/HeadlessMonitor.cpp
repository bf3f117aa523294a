#include "app/HeadlessMonitor.h"

#include "alerts/ServiceAlerts.h"
#include "common/Dialogs.h"
#include "common/SystemClock.h"
#include "desktop/KeychainSecretStore.h"
#include "eventlog/LogText.h"
#include "metrics/MetricsFeed.h"
#include "metrics/MetricsServer.h"
#include "monitor/MonitorEngine.h"
#include "monitor/RunLoop.h"
#include "store/HostFile.h"
#include "store/SettingsStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kox {

namespace {

// The timeout of a check in milliseconds: what the Monitor window's box holds
// until the user types another.
const QString CheckTimeout = QStringLiteral("2000");

// The signal handler's end of the pipe to the event loop.
int signalPipe[2] = {-1, -1};

void onSignal(int number) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// Messages go to standard error and are answered at once; there is no one to
// choose a file or a printer.
class StderrDialogs final : public Dialogs {
public:
    QCoro::Task<Answer> message(QWidget *, QString text, QString, Icon, Buttons buttons) override {
        std::fprintf(stderr, "korvane-ox: %s\n", qPrintable(text));
        std::fflush(stderr);
        co_return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::No : Answer::Ok;
    }
    QCoro::Task<QString> openFileName(QWidget *, QString, QString, QString) override { co_return {}; }
    QCoro::Task<QString> saveFileName(QWidget *, QString, QString, QString, bool) override { co_return {}; }
    QCoro::Task<bool> printSetup(QWidget *, QPrinter &) override { co_return false; }
};

void warn(const QString &text) {
    std::fprintf(stderr, "korvane-ox: %s\n", qPrintable(text));
    std::fflush(stderr);
}

// Both files as the desktop program's start-up reads them, into `settings`.
bool readFiles(const QString &appPath, MonitorSettings &settings, QList<HostEntry> &hosts, QString *problem) {
    const QString iniFile = appPath + QStringLiteral("/Korvane.ini");
    const QFileInfo ini(iniFile);
    if (!ini.isFile() || !ini.isReadable()) {
        *problem = QStringLiteral("cannot read the settings file ") + iniFile;
        return false;
    }
    QString settingsProblem;
    LoadSettings(settings, appPath, &settingsProblem);
    if (!settingsProblem.isEmpty()) {
        *problem = settingsProblem;
        return false;
    }
    QString refusal;
    const std::optional<QList<HostEntry>> entries = ReadHostFile(settings.HostFile, &refusal);
    if (!entries) {
        *problem =
            refusal.isEmpty() ? QStringLiteral("cannot read the host file ") + settings.HostFile : refusal;
        return false;
    }
    if (!refusal.isEmpty()) {
        // Lines left out for their length: the rest of the list is checked.
        warn(refusal);
    }
    hosts = *entries;
    return true;
}

}  // namespace

HeadlessMonitor::HeadlessMonitor(QString appPath, QString metricsAddress, QObject *parent)
    : QObject(parent),
      m_appPath(std::move(appPath)),
      m_metricsOption(std::move(metricsAddress)),
      m_clock(std::make_unique<SystemClock>()),
      m_dialogs(std::make_unique<StderrDialogs>()),
      m_log(*m_clock),
      m_secrets(std::make_unique<KeychainSecretStore>()) {
    MonitorPanel &panel = *this;
    m_engine = std::make_unique<MonitorEngine>(panel, m_settings, m_log, *m_clock, *m_dialogs);
    m_alerts = std::make_unique<ServiceAlerts>(*m_clock, m_settings, m_log,
                                               [this] { m_runLoop->ResetAlertsInStreak(); });
    m_alerts->setSecretStore(m_secrets.get());
    m_runLoop = std::make_unique<RunLoop>(*m_engine, panel, m_settings, *m_alerts, *m_clock);
    feedMetrics(m_metrics, *m_engine, *m_runLoop, *m_alerts);
    // The files are read again between passes: after the alert evaluation
    // that ends a pass, before the wait for the next.
    m_engine->setPassEvaluation([this]() -> QCoro::Task<> {
        co_await m_runLoop->EvaluatePass();
        if (m_reloadDue) {
            reload();
        }
    });
    connect(&m_log, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { writeRows(first, last); });
    watchSignals();
}

HeadlessMonitor::~HeadlessMonitor() {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    // The endpoint goes first, then the run loop: it unhooks itself from the engine.
    m_metricsServer.reset();
    m_runLoop.reset();
    m_engine->setPassEvaluation({});
}

QString HeadlessMonitor::waittimeText() const {
    return CheckTimeout;
}

bool HeadlessMonitor::load(QString *problem) {
    MonitorSettings settings;
    QList<HostEntry> hosts;
    if (!readFiles(m_appPath, settings, hosts, problem)) {
        return false;
    }
    m_settings = settings;
    m_hosts.clear();
    for (const HostEntry &entry : hosts) {
        m_hosts.appendEntry(entry);
    }
    m_hosts.setAllTicked(true);
    return followMetrics(problem);
}

QCoro::Task<> HeadlessMonitor::start() {
    // As Run Monitor starts it, without writing the run mode to the file.
    m_settings.Schedule = 2;
    m_runLoop->clearForRunMonitor();
    co_await m_runLoop->StartRunLoop();
    if (!m_runLoop->timerEnabled() && !m_engine->passRunning()) {
        // A single pass (RunInt 0) is the whole run.
        end(0);
    }
}

QCoro::Task<> HeadlessMonitor::Reset() {
    // The engine has said why on standard error.
    m_runLoop->Reset();
    end(1);
    co_return;
}

void HeadlessMonitor::end(int status) {
    // The first reason to end is the one the program ends with.
    if (!m_ending) {
        m_ending = true;
        QCoreApplication::exit(status);
    }
}

void HeadlessMonitor::reload() {
    m_reloadDue = false;
    MonitorSettings settings;
    QList<HostEntry> hosts;
    QString problem;
    if (!readFiles(m_appPath, settings, hosts, &problem)) {
        warn(problem + QStringLiteral("; the monitor goes on with the files it read before"));
        return;
    }
    m_settings = settings;
    m_settings.Schedule = 2;
    m_hosts.clear();
    for (const HostEntry &entry : hosts) {
        m_hosts.appendEntry(entry);
    }
    m_hosts.setAllTicked(true);
    if (!followMetrics(&problem)) {
        warn(problem);
    }
}

bool HeadlessMonitor::followMetrics(QString *problem) {
    const QString address = m_metricsOption.isEmpty() ? m_settings.Metrics : m_metricsOption;
    if (m_metricsServer && address == m_metricsServed) {
        return true;
    }
    m_metricsServer.reset();
    m_metricsServed = address;
    if (address.isEmpty()) {
        return true;
    }
    auto server = std::make_unique<MetricsServer>(*m_clock, [this] { return m_metrics.exposition(); });
    QString error;
    if (!server->start(address, metricsWebConfigIn(m_appPath), &error)) {
        *problem = QStringLiteral("the metrics cannot be served: ") + error;
        return false;
    }
    m_metricsServer = std::move(server);
    return true;
}

void HeadlessMonitor::writeRows(int first, int last) {
    for (int row = first; row <= last; ++row) {
        const QByteArray line = savedLogLine(m_log.row(row).cells).toUtf8() + '\n';
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    }
    std::fflush(stdout);
}

void HeadlessMonitor::watchSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        warn(QStringLiteral("cannot watch for signals; SIGTERM ends the program at once"));
        return;
    }
    m_signals = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_signals, &QSocketNotifier::activated, this, &HeadlessMonitor::takeSignal);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(number, &action, nullptr);
    }
}

void HeadlessMonitor::takeSignal() {
    unsigned char byte = 0;
    while (::read(signalPipe[0], &byte, 1) == 1) {
        if (byte == SIGHUP) {
            // Between passes at once; during a pass once it has ended.
            m_reloadDue = true;
            if (!m_engine->passRunning()) {
                reload();
            }
        } else {
            // The wait or pass under way ends at once, and the program with it.
            m_runLoop->Reset();
            m_engine->stopPass();
            end(0);
        }
    }
}

}  // namespace kox
