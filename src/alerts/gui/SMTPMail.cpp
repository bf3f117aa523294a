#include "alerts/gui/SMTPMail.h"

#include "alerts/AlertMailer.h"
#include "alerts/SMTP.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace kox {

SMTPMail::SMTPMail(Clock &clock, const MonitorSettings &settings, const EventLog &log, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_mailer(new AlertMailer(clock, settings, log, this)),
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

void SMTPMail::setSecretStore(SecretStore *store) {
    m_mailer->setSecretStore(store);
}

bool SMTPMail::isSending() const {
    return m_mailer->isSending();
}

QString SMTPMail::failureReason() const {
    return m_mailer->failureReason();
}

const ScanResult &SMTPMail::result() const {
    return m_mailer->result();
}

SMTP &SMTPMail::smtp() {
    return m_mailer->smtp();
}

QCoro::Task<> SMTPMail::load() {
    show();
    m_txtLog->clear();
    m_shownLog.clear();
    const RunToken alive = m_life.token();
    co_await m_mailer->send();
    if (alive) {
        refreshLog();
    }
}

QCoro::Task<> SMTPMail::load(QString subject, QString body) {
    show();
    m_txtLog->clear();
    m_shownLog.clear();
    const RunToken alive = m_life.token();
    co_await m_mailer->send(std::move(subject), std::move(body));
    if (alive) {
        refreshLog();
    }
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
    const QString log = m_mailer->smtp().Log();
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
