#pragma once

#include <QDBusConnection>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kox::test {

// A private session bus for one test: a dbus-daemon of its own (no service
// activation, so nothing of the machine answers on it) and, when asked for, a
// desktop notification service on it that records every Notify call and can
// report a click. Both are started here and stopped by their process ids in
// the destructor.
class NotificationBus {
public:
    explicit NotificationBus(bool withService = true);
    ~NotificationBus();

    NotificationBus(const NotificationBus &) = delete;
    NotificationBus &operator=(const NotificationBus &) = delete;

    bool isReady() const { return m_ready; }
    QString startError() const { return m_error; }
    QString address() const { return m_address; }
    // The test's own connection to the bus.
    QDBusConnection connection() const;

    // The Notify calls recorded so far, oldest first: "id", "app", "summary",
    // "body", "actions".
    QList<QJsonObject> notices();
    // The service reports a click on notice `id` (its ActionInvoked signal).
    void click(uint id, const QString &action = QStringLiteral("default"));

private:
    bool startDaemon();
    bool startService();
    void readService();

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QProcess m_service;
    QString m_address;
    QString m_connectionName;
    QByteArray m_pending;
    QList<QJsonObject> m_notices;
    bool m_ready = false;
    QString m_error;
};

}  // namespace kox::test
