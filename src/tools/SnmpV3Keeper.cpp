#include "tools/SnmpV3Keeper.h"

#include "desktop/SecretStore.h"
#include "store/SettingsStore.h"

namespace kox {

namespace {

using Status = SecretStore::Status;

// A password for the command: the one typed (kept in the store when the
// store holds another), else the store's. `missing` when there is neither.
QCoro::Task<QString> password(SecretStore *store, QString key, QString typed, QString what, QString *message,
                              bool *missing) {
    if (!store) {
        *missing = typed.isEmpty();
        if (!typed.isEmpty()) {
            *message =
                QStringLiteral("The SNMPv3 %1 password was used but not kept: no secret store.").arg(what);
        }
        co_return typed;
    }
    const SecretStore::Result kept = co_await store->readSecret(key);
    if (typed.isEmpty()) {
        *missing = kept.status != Status::Ok || kept.secret.isEmpty();
        if (*missing && kept.status != Status::NotFound && !kept.message.isEmpty()) {
            *message = kept.message;
        }
        co_return kept.secret;
    }
    if (kept.status == Status::Ok && kept.secret == typed) {
        co_return typed;
    }
    const SecretStore::Result written = co_await store->writeSecret(key, typed);
    if (written.status != Status::Ok) {
        *message = QStringLiteral("The SNMPv3 %1 password was used but not kept in the secret store: %2")
                       .arg(what, written.message);
    }
    co_return typed;
}

}  // namespace

QString SnmpV3Keeper::authKey(const QString &host, const QString &user) {
    return QStringLiteral("snmpv3-auth:") + user.trimmed() + QLatin1Char('@') + host.trimmed();
}

QString SnmpV3Keeper::privKey(const QString &host, const QString &user) {
    return QStringLiteral("snmpv3-priv:") + user.trimmed() + QLatin1Char('@') + host.trimmed();
}

SnmpV3Fields SnmpV3Keeper::load(const MonitorSettings &settings, const QString &host) {
    const SnmpV3Choice kept = ReadSnmpV3Choice(settings, host);
    SnmpV3Fields fields;
    fields.User = kept.User;
    fields.Level = SnmpSecurityLevelText(SnmpSecurityLevelFromText(kept.Level));
    fields.Auth = SnmpAuthProtocolText(SnmpAuthProtocolFromText(kept.Auth));
    fields.Priv = SnmpPrivProtocolText(SnmpPrivProtocolFromText(kept.Priv));
    return fields;
}

QCoro::Task<SnmpV3Keeper::Ready> SnmpV3Keeper::prepare(SecretStore *store, const MonitorSettings &settings,
                                                       QString host, SnmpV3Fields fields) {
    Ready ready;
    SnmpSecurity security;
    security.User = fields.User.trimmed();
    security.Level = SnmpSecurityLevelFromText(fields.Level);
    security.Auth = SnmpAuthProtocolFromText(fields.Auth);
    security.Priv = SnmpPrivProtocolFromText(fields.Priv);
    WriteSnmpV3Choice(settings, host,
                      {security.User, SnmpSecurityLevelText(security.Level),
                       SnmpAuthProtocolText(security.Auth), SnmpPrivProtocolText(security.Priv)});
    if (security.authenticates()) {
        bool missing = false;
        security.AuthPassword = co_await password(store, authKey(host, security.User), fields.AuthPassword,
                                                  QStringLiteral("authentication"), &ready.Message, &missing);
        if (missing) {
            ready.Message = QStringLiteral("Please enter the SNMPv3 authentication password");
            co_return ready;
        }
    }
    if (security.encrypts()) {
        bool missing = false;
        QString message;
        security.PrivPassword = co_await password(store, privKey(host, security.User), fields.PrivPassword,
                                                  QStringLiteral("privacy"), &message, &missing);
        if (missing) {
            ready.Message = QStringLiteral("Please enter the SNMPv3 privacy password");
            co_return ready;
        }
        if (ready.Message.isEmpty()) {
            ready.Message = message;
        }
    }
    // The protocols take no shorter password: the command does not go on.
    const auto tooShort = [](const QString &p) { return p.size() < SnmpMinPasswordLength; };
    if ((security.authenticates() && tooShort(security.AuthPassword)) ||
        (security.encrypts() && tooShort(security.PrivPassword))) {
        ready.Message =
            QStringLiteral("The SNMPv3 passwords need at least %1 characters").arg(SnmpMinPasswordLength);
        co_return ready;
    }
    ready.Security = security;
    co_return ready;
}

}  // namespace kox
