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

}  // namespace kox
