#include "alerts/AlertNotices.h"

#include "common/ScanResult.h"
#include "desktop/Notifier.h"
#include "eventlog/EventLog.h"
#include "store/MonitorSettings.h"

namespace kox {

const QString AlertNotices::Title = QStringLiteral("Korvane-OX");
const QString AlertNotices::AlertSubject = QStringLiteral("Korvane Error Notification");
const QString AlertNotices::RecoverySubject = QStringLiteral("Korvane Recovery Notification");
const QString AlertNotices::NotShownStatus = QStringLiteral("XN Notice Error");

AlertNotices::~AlertNotices() {
    setNotifier(nullptr);
}

void AlertNotices::setNotifier(Notifier *notifier) {
    if (m_notifier) {
        m_notifier->setNotShown({});
    }
    m_notifier = notifier;
    if (m_notifier) {
        m_notifier->setNotShown([this](const QString &, const QString &text) { logNotShown(text); });
    }
}

void AlertNotices::logNotShown(const QString &text) {
    ScanResult row;
    row.Status = NotShownStatus;
    row.Host = QStringLiteral("Notice");
    // The first line of a notice is its subject.
    row.Description = QStringLiteral("Could Not Be Shown: ") + text.section(QLatin1Char('\n'), 0, 0);
    m_log.Errorlog(row);
}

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
