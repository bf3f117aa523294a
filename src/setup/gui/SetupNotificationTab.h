#pragma once

#include "common/RunSource.h"
#include "common/gui/TabPage.h"
#include "setup/SetupValues.h"
#include "setup/SmtpLogin.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kox {

class AlertActions;
class SecretStore;

// The "Error Notification" tab of the Setup dialog: e-mail alerts with the
// mail server's security and login, modem alerts as pager calls or SMS, the
// alert schedule with recovery and desktop notices, and the two test commands,
// which send with the addresses the tab shows. The SMTP password goes to the
// desktop's secret store, never to the settings file; an empty Password box
// keeps the stored one and says that one is stored.
class SetupNotificationTab : public TabPage {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("Notification");
    // What the empty Password box shows while the store holds the login's password.
    static inline const QString kStoredHint = QStringLiteral("(stored in the keyring)");

    SetupNotificationTab(AlertActions &alerts, SecretStore &secrets, QWidget *parent = nullptr);

    void readValues(SetupValues &values) const;
    void showValues(const SetupValues &values);

    // Clears the tick of "Enable Email Alert" in the dialog only.
    void uncheckEmailAlert();

    // After Save has written the settings file: keeps the typed password in
    // the secret store (or removes the one of a login given up), empties the
    // Password box and shows what the store now holds. Returns the message for
    // the user, empty when all went well.
    QCoro::Task<QString> keepPassword(SmtpLogin before, SmtpLogin after);

private:
    QCoro::Task<> testEmail();
    QCoro::Task<> testPage();
    // Asks the store whether it holds the password of the login shown, and
    // shows the answer in the empty Password box. `force` asks again for a
    // login already asked about.
    QCoro::Task<> showStoredPassword(bool force);
    SmtpLogin shownLogin() const;
    void followUserName();

    AlertActions &m_alerts;
    SecretStore &m_secrets;
    QCheckBox *ChkMail;
    QLineEdit *TxtMail;
    QLineEdit *txtSMTP;
    QLineEdit *txtSMTPP;
    QComboBox *CboSMTPsec;
    QLineEdit *txtSMTPuser;
    QLineEdit *txtSMTPpass;
    QPushButton *TestEmail;
    QCheckBox *ChkPage;
    QRadioButton *PageModeCk0;
    QRadioButton *PageModeCk1;
    QLineEdit *txtPageNo;
    QLineEdit *TxtCom;
    QPushButton *TestCall;
    QLineEdit *txNTFY;
    QCheckBox *ckoneMail;
    QCheckBox *ChkRecover;
    QCheckBox *ChkNotify;

    // The login whose stored password the box last showed, and the number of
    // the latest question, so that an older answer arriving late is dropped.
    std::optional<QString> m_hintKey;
    quint64 m_hintQuestion = 0;
    RunSource m_runs;
};

}  // namespace kox
