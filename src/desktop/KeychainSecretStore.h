#pragma once

#include "common/RunSource.h"
#include "common/SystemClock.h"
#include "desktop/SecretStore.h"

#include <QString>

#include <memory>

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
// of real time (an unlock prompt may be on screen meanwhile): the store is a
// process of the desktop, whose answers take real time whatever clock the
// program runs on. Destroying the store ends the waits: they return
// Status::Failed without touching the store again.
class KeychainSecretStore final : public SecretStore {
public:
    // `service` names the program's entries in the store.
    explicit KeychainSecretStore(QString service = QStringLiteral("Korvane-OX"));

    QCoro::Task<Result> readSecret(QString key) override;
    QCoro::Task<Result> writeSecret(QString key, QString secret) override;
    QCoro::Task<Result> deleteSecret(QString key) override;

    static constexpr Millis kAnswerLimit{120000};

private:
    QCoro::Task<Result> run(QKeychain::Job *job);

    // Shared with the waits, which may outlast the store by a turn of the event loop.
    std::shared_ptr<SystemClock> m_clock = std::make_shared<SystemClock>();
    QString m_service;
    RunSource m_runs;
};

}  // namespace kox
