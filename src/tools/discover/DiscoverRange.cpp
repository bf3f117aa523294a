#include "tools/discover/DiscoverRange.h"

#include "probes/HostAddress.h"

#include <QHostAddress>

#include <algorithm>

namespace kox {

namespace {

// The family an address box names: IPv6 for an IPv6 literal, IPv4 for a text
// the IPv4 reading takes (as leniently as ever); nothing for any other text.
enum class Family { V4, V6 };
std::optional<QHostAddress> ipv6Literal(const QString &text) {
    const std::optional<QHostAddress> address = parseAddressLiteral(text.trimmed());
    if (!address || address->protocol() != QAbstractSocket::IPv6Protocol) {
        return std::nullopt;
    }
    return address;
}
std::optional<Family> familyOf(const QString &text) {
    if (ipv6Literal(text)) {
        return Family::V6;
    }
    return AddressWalk::parse(text) ? std::optional(Family::V4) : std::nullopt;
}

AddressWalk::IPv6Bytes bytesOf(const QHostAddress &address) {
    const Q_IPV6ADDR raw = address.toIPv6Address();
    AddressWalk::IPv6Bytes bytes{};
    std::copy(std::begin(raw.c), std::end(raw.c), bytes.begin());
    return bytes;
}

}  // namespace

DiscoverRange DiscoverRange::read(const QString &start, const QString &end) {
    DiscoverRange range;
    // The start is judged first, then the end, as the IPv4 boxes always were.
    const std::optional<Family> startFamily = familyOf(start);
    const std::optional<Family> endFamily = startFamily ? familyOf(end) : std::nullopt;
    if (!startFamily || !endFamily) {
        range.fault = Fault::NotAnAddress;
        return range;
    }
    if (*startFamily != *endFamily) {
        range.fault = Fault::MixedFamilies;
        return range;
    }
    if (*startFamily == Family::V4) {
        range.walk.emplace(*AddressWalk::parse(start), *AddressWalk::parse(end));
        return range;
    }
    const QHostAddress s = *ipv6Literal(start);
    const QHostAddress e = *ipv6Literal(end);
    const AddressWalk::IPv6Bytes first = bytesOf(s);
    const AddressWalk::IPv6Bytes last = bytesOf(e);
    // One end may leave the zone out; it then has the other's.
    const QString zone = s.scopeId().isEmpty() ? e.scopeId() : s.scopeId();
    const bool zonesDiffer = !s.scopeId().isEmpty() && !e.scopeId().isEmpty() && s.scopeId() != e.scopeId();
    if (zonesDiffer || !std::equal(first.begin(), first.begin() + 14, last.begin())) {
        range.fault = Fault::TooWide;
        return range;
    }
    const auto low16 = [](const AddressWalk::IPv6Bytes &b) {
        return static_cast<quint16>((b[14] << 8) | b[15]);
    };
    range.walk.emplace(first, low16(first), low16(last), zone);
    return range;
}

}  // namespace kox
