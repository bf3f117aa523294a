#pragma once

#include <QHostAddress>
#include <QString>
#include <QtGlobal>

#include <optional>

#include <sys/socket.h>

namespace kox {

// Which address family a host name is resolved to, in the order tried: the
// user's "AddrFamily" setting. A literal address is itself whatever the order.
enum class AddrFamily : int {
    V4First = 0,  // IPv4, then IPv6 when the name has no IPv4 address (the default)
    V6First = 1,  // IPv6, then IPv4
    V4Only = 4,
    V6Only = 6,
};
// The order a stored setting names; any other value is the default.
AddrFamily addrFamilyFromSetting(int value);
int addrFamilySetting(AddrFamily family);

// A literal host address: a strict dotted IPv4 address (the shortcut every
// IPv4 host has always had), or an IPv6 address with or without brackets
// ("fd00::1", "[fd00::1]"), with a zone index where a link-local address needs
// one ("fe80::1%eth0", "fe80::1%2"). A zone must name an interface of this
// host. Nothing for any other text, names included.
std::optional<QHostAddress> parseAddressLiteral(const QString &text);

// The text an address is shown and logged as: dotted IPv4, or IPv6 in its
// short lower-case form with the zone after "%".
QString addressText(const QHostAddress &address);

// Whether the text is an IPv6 literal (brackets and zone allowed).
bool isIPv6Literal(const QString &text);

// A socket address for `address` and `port`; its length, 0 when the address
// is neither IPv4 nor IPv6.
socklen_t toSockaddr(const QHostAddress &address, quint16 port, sockaddr_storage &out);
// The address of a socket address; nothing unless IPv4 or IPv6. An
// IPv4-mapped IPv6 address is the IPv4 address.
std::optional<QHostAddress> fromSockaddr(const sockaddr *address, socklen_t length);

}  // namespace kox
