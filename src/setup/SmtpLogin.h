#pragma once

#include "desktop/SecretStore.h"

#include <QString>

namespace kox {

// The SMTP login whose password the secret store keeps: the server and the user name.
struct SmtpLogin {
    QString server;
    QString user;

    // No user name: the server needs no login, and no password is kept.
    bool hasUser() const { return !user.trimmed().isEmpty(); }
    QString key() const { return SecretStore::smtpKey(server, user); }
};

}  // namespace kox
