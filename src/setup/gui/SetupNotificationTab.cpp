#include "setup/gui/SetupNotificationTab.h"

#include "alerts/AlertActions.h"
#include "common/gui/ControlBuilders.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kox {

SetupNotificationTab::SetupNotificationTab(AlertActions &alerts, QWidget *parent)
    : TabPage({QStringLiteral("Error Notification"), kKey,
               QStringLiteral(" Configure 'Run Loop' Error Notification ")},
              parent),
      m_alerts(alerts) {
    const SetupValues initial;
    auto *frame = new QGroupBox(QStringLiteral("NotificationType"), this);
    frame->setObjectName(QStringLiteral("Frame1_2"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(frame);
    auto *grid = new QGridLayout(frame);

    ChkMail = setupCheckBox(frame, QStringLiteral("ChkMail"), QStringLiteral("Enable &Email Alert"));
    TxtMail = setupLineEdit(frame, QStringLiteral("TxtMail"), initial.emailAddress, 50);
    txtSMTP = setupLineEdit(frame, QStringLiteral("txtSMTP"), initial.smtpServer);
    txtSMTPP = setupLineEdit(frame, QStringLiteral("txtSMTPP"), initial.smtpPort);
    setDigitsWidth(txtSMTPP, 5);
    TestEmail = setupButton(frame, QStringLiteral("TestEmail"), QStringLiteral("&Test Email"),
                            QStringLiteral(" Send Test Email "));
    int row = 0;
    grid->addWidget(ChkMail, row++, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Email Address for Notification"), frame), row, 0);
    grid->addWidget(TxtMail, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("SMTP Server"), frame), row, 0);
    grid->addWidget(txtSMTP, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("SMTP Port"), frame), row, 0);
    grid->addWidget(txtSMTPP, row, 1, Qt::AlignLeft);
    grid->addWidget(TestEmail, row++, 2, Qt::AlignRight);

    ChkPage = setupCheckBox(frame, QStringLiteral("ChkPage"), QStringLiteral("Enable &Pager Alert"));
    txtPageNo = setupLineEdit(frame, QStringLiteral("txtPageNo"), initial.pagerNumber, 50);
    TxtCom = setupLineEdit(frame, QStringLiteral("TxtCom"), initial.comPort, 2, Qt::AlignCenter);
    setDigitsWidth(TxtCom, 2);
    TestCall = setupButton(frame, QStringLiteral("TestCall"), QStringLiteral("&Test Page"),
                           QStringLiteral(" Send Test Page "));
    grid->addWidget(ChkPage, row++, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Pager Number"), frame), row, 0);
    grid->addWidget(txtPageNo, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("COM Port"), frame), row, 0);
    grid->addWidget(TxtCom, row, 1, Qt::AlignLeft);
    grid->addWidget(TestCall, row++, 2, Qt::AlignRight);

    auto *schedule = new QGroupBox(QStringLiteral("Notification Schedule "), frame);
    auto *scheduleLayout = new QGridLayout(schedule);
    txNTFY = setupLineEdit(schedule, QStringLiteral("txNTFY"), initial.notifyAfter, 2);
    setDigitsWidth(txNTFY, 2);
    ckoneMail = setupCheckBox(schedule, QStringLiteral("ckoneMail"), QStringLiteral("Only send first alert"));
    scheduleLayout->addWidget(new QLabel(QStringLiteral("Send Alert after  "), schedule), 0, 0);
    scheduleLayout->addWidget(txNTFY, 0, 1);
    scheduleLayout->addWidget(new QLabel(QStringLiteral("consecutive scans with errors "), schedule), 0, 2);
    scheduleLayout->setColumnStretch(3, 1);
    scheduleLayout->addWidget(ckoneMail, 1, 0, 1, 3);
    grid->addWidget(schedule, row++, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);

    connect(TestEmail, &QPushButton::clicked, this, [this] { testEmail(); });
    connect(TestCall, &QPushButton::clicked, this, [this] { testPage(); });
}

void SetupNotificationTab::readValues(SetupValues &values) const {
    values.emailAlert = ChkMail->isChecked();
    values.emailAddress = TxtMail->text();
    values.smtpServer = txtSMTP->text();
    values.smtpPort = txtSMTPP->text();
    values.pageAlert = ChkPage->isChecked();
    values.pagerNumber = txtPageNo->text();
    values.comPort = TxtCom->text();
    values.notifyAfter = txNTFY->text();
    values.firstAlertOnly = ckoneMail->isChecked();
}

void SetupNotificationTab::showValues(const SetupValues &values) {
    ChkMail->setChecked(values.emailAlert);
    TxtMail->setText(values.emailAddress);
    txtSMTP->setText(values.smtpServer);
    txtSMTPP->setText(values.smtpPort);
    ChkPage->setChecked(values.pageAlert);
    txtPageNo->setText(values.pagerNumber);
    TxtCom->setText(values.comPort);
    txNTFY->setText(values.notifyAfter);
    ckoneMail->setChecked(values.firstAlertOnly);
}

void SetupNotificationTab::uncheckEmailAlert() {
    ChkMail->setChecked(false);
}

QCoro::Task<> SetupNotificationTab::testEmail() {
    co_await m_alerts.TestEmail(TxtMail->text(), txtSMTP->text(), txtSMTPP->text());
}

QCoro::Task<> SetupNotificationTab::testPage() {
    co_await m_alerts.TestPage(txtPageNo->text(), TxtCom->text());
}

}  // namespace kox
