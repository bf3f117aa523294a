#include "probes/DottedAddress.h"

#include <arpa/inet.h>

namespace kox {

std::optional<quint32> parseDottedAddress(const QString &text) {
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty() || bytes.size() > 15 || text.size() != bytes.size()) {
        return std::nullopt;
    }
    in_addr addr{};
    if (::inet_pton(AF_INET, bytes.constData(), &addr) != 1) {
        return std::nullopt;
    }
    return addr.s_addr;
}

bool isReservedInvalidName(const QString &name) {
    QString n = name.trimmed().toLower();
    if (n.endsWith(QLatin1Char('.'))) {
        n.chop(1);
    }
    return n == QLatin1String("invalid") || n.endsWith(QLatin1String(".invalid"));
}

}  // namespace kox
