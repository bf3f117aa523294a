#include "alerts/AlertMailer.h"

#include "alerts/AlertMailBody.h"
#include "alerts/SMTP.h"
#include "desktop/SecretStore.h"
#include "eventlog/EventLog.h"
#include "store/MonitorSettings.h"

namespace kox {

const QString AlertMailer::SenderAddress = QStringLiteral("korvane-ox@localhost");
const QString AlertMailer::AlertSubject = QStringLiteral("Korvane Error Notification");

AlertMailer::AlertMailer(Clock &clock, const MonitorSettings &settings, const EventLog &log, QObject *parent)
    : QObject(parent), m_settings(settings), m_log(log), m_smtp(new SMTP(clock, m_result, this)) {}

AlertMailer::~AlertMailer() = default;

bool AlertMailer::isSending() const {
    return m_loading || m_smtp->isSending();
}

QString AlertMailer::failureReason() const {
    return m_smtp->failureReason();
}

QCoro::Task<> AlertMailer::send() {
    return send(AlertSubject, alertMailBody(m_log));
}

QCoro::Task<> AlertMailer::send(QString subject, QString body) {
    m_smtp->setLog({});
    m_result = {};
    m_smtp->setServer(m_settings.SMTPserv);
    m_smtp->setPort(QString::number(m_settings.SMTPml));
    m_smtp->setMailFrom(m_settings.MyName);
    m_smtp->setMailTo(m_settings.MyName);
    m_smtp->setNameFrom(SenderAddress);
    m_smtp->setNameTo(QStringLiteral("Network Admin"));
    m_smtp->setSubject(subject);
    m_smtp->setBody(body);
    m_smtp->setSecurity(SMTP::securityOf(m_settings.SMTPsec));
    m_smtp->setUser(m_settings.SMTPuser);
    m_smtp->setPassword({});
    const RunToken alive = m_life.token();
    if (!m_settings.SMTPuser.isEmpty()) {
        m_loading = true;
        const QString refusal = co_await readPassword();
        if (!alive) {
            co_return;
        }
        m_loading = false;
        if (!refusal.isEmpty()) {
            m_smtp->refuse(refusal);
            co_return;
        }
    }
    co_await m_smtp->SendMail();
}

QCoro::Task<QString> AlertMailer::readPassword() {
    if (!m_secrets) {
        co_return QStringLiteral("No secret store: the password for the login cannot be read");
    }
    const QString key = SecretStore::smtpKey(m_settings.SMTPserv, m_settings.SMTPuser);
    const RunToken alive = m_life.token();
    const SecretStore::Result found = co_await m_secrets->readSecret(key);
    if (!alive) {
        co_return {};
    }
    switch (found.status) {
        case SecretStore::Status::Ok: m_smtp->setPassword(found.secret); co_return {};
        case SecretStore::Status::NotFound:
            co_return QStringLiteral("No password stored for ") + m_settings.SMTPuser +
                QStringLiteral(" at ") + m_settings.SMTPserv;
        case SecretStore::Status::NoService: co_return QStringLiteral("No secret store is running");
        case SecretStore::Status::Failed: break;
    }
    co_return QStringLiteral("Secret store failed: ") + found.message;
}

}  // namespace kox
