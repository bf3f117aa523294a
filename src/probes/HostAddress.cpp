#include "probes/HostAddress.h"

#include "probes/DottedAddress.h"

#include <QtEndian>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>

namespace kox {

AddrFamily addrFamilyFromSetting(int value) {
    switch (value) {
        case 1: return AddrFamily::V6First;
        case 4: return AddrFamily::V4Only;
        case 6: return AddrFamily::V6Only;
        default: return AddrFamily::V4First;
    }
}

int addrFamilySetting(AddrFamily family) {
    return static_cast<int>(family);
}

namespace {

// The interface index a zone names: an interface name of this host or a
// decimal index of one; 0 when it names none.
unsigned zoneIndex(const QString &zone) {
    if (zone.isEmpty() || zone.size() >= IF_NAMESIZE) {
        return 0;
    }
    bool number = false;
    const uint index = zone.toUInt(&number);
    char name[IF_NAMESIZE];
    if (number) {
        return ::if_indextoname(index, name) ? index : 0;
    }
    return ::if_nametoindex(zone.toLatin1().constData());
}

struct V6Literal {
    in6_addr Bytes{};
    unsigned Zone = 0;
    QString ZoneText;
};

std::optional<V6Literal> parseV6(QString text) {
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
        text = text.mid(1, text.size() - 2);
    }
    if (!text.contains(QLatin1Char(':'))) {
        return std::nullopt;
    }
    V6Literal literal;
    const qsizetype percent = text.indexOf(QLatin1Char('%'));
    if (percent >= 0) {
        literal.ZoneText = text.mid(percent + 1);
        text.truncate(percent);
        literal.Zone = zoneIndex(literal.ZoneText);
        if (literal.Zone == 0) {
            return std::nullopt;
        }
    }
    for (const QChar c : text) {
        if (!(c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')) ||
              c == QLatin1Char(':') || c == QLatin1Char('.'))) {
            return std::nullopt;
        }
    }
    if (::inet_pton(AF_INET6, text.toLatin1().constData(), &literal.Bytes) != 1) {
        return std::nullopt;
    }
    return literal;
}

}  // namespace

std::optional<QHostAddress> parseAddressLiteral(const QString &text) {
    if (const auto dotted = parseDottedAddress(text)) {
        return QHostAddress(qFromBigEndian(*dotted));
    }
    const auto v6 = parseV6(text);
    if (!v6) {
        return std::nullopt;
    }
    QHostAddress address(v6->Bytes.s6_addr);
    if (v6->Zone != 0) {
        address.setScopeId(v6->ZoneText);
    }
    return address;
}

bool isIPv6Literal(const QString &text) {
    return parseV6(text).has_value();
}

QString addressText(const QHostAddress &address) {
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        return address.toString();
    }
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped) {
        return QHostAddress(v4).toString();
    }
    return address.toString();
}

socklen_t toSockaddr(const QHostAddress &address, quint16 port, sockaddr_storage &out) {
    std::memset(&out, 0, sizeof out);
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *in = reinterpret_cast<sockaddr_in *>(&out);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = qToBigEndian(address.toIPv4Address());
        return sizeof(sockaddr_in);
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&out);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
        in6->sin6_scope_id = zoneIndex(address.scopeId());
        return sizeof(sockaddr_in6);
    }
    return 0;
}

std::optional<QHostAddress> fromSockaddr(const sockaddr *address, socklen_t length) {
    if (!address) {
        return std::nullopt;
    }
    if (address->sa_family == AF_INET && length >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(address);
        return QHostAddress(qFromBigEndian(in->sin_addr.s_addr));
    }
    if (address->sa_family == AF_INET6 && length >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(address);
        QHostAddress result(in6->sin6_addr.s6_addr);
        bool mapped = false;
        const quint32 v4 = result.toIPv4Address(&mapped);
        if (mapped) {
            return QHostAddress(v4);
        }
        if (in6->sin6_scope_id != 0) {
            char name[IF_NAMESIZE];
            result.setScopeId(::if_indextoname(in6->sin6_scope_id, name)
                                  ? QString::fromLatin1(name)
                                  : QString::number(in6->sin6_scope_id));
        }
        return result;
    }
    return std::nullopt;
}

}  // namespace kox
