#pragma once

#include <QString>
#include <QStringList>

namespace kox {

class EventLog;
class Notifier;
struct MonitorSettings;

// The desktop notices of the alerts, while the setting "Notify" is 1: one when
// an alert occasion has gone out (by the first of mail and pager that
// delivers), one for every alert that could not be delivered, and one for each
// recovery notice. Each names its subject and the first hosts concerned. A
// notice the notifier could show nowhere (no notification service, no tray)
// leaves a row in the event log instead: NotShownStatus, host "Notice", and
// "Could Not Be Shown: " with the notice's subject.
class AlertNotices {
public:
    static const QString Title;
    static const QString AlertSubject;
    static const QString RecoverySubject;
    static const QString NotShownStatus;
    // Hosts named in a notice; the rest are counted.
    static constexpr int HostsShown = 5;

    AlertNotices(const MonitorSettings &settings, EventLog &log) : m_settings(settings), m_log(log) {}
    ~AlertNotices();

    AlertNotices(const AlertNotices &) = delete;
    AlertNotices &operator=(const AlertNotices &) = delete;

    // Where notices go; none (the default) drops them. The notifier's NotShown
    // handler is ours until another notifier is set or the notices end.
    void setNotifier(Notifier *notifier);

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

    void logNotShown(const QString &text);

    const MonitorSettings &m_settings;
    EventLog &m_log;
    Notifier *m_notifier = nullptr;
    QStringList m_hosts;
    bool m_alertDue = false;
};

}  // namespace kox
