#include "alerts/ServiceAlerts.h"

#include "alerts/AlertMailBody.h"
#include "alerts/AlertMailer.h"
#include "alerts/AlertNotices.h"
#include "alerts/AlertRows.h"
#include "alerts/PagerCall.h"
#include "alerts/SmsCall.h"
#include "common/TextNumbers.h"
#include "eventlog/EventLog.h"
#include "store/MonitorSettings.h"

#include <cmath>

namespace kox {

namespace {

std::optional<qint16> portSetting(const QString &text) {
    const std::optional<double> value = wholeNumber(text);
    if (!value || *value != std::floor(*value) || *value < 1 || *value > 32767) {
        return std::nullopt;
    }
    return static_cast<qint16>(*value);
}

}  // namespace

ServiceAlerts::ServiceAlerts(Clock &clock, MonitorSettings &settings, EventLog &log,
                             std::function<void()> resetAlertsInStreak, QObject *parent)
    : QObject(parent),
      m_settings(settings),
      m_log(log),
      m_resetAlertsInStreak(std::move(resetAlertsInStreak)),
      m_mailer(new AlertMailer(clock, settings, log, this)),
      m_pager(new PagerCall(clock, settings, log, m_resetAlertsInStreak, this)),
      m_sms(new SmsCall(clock, settings, log, m_resetAlertsInStreak, this)) {}

ServiceAlerts::~ServiceAlerts() = default;

void ServiceAlerts::setSecretStore(SecretStore *store) {
    m_mailer->setSecretStore(store);
}

QCoro::Task<> ServiceAlerts::SendEmail() {
    if (m_mailer->isSending()) {
        AlertRows::logMailNotStarted(m_log);
        reportOutcome(Channel::Mail, false);
        co_return;
    }
    const RunToken alive = m_life.token();
    co_await m_mailer->send();
    if (!alive) {
        co_return;
    }
    const bool sent = m_mailer->result().Status != AlertRows::MailErrorStatus;
    AlertRows::logAlertMail(m_log, sent, sent ? QString() : m_mailer->failureReason());
    reportOutcome(Channel::Mail, sent);
}

QCoro::Task<> ServiceAlerts::SendRecovery(QStringList hostsBack) {
    if (m_mailer->isSending()) {
        AlertRows::logRecoveryMail(m_log, false);
        co_return;
    }
    const RunToken alive = m_life.token();
    const QString body = recoveryMailBody(hostsBack);
    co_await m_mailer->send(AlertNotices::RecoverySubject, body);
    if (alive) {
        AlertRows::logRecoveryMail(m_log, m_mailer->result().Status != AlertRows::MailErrorStatus);
    }
}

QCoro::Task<> ServiceAlerts::Calling() {
    const RunToken alive = m_life.token();
    const QStringList hosts = failingHosts();
    const int code = co_await call(hosts);
    if (alive) {
        // Codes 1 and 2 are the failures of both the pager call and the SMS.
        const bool delivered = code != PagerCall::PortError && code != PagerCall::LineBusy;
        reportOutcome(m_settings.PageMode == 1 ? Channel::Sms : Channel::Pager, delivered);
    }
}

QCoro::Task<int> ServiceAlerts::call(QStringList hosts) {
    if (m_calling) {
        // The port is in use by the call under way.
        m_log.Errorlog(PagerCall::resultRow(PagerCall::PortError, m_settings));
        if (m_resetAlertsInStreak) {
            m_resetAlertsInStreak();
        }
        co_return PagerCall::PortError;
    }
    m_calling = true;
    const RunToken alive = m_life.token();
    int code = 0;
    if (m_settings.PageMode == 1) {
        m_sms->setFailingHosts(hosts);
        code = co_await m_sms->Calling();
    } else {
        code = co_await m_pager->Calling();
    }
    if (alive) {
        m_calling = false;
    }
    co_return code;
}

QCoro::Task<> ServiceAlerts::TestEmail(QString address, QString server, QString portText) {
    const std::optional<qint16> port = portSetting(portText);
    if (!port) {
        co_return;
    }
    m_settings.MyName = address;
    m_settings.SMTPserv = server;
    m_settings.SMTPml = *port;
    if (!m_mailer->isSending()) {
        co_await m_mailer->send();
    }
}

QCoro::Task<> ServiceAlerts::TestPage(QString number, QString comText) {
    const std::optional<qint16> com = portSetting(comText);
    if (!com) {
        co_return;
    }
    m_settings.Dial = number;
    m_settings.ComP = *com;
    const QStringList noHosts;
    co_await call(noHosts);
}

}  // namespace kox
