#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace kox {

// A strict dotted IPv4 address ("a.b.c.d", each 0..255 without leading zeros)
// as a 32-bit value in network byte order; nothing for any other text. The
// short and octal forms the old converters accepted ("127.1", "010.0.0.1") are
// refused, since users never mean them.
std::optional<quint32> parseDottedAddress(const QString &text);

// True for names under the reserved top-level domain "invalid" (RFC 6761,
// 6.4): they never exist, so they fail at once, without a query leaving the
// host.
bool isReservedInvalidName(const QString &name);

}  // namespace kox
