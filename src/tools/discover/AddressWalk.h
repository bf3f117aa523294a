#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace kox {

// The addresses of a discovery range in the order they are probed: every
// address from the start address up to the end address, one after the other,
// except that an address ending in 0 is visited only as the very first one.
// Within one /16 block this is the start block from its start octet to 255,
// every middle /24 block from 1 to 255 and the end block from 1 to its end
// octet. A range that crosses the first or second octet goes on the same way
// through every block in between, so no block of the range is left out. A start
// above the end visits nothing.
//
// An IPv6 range keeps the first 112 bits of its start and runs the last 16 from
// the start's to the end's, every address in between included (IPv6 has no
// network address to pass over); its texts are IPv6 in the short lower-case
// form, with the start's zone after "%" when it has one.
class AddressWalk {
public:
    // A range address as typed: the text split at every "."; each of the
    // first four parts must be there and read (its leading number, 0 when it
    // has none) at most 255; further parts are ignored. The address as a
    // host-order value, or nothing for a text that fails. A part that is not a
    // number counts as 0 and passes; a negative part fails like one above 255.
    static std::optional<quint32> parse(const QString &text);

    // The dotted text of a host-order address: the four octets in decimal.
    static QString text(quint32 address);

    AddressWalk(quint32 start, quint32 end);
    // The IPv6 range `prefix` (its last two bytes ignored) with the last 16
    // bits running from `first` to `last`.
    using IPv6Bytes = std::array<quint8, 16>;
    AddressWalk(const IPv6Bytes &prefix, quint16 first, quint16 last, const QString &zone);

    // The next address of the range; nothing once the range is done.
    std::optional<QString> next();

private:
    quint32 m_start;
    quint64 m_next;  // wide, so that a range ending at 255.255.255.255 ends
    quint64 m_end;
    // Set for an IPv6 range: m_next and m_end then count its last 16 bits.
    std::optional<IPv6Bytes> m_prefix;
    QString m_zone;
};

}  // namespace kox
