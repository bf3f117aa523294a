#include "setup/SmtpPasswordKeeper.h"

namespace kox {

using Status = SecretStore::Status;

QCoro::Task<QString> SmtpPasswordKeeper::save(SmtpLogin before, SmtpLogin after, QString typed) {
    const bool loginChanged = before.hasUser() && (!after.hasUser() || before.key() != after.key());
    if (!after.hasUser() || typed.isEmpty()) {
        // Only a cleared user name lets the old password go: a renamed login
        // with no new password keeps the old one for when the user comes back.
        if (!after.hasUser() && loginChanged) {
            co_return co_await forget(before);
        }
        co_return QString();
    }
    const SecretStore::Result written = co_await m_store.writeSecret(after.key(), typed);
    if (written.status == Status::NoService) {
        co_return written.message +
            QStringLiteral(
                " The SMTP password was not kept; the other settings were saved. Start the "
                "desktop's keyring and save the password again.");
    }
    if (written.status != Status::Ok) {
        co_return QStringLiteral("The SMTP password could not be kept in the secret store: ") +
            written.message;
    }
    if (loginChanged) {
        co_return co_await forget(before);
    }
    co_return QString();
}

QCoro::Task<QString> SmtpPasswordKeeper::forget(SmtpLogin login) {
    const SecretStore::Result removed = co_await m_store.deleteSecret(login.key());
    // Without a store there is nothing it could still hold.
    if (removed.status == Status::Failed) {
        co_return QStringLiteral("The SMTP password of %1 could not be removed from the secret store: %2")
            .arg(login.user.trimmed(), removed.message);
    }
    co_return QString();
}

QCoro::Task<bool> SmtpPasswordKeeper::isStored(SmtpLogin login) {
    if (!login.hasUser()) {
        co_return false;
    }
    const SecretStore::Result found = co_await m_store.readSecret(login.key());
    co_return found.status == Status::Ok && !found.secret.isEmpty();
}

}  // namespace kox
