#pragma once

#include "store/SettingsStore.h"

#include <QString>

namespace kox {

// What the Setup dialog's controls hold, as the window reads and shows them.
// The defaults are the controls' initial texts, shown until settings are loaded.
struct SetupValues {
    // General tab
    bool runOnStart = false;                    // Chk1Run
    QString runInterval = QStringLiteral("5");  // TxtRunI
    bool logAll = true;                         // LogCk(0)
    bool logErrorsOnly = false;                 // LogCk(1)
    bool scanIcmp = true;                       // PingCk(0)
    bool scanTcp = false;                       // PingCk(1)
    QString portA = QStringLiteral("135");      // txtPortA
    QString portB = QStringLiteral("23");       // txtPortB

    // Error Notification tab
    bool emailAlert = false;                                     // ChkMail
    QString emailAddress = QStringLiteral("admin@example.com");  // TxtMail
    QString smtpServer = defaultSmtpServer();                    // txtSMTP
    QString smtpPort = QStringLiteral("25");                     // txtSMTPP
    bool pageAlert = false;                                      // ChkPage
    QString pagerNumber = QStringLiteral("1234567");             // txtPageNo
    QString comPort = QStringLiteral("1");                       // TxtCom
    QString notifyAfter = QStringLiteral("3");                   // txNTFY
    bool firstAlertOnly = false;                                 // ckoneMail

    bool operator==(const SetupValues &) const = default;
};

}  // namespace kox
