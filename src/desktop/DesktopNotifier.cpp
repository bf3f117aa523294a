#include "desktop/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace kox {

const QString DesktopNotifier::Service = QStringLiteral("org.freedesktop.Notifications");
const QString DesktopNotifier::Path = QStringLiteral("/org/freedesktop/Notifications");
const QString DesktopNotifier::Interface = QStringLiteral("org.freedesktop.Notifications");
const QString DesktopNotifier::AppName = QStringLiteral("Korvane-OX");

namespace {
// The action a click on the notice itself invokes.
const QString DefaultAction = QStringLiteral("default");
}  // namespace

DesktopNotifier::DesktopNotifier(BusFactory bus, QObject *parent)
    : QObject(parent), m_busFactory(std::move(bus)) {}

DesktopNotifier::~DesktopNotifier() {
    if (m_bus && m_bus->isConnected()) {
        m_bus->disconnect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                          SLOT(actionInvoked(uint, QString)));
        m_bus->disconnect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                          SLOT(notificationClosed(uint, uint)));
    }
}

QDBusConnection DesktopNotifier::sessionBus() {
    return QDBusConnection::sessionBus();
}

QDBusConnection &DesktopNotifier::bus() {
    if (!m_bus) {
        m_bus = m_busFactory ? m_busFactory() : QDBusConnection(QString());
        if (m_bus->isConnected()) {
            m_bus->connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                           SLOT(actionInvoked(uint, QString)));
            m_bus->connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                           SLOT(notificationClosed(uint, uint)));
        }
    }
    return *m_bus;
}

void DesktopNotifier::notify(const QString &title, const QString &text) {
    QDBusConnection &connection = bus();
    if (!connection.isConnected()) {
        fallBack(title, text);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    // Program name, no notice to replace, no icon of its own, summary, body,
    // the click action with its label, no hints, the service's own timeout.
    call << AppName << uint(0) << QString() << title << text
         << QStringList{DefaultAction, QStringLiteral("View Log")} << QVariantMap() << qint32(-1);
    auto *watcher = new QDBusPendingCallWatcher(connection.asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, title, text](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    fallBack(title, text);
                    return;
                }
                m_open.insert(reply.value());
                Q_EMIT shown(Way::Service);
            });
}

void DesktopNotifier::fallBack(const QString &title, const QString &text) {
    const bool shownElsewhere = m_fallback && m_fallback(title, text);
    if (!shownElsewhere) {
        reportNotShown(title, text);
    }
    Q_EMIT shown(shownElsewhere ? Way::Fallback : Way::Dropped);
}

void DesktopNotifier::actionInvoked(uint id, const QString &action) {
    if (!m_open.contains(id) || action != DefaultAction) {
        return;
    }
    Q_EMIT clicked();
}

void DesktopNotifier::notificationClosed(uint id, uint reason) {
    Q_UNUSED(reason);
    m_open.remove(id);
}

}  // namespace kox
