#include "alerts/AlertNotices.h"

#include "desktop/Notifier.h"
#include "store/MonitorSettings.h"

namespace kox {

const QString AlertNotices::Title = QStringLiteral("Korvane-OX");
const QString AlertNotices::AlertSubject = QStringLiteral("Korvane Error Notification");
const QString AlertNotices::RecoverySubject = QStringLiteral("Korvane Recovery Notification");

void AlertNotices::occasion(const QStringList &failingHosts) {
    m_hosts = failingHosts;
    m_alertDue = true;
}

void AlertNotices::delivered() {
    // Mail and pager of one occasion show one notice between them.
    if (!m_alertDue) {
        return;
    }
    m_alertDue = false;
    show(AlertSubject, m_hosts);
}

void AlertNotices::failed(const QString &reason) {
    show(AlertSubject + QStringLiteral(": ") + reason, m_hosts);
}

void AlertNotices::recovered(const QStringList &hostsBack, bool sent) {
    show(sent ? RecoverySubject : RecoverySubject + QStringLiteral(": Email Error Sending"), hostsBack);
}

QString AlertNotices::text(const QString &subject, const QStringList &hosts) {
    if (hosts.isEmpty()) {
        return subject;
    }
    QString line = hosts.mid(0, HostsShown).join(QStringLiteral(", "));
    if (hosts.size() > HostsShown) {
        line += QStringLiteral(" and %1 more").arg(hosts.size() - HostsShown);
    }
    return subject + QLatin1Char('\n') + line;
}

void AlertNotices::show(const QString &subject, const QStringList &hosts) {
    if (m_settings.Notify != 1 || !m_notifier) {
        return;
    }
    m_notifier->notify(Title, text(subject, hosts));
}

}  // namespace kox
