#pragma once

#include "setup/SetupValues.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kox {

// The "Error Notification" tab of the Setup dialog: e-mail and pager alerts.
class SetupNotificationTab : public QWidget {
    Q_OBJECT
public:
    explicit SetupNotificationTab(QWidget *parent = nullptr);

    void read(SetupValues &values) const;
    void show(const SetupValues &values);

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
