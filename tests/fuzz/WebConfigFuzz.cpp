// The metrics endpoint's web configuration file: any bytes either parse into a
// configuration that holds what the reader promises (both TLS files or none,
// paths made absolute, every password a bcrypt hash) or are refused with a
// message.
#include "metrics/WebConfig.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const QRegularExpression bcryptForm(QStringLiteral("^\\$2[aby]\\$[0-9]{2}\\$[./A-Za-z0-9]{53}$"));
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QString error;
    const std::optional<kox::WebConfig> config =
        kox::parseWebConfig(text, QStringLiteral("/srv/kox"), &error);
    if (!config) {
        check(!error.isEmpty());
        return 0;
    }
    check(config->certFile.isEmpty() == config->keyFile.isEmpty());
    check(config->certFile.isEmpty() || config->certFile.startsWith(QLatin1Char('/')));
    check(config->keyFile.isEmpty() || config->keyFile.startsWith(QLatin1Char('/')));
    for (const auto &[user, hash] : config->users) {
        check(!user.isEmpty());
        check(bcryptForm.match(QString::fromLatin1(hash)).hasMatch());
    }
    return 0;
}
