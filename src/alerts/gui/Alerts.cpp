#include "alerts/gui/Alerts.h"

#include "alerts/AlertMailBody.h"
#include "alerts/AlertRows.h"
#include "alerts/SMTP.h"
#include "alerts/gui/SMTPMail.h"
#include "alerts/gui/TestDialer.h"
#include "common/Dialogs.h"
#include "common/TextNumbers.h"
#include "eventlog/EventLog.h"
#include "store/MonitorSettings.h"

#include <cmath>

namespace kox {

namespace {
// How an undelivered alert is named in its desktop notice.
const QString MailFailedNotice = QStringLiteral("Email Error Sending");
const QString PageFailedNotice = QStringLiteral("Page Error");
}  // namespace

Alerts::Alerts(Services services, MonitorSettings &settings, EventLog &log,
               std::function<void()> resetAlertsInStreak, QWidget *parentWindow)
    : m_services(services),
      m_settings(settings),
      m_log(log),
      m_resetAlertsInStreak(std::move(resetAlertsInStreak)),
      m_parentWindow(parentWindow),
      m_mail(new SMTPMail(services.clock, settings, log, parentWindow)),
      m_dialer(new TestDialer(services.clock, settings, log, m_resetAlertsInStreak, parentWindow)),
      m_notices(settings, log) {}

Alerts::~Alerts() {
    // Without a parent window the windows are ours.
    if (!m_parentWindow) {
        delete m_mail;
        delete m_dialer;
    }
}

void Alerts::setSecretStore(SecretStore *store) {
    if (m_mail) {
        m_mail->setSecretStore(store);
    }
}

SMTPMail *Alerts::mailWindow() const {
    return m_mail;
}

TestDialer *Alerts::dialerWindow() const {
    return m_dialer;
}

std::optional<qint16> Alerts::portValue(const QString &text) {
    const std::optional<double> value = wholeNumber(text);
    if (!value || *value != std::floor(*value) || *value < 1 || *value > 32767) {
        return std::nullopt;
    }
    return static_cast<qint16>(*value);
}

void Alerts::setFailingHosts(const QStringList &hosts) {
    AlertActions::setFailingHosts(hosts);
    m_notices.occasion(hosts);
}

QCoro::Task<> Alerts::SendEmail() {
    QPointer<SMTPMail> mail = m_mail;
    // A window that is gone or still busy with another mail cannot be opened.
    if (!mail || mail->isSending()) {
        AlertRows::logMailNotStarted(m_log);
        m_notices.failed(MailFailedNotice);
        reportOutcome(Channel::Mail, false);
        co_return;
    }
    const RunToken alive = m_life.token();
    co_await mail->load();
    if (!alive) {
        co_return;
    }
    if (!mail) {
        AlertRows::logMailNotStarted(m_log);
        m_notices.failed(MailFailedNotice);
        reportOutcome(Channel::Mail, false);
        co_return;
    }
    const bool sent = mail->result().Status != AlertRows::MailErrorStatus;
    const QString reason = sent ? QString() : mail->failureReason();
    mail->close();
    AlertRows::logAlertMail(m_log, sent, reason);
    if (sent) {
        m_notices.delivered();
    } else {
        m_notices.failed(MailFailedNotice);
    }
    reportOutcome(Channel::Mail, sent);
}

QCoro::Task<> Alerts::SendRecovery(QStringList hostsBack) {
    QPointer<SMTPMail> mail = m_mail;
    if (!mail || mail->isSending()) {
        AlertRows::logRecoveryMail(m_log, false);
        m_notices.recovered(hostsBack, false);
        co_return;
    }
    const RunToken alive = m_life.token();
    const QString body = recoveryMailBody(hostsBack);
    co_await mail->load(AlertNotices::RecoverySubject, body);
    if (!alive) {
        co_return;
    }
    const bool sent = mail && mail->result().Status != AlertRows::MailErrorStatus;
    if (mail) {
        mail->close();
    }
    AlertRows::logRecoveryMail(m_log, sent);
    m_notices.recovered(hostsBack, sent);
}

QCoro::Task<> Alerts::TestEmail(QString address, QString server, QString portText) {
    const std::optional<qint16> port = portValue(portText);
    QPointer<SMTPMail> mail = m_mail;
    if (!port) {
        co_await m_services.dialogs.message(
            m_parentWindow, QStringLiteral("SMTP Port must be a whole number from 1 to 32767"), {},
            Dialogs::Icon::Warning);
        co_return;
    }
    m_settings.MyName = address;
    m_settings.SMTPserv = server;
    m_settings.SMTPml = *port;
    if (!mail || mail->isSending()) {
        co_await m_services.dialogs.message(
            m_parentWindow, QStringLiteral("Mail Error: There was an error opening your email application"));
        co_return;
    }
    // The window stays open so that the user can read the transcript.
    co_await mail->load();
}

QCoro::Task<> Alerts::Calling() {
    const RunToken alive = m_life.token();
    const QStringList hosts = failingHosts();
    const int code = co_await call(hosts);
    if (!alive) {
        co_return;
    }
    // Codes 1 and 2 are the failures of both the pager call and the SMS.
    const bool delivered = code != PagerCall::PortError && code != PagerCall::LineBusy;
    if (!delivered) {
        m_notices.failed(PageFailedNotice);
    } else {
        m_notices.delivered();
    }
    reportOutcome(m_settings.PageMode == 1 ? Channel::Sms : Channel::Pager, delivered);
}

QCoro::Task<int> Alerts::call(QStringList hosts) {
    QPointer<TestDialer> dialer = m_dialer;
    if (!dialer || dialer->isCalling()) {
        // The port is in use by the call under way; the pager's and the SMS's
        // port-error rows are the same.
        m_log.Errorlog(PagerCall::resultRow(PagerCall::PortError, m_settings));
        if (m_resetAlertsInStreak) {
            m_resetAlertsInStreak();
        }
        co_return PagerCall::PortError;
    }
    // In SMS mode the message names the failing hosts.
    dialer->setFailingHosts(hosts);
    co_return co_await dialer->load();
}

QCoro::Task<> Alerts::TestPage(QString number, QString comText) {
    const std::optional<qint16> com = portValue(comText);
    if (!com) {
        co_await m_services.dialogs.message(m_parentWindow,
                                            QStringLiteral("COM Port must be a whole number from 1 to 32767"),
                                            {}, Dialogs::Icon::Warning);
        co_return;
    }
    m_settings.Dial = number;
    m_settings.ComP = *com;
    // A test message names no hosts: those of an earlier alert may have
    // recovered long since. A test is no alert: it shows no notice.
    const QStringList noHosts;
    co_await call(noHosts);
}

}  // namespace kox
