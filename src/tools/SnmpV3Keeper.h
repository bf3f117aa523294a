#pragma once

#include "snmp/SnmpSecurity.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace kox {

class SecretStore;
struct MonitorSettings;

// The version 3 boxes of the SNMP browser's and the graph's tabs.
struct SnmpV3Fields {
    QString User;
    QString Level;  // "noAuthNoPriv", "authNoPriv", "authPriv"
    QString Auth;   // "MD5", "SHA", "SHA-224", ...
    QString AuthPassword;
    QString Priv;  // "DES", "AES", "AES-256", ...
    QString PrivPassword;
};

// Where the tools keep a host's version 3 settings: the user, level and
// protocols in the tools' settings (only what the user changed), the
// passwords in the desktop's secret store alone, under the user and host.
class SnmpV3Keeper {
public:
    // The secret store's keys of a user's passwords at a host.
    static QString authKey(const QString &host, const QString &user);
    static QString privKey(const QString &host, const QString &user);

    // The boxes for a host as kept (the password boxes empty).
    static SnmpV3Fields load(const MonitorSettings &settings, const QString &host);

    struct Ready {
        std::optional<SnmpSecurity> Security;  // nothing: the command does not go on
        QString Message;                       // for the user, when not empty
    };
    // Before a command: keeps the choices, puts a typed password into the
    // store (when it holds another), and takes a password left empty from
    // the store. A level that needs a password neither typed nor kept gives
    // no security and a message; a store that cannot keep a typed password
    // gives the security and a message that it was not kept.
    static QCoro::Task<Ready> prepare(SecretStore *store, const MonitorSettings &settings, QString host,
                                      SnmpV3Fields fields);
};

}  // namespace kox
