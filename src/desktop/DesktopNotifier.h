#pragma once

#include "desktop/Notifier.h"

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace kox {

// Notices through the desktop's notification service on the session bus. A
// click on a notice (its default action) is reported by clicked(). Where no
// service answers, the fallback (the tray's balloon, set by whoever has a
// tray) shows the notice instead; without either it is dropped and reported
// to the NotShown handler. Nothing here
// waits for the service: every call is asynchronous and its answer arrives as
// an event.
class DesktopNotifier : public QObject, public Notifier {
    Q_OBJECT
public:
    static const QString Service;
    static const QString Path;
    static const QString Interface;
    // The name the notices carry as their program.
    static const QString AppName;
    // How long the service has to take a notice before the fallback shows it.
    static constexpr int CallTimeoutMs = 5000;

    // How a notice was shown (see shown()).
    enum class Way { Service, Fallback, Dropped };

    using BusFactory = std::function<QDBusConnection()>;
    // Shows the notice elsewhere; false when it could not either.
    using Fallback = std::function<bool(const QString &title, const QString &text)>;

    // The bus is connected when the first notice is shown, not before.
    explicit DesktopNotifier(BusFactory bus = &DesktopNotifier::sessionBus, QObject *parent = nullptr);
    ~DesktopNotifier() override;

    void setFallback(Fallback fallback) { m_fallback = std::move(fallback); }
    // Another bus (a test's own); only before the first notice.
    void setBus(BusFactory bus) { m_busFactory = std::move(bus); }

    void notify(const QString &title, const QString &text) override;

    // Notices the service holds that have not been closed.
    qsizetype openNotices() const { return m_open.size(); }

    static QDBusConnection sessionBus();

Q_SIGNALS:
    // The user clicked one of our notices.
    void clicked();
    // A notice has been handed to the service, or to the fallback, or dropped.
    void shown(kox::DesktopNotifier::Way way);

private Q_SLOTS:
    void actionInvoked(uint id, const QString &action);
    void notificationClosed(uint id, uint reason);

private:
    QDBusConnection &bus();
    void fallBack(const QString &title, const QString &text);

    BusFactory m_busFactory;
    std::optional<QDBusConnection> m_bus;
    Fallback m_fallback;
    QSet<uint> m_open;
};

}  // namespace kox
