#pragma once

#include "desktop/SecretStore.h"
#include "setup/SmtpLogin.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace kox {

// What Setup's Save does with the SMTP password, beside the settings file,
// which never holds it:
//  - a password typed for a login goes to the secret store under that login;
//    the one of the previous login is removed when the login changed;
//  - an empty Password box keeps what the store holds;
//  - a cleared user name removes the password of the previous login.
class SmtpPasswordKeeper {
public:
    explicit SmtpPasswordKeeper(SecretStore &store) : m_store(store) {}

    // `before` is the login the settings file held before Save wrote it,
    // `after` the one it holds now, `typed` the Password box. Returns the
    // message for the user: empty when all went well.
    QCoro::Task<QString> save(SmtpLogin before, SmtpLogin after, QString typed);

    // Whether the store holds a password for `login` (what the Password box
    // shows when it is empty). No store counts as none.
    QCoro::Task<bool> isStored(SmtpLogin login);

private:
    QCoro::Task<QString> forget(SmtpLogin login);

    SecretStore &m_store;
};

}  // namespace kox
