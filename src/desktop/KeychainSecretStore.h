#pragma once

#include "common/Clock.h"
#include "common/RunSource.h"
#include "desktop/SecretStore.h"

#include <QString>

namespace QKeychain {
class Job;
}

namespace kox {

// The desktop's secret store through Qt Keychain: the Secret Service (GNOME
// Keyring, KeePassXC, ...) or KWallet, whichever the desktop runs. Secrets are
// never written anywhere else: the library's plain-file fallback stays off, so
// a desktop without a store gets Status::NoService and nothing is kept.
//
// Each call waits for its job's answer as an event, for at most two minutes
// (an unlock prompt may be on screen meanwhile). Destroying the store ends the
// waits: they return Status::Failed without touching the store again.
class KeychainSecretStore final : public SecretStore {
public:
    // `service` names the program's entries in the store.
    explicit KeychainSecretStore(Clock &clock, QString service = QStringLiteral("Korvane-OX"));

    QCoro::Task<Result> readSecret(QString key) override;
    QCoro::Task<Result> writeSecret(QString key, QString secret) override;
    QCoro::Task<Result> deleteSecret(QString key) override;

    static constexpr Millis kAnswerLimit{120000};

private:
    QCoro::Task<Result> run(QKeychain::Job *job);

    Clock &m_clock;
    QString m_service;
    RunSource m_runs;
};

}  // namespace kox
