#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace kox {

// The desktop's store of secrets (the SMTP password): kept out of every file of
// the program, keyed by a text naming what the secret opens.
class SecretStore {
public:
    enum class Status {
        Ok,         // done; a read found the secret
        NotFound,   // a read found nothing under the key
        NoService,  // no secret store is running on this desktop
        Failed,     // the store refused or failed; `message` says why
    };
    struct Result {
        Status status = Status::Failed;
        QString secret;   // a read's secret; empty otherwise
        QString message;  // for the user, when status is neither Ok nor NotFound
    };

    virtual ~SecretStore() = default;

    virtual QCoro::Task<Result> readSecret(QString key) = 0;
    virtual QCoro::Task<Result> writeSecret(QString key, QString secret) = 0;
    virtual QCoro::Task<Result> deleteSecret(QString key) = 0;

    // The key of the SMTP login of `user` at `server`. Blanks at either end do
    // not count: the settings file drops them, so the login read back after a
    // restart finds the same secret as the one typed in Setup.
    static QString smtpKey(const QString &server, const QString &user) {
        return QStringLiteral("smtp:") + user.trimmed() + QLatin1Char('@') + server.trimmed();
    }
};

}  // namespace kox
