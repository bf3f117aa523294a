#include "desktop/KeychainSecretStore.h"

#include "common/EventWait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>

#include <memory>
#include <utility>

#include <qcoro/qcorodbus.h>
#include <qt6keychain/keychain.h>

namespace kox {

namespace {

// The bus names of the stores Qt Keychain speaks to on Linux.
const QStringList kStoreNames = {
    QStringLiteral("org.freedesktop.secrets"),
    QStringLiteral("org.kde.kwalletd6"),
    QStringLiteral("org.kde.kwalletd5"),
    QStringLiteral("org.kde.kwalletd"),
};

// What a job reported, kept apart from the job: the job deletes itself once it
// has finished, and a wait that gave up may be gone by then.
struct JobAnswer {
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QString text;
};

QDBusMessage busCall(const QString &method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

// Whether the session bus has a secret store running or one it would start on
// demand. A failed job on a desktop without either is the "no store" case.
QCoro::Task<bool> storeOnSessionBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        co_return false;
    }
    for (const QString &name : kStoreNames) {
        QDBusMessage ask = busCall(QStringLiteral("NameHasOwner"));
        ask << name;
        QDBusPendingCall pending = bus.asyncCall(ask);
        const QDBusMessage reply = co_await pending;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
            reply.arguments().constFirst().toBool()) {
            co_return true;
        }
    }
    const QDBusMessage list = busCall(QStringLiteral("ListActivatableNames"));
    QDBusPendingCall pending = bus.asyncCall(list);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        co_return false;
    }
    const QStringList activatable = reply.arguments().constFirst().toStringList();
    for (const QString &name : kStoreNames) {
        if (activatable.contains(name)) {
            co_return true;
        }
    }
    co_return false;
}

SecretStore::Result noService() {
    return {SecretStore::Status::NoService,
            {},
            QStringLiteral("No secret store (a keyring such as GNOME Keyring or KWallet) is running on "
                           "this desktop.")};
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<SecretStore::Result> KeychainSecretStore::readSecret(QString key) {
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    co_return co_await run(job);
}

QCoro::Task<SecretStore::Result> KeychainSecretStore::writeSecret(QString key, QString secret) {
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    co_return co_await run(job);
}

QCoro::Task<SecretStore::Result> KeychainSecretStore::deleteSecret(QString key) {
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    co_return co_await run(job);
}

QCoro::Task<SecretStore::Result> KeychainSecretStore::run(QKeychain::Job *job) {
    // Never the library's plain settings file in place of a store.
    job->setInsecureFallback(false);
    // The library's callbacks hold the job until they have run, so the job is
    // never deleted from here: it deletes itself after its answer.
    job->setAutoDelete(true);
    auto answer = std::make_shared<JobAnswer>();
    QObject::connect(job, &QKeychain::Job::finished, job, [answer](QKeychain::Job *done) {
        answer->finished = true;
        answer->error = done->error();
        answer->errorText = done->errorString();
        if (const auto *read = qobject_cast<const QKeychain::ReadPasswordJob *>(done)) {
            answer->text = read->textData();
        }
    });
    const RunToken token = m_runs.token();
    const std::shared_ptr<SystemClock> clock = m_clock;
    EventWait wait(*clock, token);
    wait.wakeOn(job, &QKeychain::Job::finished);
    job->start();
    const Deadline deadline(*clock, kAnswerLimit);
    while (token && !answer->finished && !deadline.expired()) {
        co_await wait.next(deadline.remaining());
    }
    if (!answer->finished) {
        if (!token) {
            co_return Result{
                Status::Failed, {}, QStringLiteral("The secret store was closed before it answered.")};
        }
        co_return Result{
            Status::Failed, {}, QStringLiteral("The secret store did not answer within 2 minutes.")};
    }
    switch (answer->error) {
        case QKeychain::NoError: co_return Result{Status::Ok, answer->text, {}};
        case QKeychain::EntryNotFound: co_return Result{Status::NotFound, {}, {}};
        case QKeychain::NoBackendAvailable: co_return noService();
        default: break;
    }
    const bool storeRuns = co_await storeOnSessionBus();
    if (!storeRuns) {
        co_return noService();
    }
    co_return Result{
        Status::Failed, {}, QStringLiteral("The secret store failed: %1").arg(answer->errorText)};
}

}  // namespace kox
