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
    bool toolsKeepMonitor = false;              // ChkToolsKeep
    int addrFamily = 0;                         // CboAddrFamily: the "AddrFamily" value chosen (0, 1, 4 or 6)
    QString metrics;                            // txtMetrics

    // Error Notification tab
    bool emailAlert = false;                                     // ChkMail
    QString emailAddress = QStringLiteral("admin@example.com");  // TxtMail
    QString smtpServer = defaultSmtpServer();                    // txtSMTP
    QString smtpPort = QStringLiteral("25");                     // txtSMTPP
    int smtpSecurity =
        0;             // CboSMTPsec: 0 None, 1 STARTTLS, 2 TLS; -1 none of them (a value it does not know)
    QString smtpUser;  // txtSMTPuser
    // txtSMTPpass: a password typed since the settings were loaded; empty keeps
    // the one in the secret store. It never goes to the settings file.
    QString smtpPassword;
    bool pageAlert = false;                           // ChkPage
    QString pagerNumber = QStringLiteral("1234567");  // txtPageNo
    QString comPort = QStringLiteral("1");            // TxtCom
    bool sendSms = false;                             // PageModeCk(1) "SMS", else (0) "Pager"
    QString notifyAfter = QStringLiteral("3");        // txNTFY
    bool firstAlertOnly = false;                      // ckoneMail
    bool recoveryNotice = false;                      // ChkRecover
    bool desktopNotice = false;                       // ChkNotify

    bool operator==(const SetupValues &) const = default;
};

}  // namespace kox
