#include "setup/gui/SetupNotificationTab.h"

#include "alerts/AlertActions.h"
#include "common/gui/ControlBuilders.h"
#include "desktop/SecretStore.h"
#include "setup/SmtpPasswordKeeper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kox {

namespace {

QLabel *buddyLabel(QWidget *parent, const QString &caption, QWidget *buddy) {
    auto *label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

SetupNotificationTab::SetupNotificationTab(AlertActions &alerts, SecretStore &secrets, QWidget *parent)
    : TabPage({QStringLiteral("Error Notification"), kKey,
               QStringLiteral(" Configure 'Run Loop' Error Notification ")},
              parent),
      m_alerts(alerts),
      m_secrets(secrets) {
    const SetupValues initial;
    auto *frame = new QGroupBox(QStringLiteral("NotificationType"), this);
    frame->setObjectName(QStringLiteral("Frame1_2"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(frame);
    auto *grid = new QGridLayout(frame);

    // Mail: the address, the server and how to reach it.
    ChkMail = setupCheckBox(frame, QStringLiteral("ChkMail"), QStringLiteral("Enable &Email Alert"));
    TxtMail = setupLineEdit(frame, QStringLiteral("TxtMail"), initial.emailAddress, 50);
    txtSMTP = setupLineEdit(frame, QStringLiteral("txtSMTP"), initial.smtpServer);
    fitWidestAddress(txtSMTP);
    txtSMTPP = setupLineEdit(frame, QStringLiteral("txtSMTPP"), initial.smtpPort);
    setDigitsWidth(txtSMTPP, 5);
    CboSMTPsec = new QComboBox(frame);
    CboSMTPsec->setObjectName(QStringLiteral("CboSMTPsec"));
    CboSMTPsec->addItems({QStringLiteral("None"), QStringLiteral("STARTTLS"), QStringLiteral("TLS")});
    CboSMTPsec->setCurrentIndex(initial.smtpSecurity);
    CboSMTPsec->setToolTip(
        QStringLiteral(" How the mail is protected on its way to the server: None sends it in plain text "
                       "(port 25); STARTTLS switches to TLS after the server's greeting (usually port 587); "
                       "TLS encrypts from the first byte (usually port 465) "));
    txtSMTPuser = setupLineEdit(frame, QStringLiteral("txtSMTPuser"), initial.smtpUser, 127);
    txtSMTPuser->setToolTip(
        QStringLiteral(" The login name at the mail server, often your e-mail address. Leave it empty for a "
                       "server that takes mail without a login; a login is only ever sent over STARTTLS or "
                       "TLS "));
    txtSMTPpass = setupLineEdit(frame, QStringLiteral("txtSMTPpass"), QString());
    txtSMTPpass->setEchoMode(QLineEdit::Password);
    txtSMTPpass->setToolTip(
        QStringLiteral(" The password (or app password) of the login. It is kept in the desktop's secret "
                       "store, never in Korvane.ini; leave the box empty to keep the stored one "));
    TestEmail = setupButton(frame, QStringLiteral("TestEmail"), QStringLiteral("&Test Email"),
                            QStringLiteral(" Send Test Email "));
    int row = 0;
    grid->addWidget(ChkMail, row++, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Email Address for Notification"), frame), row, 0);
    grid->addWidget(TxtMail, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("SMTP Server"), frame), row, 0);
    grid->addWidget(txtSMTP, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("SMTP Port"), frame), row, 0);
    grid->addWidget(txtSMTPP, row++, 1, Qt::AlignLeft);
    grid->addWidget(buddyLabel(frame, QStringLiteral("Se&curity"), CboSMTPsec), row, 0);
    grid->addWidget(CboSMTPsec, row++, 1, Qt::AlignLeft);
    grid->addWidget(buddyLabel(frame, QStringLiteral("&User name"), txtSMTPuser), row, 0);
    grid->addWidget(txtSMTPuser, row++, 1, 1, 2);
    grid->addWidget(buddyLabel(frame, QStringLiteral("Pass&word"), txtSMTPpass), row, 0);
    grid->addWidget(txtSMTPpass, row, 1);
    grid->addWidget(TestEmail, row++, 2, Qt::AlignRight);

    // The modem: a pager call or an SMS, to the number on the COM port.
    ChkPage = setupCheckBox(frame, QStringLiteral("ChkPage"), QStringLiteral("Enable &Pager Alert"));
    auto *modes = new QWidget(frame);
    auto *modesLayout = new QHBoxLayout(modes);
    modesLayout->setContentsMargins(0, 0, 0, 0);
    PageModeCk0 = setupRadio(modes, QStringLiteral("PageModeCk0"), QStringLiteral("Pa&ger"));
    PageModeCk0->setToolTip(QStringLiteral(" Dial the pager number through a Hayes modem "));
    PageModeCk1 = setupRadio(modes, QStringLiteral("PageModeCk1"), QStringLiteral("S&MS"));
    PageModeCk1->setToolTip(
        QStringLiteral(" Send the alert as a text message to the number, through a GSM modem "));
    setPair(PageModeCk0, PageModeCk1, !initial.sendSms);
    modesLayout->addWidget(PageModeCk0);
    modesLayout->addWidget(PageModeCk1);
    modesLayout->addStretch(1);
    txtPageNo = setupLineEdit(frame, QStringLiteral("txtPageNo"), initial.pagerNumber, 50);
    TxtCom = setupLineEdit(frame, QStringLiteral("TxtCom"), initial.comPort, 2, Qt::AlignCenter);
    setDigitsWidth(TxtCom, 2);
    TestCall = setupButton(frame, QStringLiteral("TestCall"), QStringLiteral("&Test Page"),
                           QStringLiteral(" Send Test Page "));
    grid->addWidget(ChkPage, row, 0);
    grid->addWidget(modes, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Pager Number"), frame), row, 0);
    grid->addWidget(txtPageNo, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("COM Port"), frame), row, 0);
    grid->addWidget(TxtCom, row, 1, Qt::AlignLeft);
    grid->addWidget(TestCall, row++, 2, Qt::AlignRight);

    // When to alert, and what else to send.
    auto *schedule = new QGroupBox(QStringLiteral("Notification Schedule "), frame);
    auto *scheduleLayout = new QGridLayout(schedule);
    txNTFY = setupLineEdit(schedule, QStringLiteral("txNTFY"), initial.notifyAfter, 2);
    setDigitsWidth(txNTFY, 2);
    ckoneMail = setupCheckBox(schedule, QStringLiteral("ckoneMail"), QStringLiteral("Only send first alert"));
    ChkRecover = setupCheckBox(schedule, QStringLiteral("ChkRecover"),
                               QStringLiteral("Send a &notice when the errors clear"));
    ChkRecover->setToolTip(
        QStringLiteral(" After an alert, mail one notice at the first scan without errors, listing the hosts "
                       "that answer again "));
    ChkNotify =
        setupCheckBox(schedule, QStringLiteral("ChkNotify"), QStringLiteral("Show a &desktop notification"));
    ChkNotify->setToolTip(
        QStringLiteral(" Also show every alert, recovery notice and failed alert delivery as a desktop "
                       "notification; clicking it opens the event log "));
    scheduleLayout->addWidget(new QLabel(QStringLiteral("Send Alert after  "), schedule), 0, 0);
    scheduleLayout->addWidget(txNTFY, 0, 1);
    scheduleLayout->addWidget(new QLabel(QStringLiteral("consecutive scans with errors "), schedule), 0, 2);
    scheduleLayout->setColumnStretch(3, 1);
    scheduleLayout->addWidget(ckoneMail, 1, 0, 1, 4);
    scheduleLayout->addWidget(ChkRecover, 2, 0, 1, 4);
    scheduleLayout->addWidget(ChkNotify, 3, 0, 1, 4);
    grid->addWidget(schedule, row++, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);

    // The keyboard walks the tab as it reads, top to bottom.
    const QList<QWidget *> order = {ChkMail,     TxtMail,   txtSMTP, txtSMTPP,    CboSMTPsec,  txtSMTPuser,
                                    txtSMTPpass, TestEmail, ChkPage, PageModeCk0, PageModeCk1, txtPageNo,
                                    TxtCom,      TestCall,  txNTFY,  ckoneMail,   ChkRecover,  ChkNotify};
    for (qsizetype i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    followUserName();
    connect(txtSMTPuser, &QLineEdit::textChanged, this, &SetupNotificationTab::followUserName);
    connect(txtSMTP, &QLineEdit::textChanged, this, &SetupNotificationTab::followUserName);
    connect(txtSMTPuser, &QLineEdit::editingFinished, this, [this] { showStoredPassword(false); });
    connect(txtSMTP, &QLineEdit::editingFinished, this, [this] { showStoredPassword(false); });
    connect(TestEmail, &QPushButton::clicked, this, [this] { testEmail(); });
    connect(TestCall, &QPushButton::clicked, this, [this] { testPage(); });
}

void SetupNotificationTab::readValues(SetupValues &values) const {
    values.emailAlert = ChkMail->isChecked();
    values.emailAddress = TxtMail->text();
    values.smtpServer = txtSMTP->text();
    values.smtpPort = txtSMTPP->text();
    values.smtpSecurity = CboSMTPsec->currentIndex();
    values.smtpUser = txtSMTPuser->text();
    values.smtpPassword = txtSMTPpass->text();
    values.pageAlert = ChkPage->isChecked();
    values.sendSms = PageModeCk1->isChecked();
    values.pagerNumber = txtPageNo->text();
    values.comPort = TxtCom->text();
    values.notifyAfter = txNTFY->text();
    values.firstAlertOnly = ckoneMail->isChecked();
    values.recoveryNotice = ChkRecover->isChecked();
    values.desktopNotice = ChkNotify->isChecked();
}

void SetupNotificationTab::showValues(const SetupValues &values) {
    ChkMail->setChecked(values.emailAlert);
    TxtMail->setText(values.emailAddress);
    txtSMTP->setText(values.smtpServer);
    txtSMTPP->setText(values.smtpPort);
    CboSMTPsec->setCurrentIndex(values.smtpSecurity);
    txtSMTPuser->setText(values.smtpUser);
    txtSMTPpass->setText(values.smtpPassword);
    ChkPage->setChecked(values.pageAlert);
    setPair(PageModeCk0, PageModeCk1, !values.sendSms);
    txtPageNo->setText(values.pagerNumber);
    TxtCom->setText(values.comPort);
    txNTFY->setText(values.notifyAfter);
    ckoneMail->setChecked(values.firstAlertOnly);
    ChkRecover->setChecked(values.recoveryNotice);
    ChkNotify->setChecked(values.desktopNotice);
    showStoredPassword(false);
}

void SetupNotificationTab::uncheckEmailAlert() {
    ChkMail->setChecked(false);
}

QCoro::Task<QString> SetupNotificationTab::keepPassword(SmtpLogin before, SmtpLogin after) {
    const QString typed = txtSMTPpass->text();
    const RunToken token = m_runs.token();
    SmtpPasswordKeeper keeper(m_secrets);
    const QString message = co_await keeper.save(before, after, typed);
    if (!token) {
        co_return message;
    }
    // Kept or not, the typed password leaves the window.
    if (txtSMTPpass->text() == typed) {
        txtSMTPpass->clear();
    }
    showStoredPassword(true);
    co_return message;
}

SmtpLogin SetupNotificationTab::shownLogin() const {
    return {txtSMTP->text(), txtSMTPuser->text()};
}

// A password belongs to a login: without a user name there is none to type.
void SetupNotificationTab::followUserName() {
    const SmtpLogin login = shownLogin();
    txtSMTPpass->setEnabled(login.hasUser());
    // What the store holds for another login says nothing about this one; the
    // question is asked again once the name has been typed.
    if (m_hintKey != login.key()) {
        ++m_hintQuestion;
        txtSMTPpass->setPlaceholderText(QString());
        m_hintKey.reset();
    }
}

QCoro::Task<> SetupNotificationTab::showStoredPassword(bool force) {
    const SmtpLogin login = shownLogin();
    if (!login.hasUser()) {
        ++m_hintQuestion;
        txtSMTPpass->setPlaceholderText(QString());
        m_hintKey.reset();
        co_return;
    }
    if (!force && m_hintKey == login.key()) {
        co_return;
    }
    m_hintKey = login.key();
    const quint64 question = ++m_hintQuestion;
    const RunToken token = m_runs.token();
    SmtpPasswordKeeper keeper(m_secrets);
    const bool stored = co_await keeper.isStored(login);
    if (!token || question != m_hintQuestion) {
        co_return;
    }
    txtSMTPpass->setPlaceholderText(stored ? kStoredHint : QString());
}

QCoro::Task<> SetupNotificationTab::testEmail() {
    co_await m_alerts.TestEmail(TxtMail->text(), txtSMTP->text(), txtSMTPP->text());
}

QCoro::Task<> SetupNotificationTab::testPage() {
    co_await m_alerts.TestPage(txtPageNo->text(), TxtCom->text());
}

}  // namespace kox
