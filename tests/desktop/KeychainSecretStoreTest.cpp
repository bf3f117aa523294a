#include "desktop/KeychainSecretStore.h"

#include "support/EventLoop.h"
#include "support/PrivateSessionBus.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kox {
namespace {

using Status = SecretStore::Status;

const QString kSecret = QStringLiteral("s3cret-Pa55-\u00e9");

class KeychainSecretStoreTest : public ::testing::Test {
protected:
    template <typename Call>
    SecretStore::Result await(Call call) {
        std::optional<SecretStore::Result> result;
        auto body = [&]() -> QCoro::Task<> { result = co_await call(); };
        auto task = body();
        EXPECT_TRUE(test::spinUntil([&] { return result.has_value(); }, std::chrono::seconds(30)));
        return result.value_or(SecretStore::Result{});
    }
    SecretStore::Result read(const QString &key) {
        return await([&] { return store.readSecret(key); });
    }
    SecretStore::Result write(const QString &key, const QString &secret) {
        return await([&] { return store.writeSecret(key, secret); });
    }
    SecretStore::Result remove(const QString &key) {
        return await([&] { return store.deleteSecret(key); });
    }

    // Every file under the child's home that holds `text` in plain bytes.
    static QStringList filesHolding(const QString &text) {
        QStringList found;
        QDirIterator it(test::privateHome(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8())) {
                found << path;
            }
        }
        return found;
    }

    KeychainSecretStore store;
};

TEST_F(KeychainSecretStoreTest, KeepsSecretsInTheDesktopsKeyringOnly) {
    if (!test::onPrivateSessionBus(test::SessionBus::WithKeyring)) {
        return;
    }
    const QString key =
        SecretStore::smtpKey(QStringLiteral("mail.example.net"), QStringLiteral("ops@example.net"));
    EXPECT_EQ(read(key).status, Status::NotFound);
    EXPECT_EQ(write(key, QStringLiteral("first")).status, Status::Ok);
    EXPECT_EQ(write(key, kSecret).status, Status::Ok);
    const SecretStore::Result back = read(key);
    EXPECT_EQ(back.status, Status::Ok);
    EXPECT_EQ(back.secret, kSecret);

    // Another client of the same store finds it under the program's name.
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"),
                                                 QStringLiteral("Korvane-OX"), QStringLiteral("user"), key});
    ASSERT_TRUE(lookup.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(lookup.readAllStandardOutput()), kSecret);
    // The keyring file is encrypted, and nothing else under the home holds it.
    EXPECT_EQ(filesHolding(kSecret), QStringList());

    EXPECT_EQ(remove(key).status, Status::Ok);
    EXPECT_EQ(read(key).status, Status::NotFound);
    // Removing what is not there is no failure.
    EXPECT_EQ(remove(key).status, Status::Ok);

    // A store closed while its job is out ends the wait at once; the job's
    // answer arriving afterwards touches nothing.
    auto closing = std::make_unique<KeychainSecretStore>();
    std::optional<SecretStore::Result> result;
    auto body = [&]() -> QCoro::Task<> { result = co_await closing->writeSecret(key, kSecret); };
    auto task = body();
    closing.reset();
    ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->status, Status::Failed);
    EXPECT_EQ(result->message, QStringLiteral("The secret store was closed before it answered."));
    // The library runs its jobs one after the other: the read comes after the write.
    EXPECT_EQ(read(key).secret, kSecret);
}

// Without a store nothing is kept anywhere: no plain settings file stands in.
void expectNoStore(const SecretStore::Result &written, const SecretStore::Result &readBack) {
    EXPECT_EQ(written.status, Status::NoService);
    EXPECT_EQ(
        written.message,
        QStringLiteral("No secret store (a keyring such as GNOME Keyring or KWallet) is running on this "
                       "desktop."));
    EXPECT_EQ(readBack.status, Status::NoService);
    EXPECT_TRUE(readBack.secret.isEmpty());
}

TEST_F(KeychainSecretStoreTest, ABusWithoutAStoreKeepsNothing) {
    if (!test::onPrivateSessionBus(test::SessionBus::WithoutSecretStore)) {
        return;
    }
    const SecretStore::Result written = write(QStringLiteral("smtp:u@h"), kSecret);
    expectNoStore(written, read(QStringLiteral("smtp:u@h")));
    EXPECT_EQ(filesHolding(kSecret), QStringList());
}

TEST_F(KeychainSecretStoreTest, NoBusKeepsNothing) {
    if (!test::onPrivateSessionBus(test::SessionBus::NoBus)) {
        return;
    }
    const SecretStore::Result written = write(QStringLiteral("smtp:u@h"), kSecret);
    expectNoStore(written, read(QStringLiteral("smtp:u@h")));
    EXPECT_EQ(filesHolding(kSecret), QStringList());
}

TEST(SecretStoreKey, BlanksAtTheEndsDoNotCount) {
    EXPECT_EQ(SecretStore::smtpKey(QStringLiteral(" smtp.example.com "), QStringLiteral("ops ")),
              QStringLiteral("smtp:ops@smtp.example.com"));
}

}  // namespace
}  // namespace kox
