#pragma once

#include "desktop/SecretStore.h"

#include <QMap>
#include <QStringList>

namespace kox::test {

// A secret store in memory, for windows whose tests are not about the store
// itself. Every call is recorded ("read KEY", "write KEY", "delete KEY"); with
// `down` set to NoService or Failed every call answers that and changes nothing.
class MemorySecretStore final : public SecretStore {
public:
    QMap<QString, QString> secrets;
    QStringList calls;
    Status down = Status::Ok;

    QCoro::Task<Result> readSecret(QString key) override {
        calls << QStringLiteral("read ") + key;
        if (down != Status::Ok) {
            co_return failure();
        }
        if (!secrets.contains(key)) {
            co_return Result{Status::NotFound, {}, {}};
        }
        co_return Result{Status::Ok, secrets.value(key), {}};
    }
    QCoro::Task<Result> writeSecret(QString key, QString secret) override {
        calls << QStringLiteral("write ") + key;
        if (down != Status::Ok) {
            co_return failure();
        }
        secrets.insert(key, secret);
        co_return Result{Status::Ok, {}, {}};
    }
    QCoro::Task<Result> deleteSecret(QString key) override {
        calls << QStringLiteral("delete ") + key;
        if (down != Status::Ok) {
            co_return failure();
        }
        secrets.remove(key);
        co_return Result{Status::Ok, {}, {}};
    }

    static inline const QString kNoServiceText = QStringLiteral("No store here.");
    static inline const QString kFailedText = QStringLiteral("The store broke.");

private:
    Result failure() const { return {down, {}, down == Status::NoService ? kNoServiceText : kFailedText}; }
};

}  // namespace kox::test
