#include "support/NotificationBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>

namespace kox::test {

namespace {
int busCount = 0;

void stop(QProcess &process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}
}  // namespace

NotificationBus::NotificationBus(bool withService) {
    m_ready = startDaemon() && (!withService || startService());
}

NotificationBus::~NotificationBus() {
    if (!m_connectionName.isEmpty()) {
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
    if (m_service.state() != QProcess::NotRunning) {
        m_service.closeWriteChannel();
        if (!m_service.waitForFinished(2000)) {
            stop(m_service);
        }
    }
    stop(m_daemon);
}

bool NotificationBus::startDaemon() {
    // A bus of the test's own: no service directories, so no notification
    // program of the machine is started on demand.
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write ") + config;
        return false;
    }
    file.write(
        QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig>\n"
                       "  <type>session</type>\n"
                       "  <listen>unix:dir=%1</listen>\n"
                       "  <auth>EXTERNAL</auth>\n"
                       "  <policy context=\"default\">\n"
                       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                       "    <allow eavesdrop=\"true\"/>\n"
                       "    <allow own=\"*\"/>\n"
                       "  </policy>\n"
                       "</busconfig>\n")
            .arg(m_dir.path())
            .toUtf8());
    file.close();

    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address=1"),
                    QStringLiteral("--nofork"), QStringLiteral("--nopidfile")});
    if (!m_daemon.waitForStarted(5000)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString();
        return false;
    }
    QDeadlineTimer deadline(10000);
    while (!m_daemon.canReadLine() && !deadline.hasExpired() && m_daemon.state() == QProcess::Running) {
        m_daemon.waitForReadyRead(100);
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon printed no address");
        return false;
    }
    m_connectionName =
        QStringLiteral("kox-test-bus-%1-%2").arg(QCoreApplication::applicationPid()).arg(++busCount);
    if (!QDBusConnection::connectToBus(m_address, m_connectionName).isConnected()) {
        m_error = QStringLiteral("cannot connect to the test bus at ") + m_address;
        return false;
    }
    return true;
}

bool NotificationBus::startService() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    m_service.setProcessEnvironment(env);
    m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's interpreter: the one with the D-Bus and GLib bindings.
    m_service.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(KOX_SOURCE_DIR "/tests/support/kox_notification_service.py")});
    if (!m_service.waitForStarted(5000)) {
        m_error = QStringLiteral("the notification service did not start: ") + m_service.errorString();
        return false;
    }
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && m_service.state() == QProcess::Running) {
        if (m_service.canReadLine()) {
            const QJsonObject line = QJsonDocument::fromJson(m_service.readLine()).object();
            if (line.value(QStringLiteral("event")).toString() == QLatin1String("ready")) {
                return true;
            }
        }
        m_service.waitForReadyRead(100);
    }
    m_error = QStringLiteral("the notification service did not take its name on the bus");
    return false;
}

QDBusConnection NotificationBus::connection() const {
    return QDBusConnection(m_connectionName);
}

void NotificationBus::readService() {
    m_pending += m_service.readAllStandardOutput();
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QJsonObject line = QJsonDocument::fromJson(m_pending.left(end)).object();
        m_pending.remove(0, end + 1);
        if (line.value(QStringLiteral("event")).toString() == QLatin1String("notify")) {
            m_notices << line;
        }
    }
}

QList<QJsonObject> NotificationBus::notices() {
    readService();
    return m_notices;
}

void NotificationBus::click(uint id, const QString &action) {
    m_service.write(QStringLiteral("click %1 %2\n").arg(id).arg(action).toUtf8());
}

}  // namespace kox::test
