#include "alerts/gui/SMTPMail.h"

#include "alerts/AlertMailBody.h"
#include "alerts/SMTP.h"
#include "desktop/SecretStore.h"
#include "eventlog/EventLog.h"
#include "store/MonitorSettings.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace kox {

const QString SMTPMail::SenderAddress = QStringLiteral("korvane-ox@localhost");

SMTPMail::SMTPMail(Clock &clock, const MonitorSettings &settings, const EventLog &log, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_settings(settings),
      m_log(log),
      m_smtp(new SMTP(clock, m_result, this)),
      m_txtLog(new QPlainTextEdit(this)),
      m_command1(new QPushButton(QStringLiteral("Close"), this)),
      m_tmrLog(clock) {
    setObjectName(QStringLiteral("SMTPMail"));
    setWindowTitle(QStringLiteral("Korvane-OX SMTP"));
    m_txtLog->setObjectName(QStringLiteral("txtLog"));
    m_txtLog->setReadOnly(true);
    m_txtLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_command1->setObjectName(QStringLiteral("Command1"));

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picImage"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(picture);
    buttons->addStretch();
    buttons->addWidget(m_command1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_txtLog);
    layout->addLayout(buttons);
    resize(560, 360);

    connect(m_command1, &QPushButton::clicked, this, &QWidget::close);
}

SMTPMail::~SMTPMail() = default;

bool SMTPMail::isSending() const {
    return m_loading || m_smtp->isSending();
}

QString SMTPMail::failureReason() const {
    return m_smtp->failureReason();
}

QCoro::Task<> SMTPMail::load() {
    return load(QStringLiteral("Korvane Error Notification"), alertMailBody(m_log));
}

QCoro::Task<> SMTPMail::load(QString subject, QString body) {
    show();
    m_txtLog->clear();
    m_shownLog.clear();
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
            refreshLog();
            co_return;
        }
    }
    co_await m_smtp->SendMail();
    if (alive) {
        refreshLog();
    }
}

QCoro::Task<QString> SMTPMail::readPassword() {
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

void SMTPMail::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_tmrLog.start(LogRefresh, [this] { refreshLog(); });
}

void SMTPMail::hideEvent(QHideEvent *event) {
    m_tmrLog.stop();
    QWidget::hideEvent(event);
}

void SMTPMail::refreshLog() {
    const QString log = m_smtp->Log();
    if (log == m_shownLog) {
        return;
    }
    m_shownLog = log;
    QString shown = log;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_txtLog->setPlainText(shown);
    m_txtLog->verticalScrollBar()->setValue(m_txtLog->verticalScrollBar()->maximum());
}

}  // namespace kox
