#pragma once

#include <QString>
#include <QStringList>

namespace kox {

class Notifier;
struct MonitorSettings;

// The desktop notices of the alerts, while the setting "Notify" is 1: one when
// an alert occasion has gone out (by the first of mail and pager that
// delivers), one for every alert that could not be delivered, and one for each
// recovery notice. Each names its subject and the first hosts concerned.
class AlertNotices {
public:
    static const QString Title;
    static const QString AlertSubject;
    static const QString RecoverySubject;
    // Hosts named in a notice; the rest are counted.
    static constexpr int HostsShown = 5;

    explicit AlertNotices(const MonitorSettings &settings) : m_settings(settings) {}

    // Where notices go; none (the default) drops them.
    void setNotifier(Notifier *notifier) { m_notifier = notifier; }

    // A new alert occasion with the hosts that failed its pass.
    void occasion(const QStringList &failingHosts);
    // An alert of the occasion went out (the mail was sent, the call placed).
    void delivered();
    // An alert of the occasion could not be delivered; `reason` names how.
    void failed(const QString &reason);
    // A recovery notice for `hostsBack`, sent or not.
    void recovered(const QStringList &hostsBack, bool sent);

    // The text of a notice: the subject, then the first hosts on one line.
    static QString text(const QString &subject, const QStringList &hosts);

private:
    void show(const QString &subject, const QStringList &hosts);

    const MonitorSettings &m_settings;
    Notifier *m_notifier = nullptr;
    QStringList m_hosts;
    bool m_alertDue = false;
};

}  // namespace kox
