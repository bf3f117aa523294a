#pragma once

#include "common/gui/TabPage.h"
#include "setup/SetupValues.h"

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kox {

class AlertActions;

// The "Error Notification" tab of the Setup dialog: e-mail and pager alerts,
// and the two test commands, which send with the addresses the tab shows.
class SetupNotificationTab : public TabPage {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("Notification");

    explicit SetupNotificationTab(AlertActions &alerts, QWidget *parent = nullptr);

    void readValues(SetupValues &values) const;
    void showValues(const SetupValues &values);

    // Clears the tick of "Enable Email Alert" in the dialog only.
    void uncheckEmailAlert();

private:
    QCoro::Task<> testEmail();
    QCoro::Task<> testPage();

    AlertActions &m_alerts;
    QCheckBox *ChkMail;
    QLineEdit *TxtMail;
    QLineEdit *txtSMTP;
    QLineEdit *txtSMTPP;
    QPushButton *TestEmail;
    QCheckBox *ChkPage;
    QLineEdit *txtPageNo;
    QLineEdit *TxtCom;
    QPushButton *TestCall;
    QLineEdit *txNTFY;
    QCheckBox *ckoneMail;
};

}  // namespace kox
