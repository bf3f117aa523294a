#pragma once

#include "common/Clock.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

#include <qcoro/qcorotask.h>

namespace kox {

// The dotted address found by the last successful GetIPFromHostName.
QString &ResolvedIP();

// Forward lookup (IPv4 only): the first address as dotted text, or "" when the
// name does not resolve (ResolvedIP then keeps its text). The window keeps
// running while the lookup is under way.
QCoro::Task<QString> GetIPFromHostName(QString name);
// Reverse lookup of a dotted address; "" when there is no name or the text is
// not a dotted address (then without a lookup).
QCoro::Task<QString> GetHostNameFromIP(QString address);
// Forward lookup that leaves ResolvedIP alone.
QCoro::Task<QString> ResolveHostAddress(QString name);
// Dotted text of an IPv4 address in network byte order.
QString AddressText(quint32 networkOrderAddress);

// MAC address of an on-link IPv4 neighbour, from the kernel's neighbour table
// after a datagram has made the kernel resolve it; nothing for loopback,
// off-link, unreachable or invalid addresses. The kernel gives up on a silent
// address after about three seconds; `timeout` bounds the wait on `clock`.
QCoro::Task<std::optional<QString>> GetMacAddress(Clock &clock, QString address, QString separator,
                                                  Millis timeout = Millis{3000});
// Six bytes as upper-case hex pairs joined by separator; "" unless exactly six.
QString MacText(const QByteArray &bytes, const QString &separator);

}  // namespace kox
