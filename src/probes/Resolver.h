#pragma once

#include "common/Clock.h"
#include "probes/HostAddress.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace kox {

// The program's one resolver. A literal address (dotted IPv4, or IPv6 with or
// without brackets and zone) stands for itself and is answered without
// suspending; a name is resolved in the family order of the "AddrFamily"
// setting (setAddrFamily), one family after the other.
//
// Forward lookup: the address found as text (dotted IPv4, or IPv6 as
// addressText writes it), or "" when the name does not resolve. The window
// keeps running while the lookup is under way.
// There is no shared "last address found": each caller keeps the text it got,
// so two tools resolving at once never see each other's result.
QCoro::Task<QString> GetIPFromHostName(QString name);
// Reverse lookup of a literal address; "" when there is no name or the text is
// not a literal address (then without a lookup).
QCoro::Task<QString> GetHostNameFromIP(QString address);
// The same lookup under the name the trace route uses.
QCoro::Task<QString> ResolveHostAddress(QString name);
// The same lookup for callers that are not coroutines (the socket control):
// `done` gets the address found, or nothing, always from
// the event loop, and is dropped once `context` is gone. `context` lives on
// the window's thread.
void lookupHostAddress(const QString &name, QObject *context,
                       std::function<void(std::optional<QHostAddress>)> done);
// The family order names are resolved in, for the whole program (the
// "AddrFamily" setting; the default until the settings are read).
void setAddrFamily(AddrFamily family);
AddrFamily currentAddrFamily();
// The address families (AF_INET, AF_INET6) asked in turn under an order;
// AF_UNSPEC ends the list early.
std::array<int, 2> addressFamilyOrder(AddrFamily family);
// How many forward lookups have been put to the system's resolver since the
// program started, by every caller; what is answered without a query (a
// dotted address, a reserved name) is not counted.
quint64 forwardLookupsAsked();
// Dotted text of an IPv4 address in network byte order.
QString AddressText(quint32 networkOrderAddress);

// MAC address of an on-link neighbour (a dotted IPv4 or an IPv6 address), from
// the kernel's neighbour table after a datagram has made the kernel resolve it;
// nothing for loopback, off-link, unreachable or invalid addresses. The kernel
// gives up on a silent address after about three seconds; `timeout` bounds the
// wait on `clock`.
QCoro::Task<std::optional<QString>> GetMacAddress(Clock &clock, QString address, QString separator,
                                                  Millis timeout = Millis{3000});
// Six bytes as upper-case hex pairs joined by separator; "" unless exactly six.
QString MacText(const QByteArray &bytes, const QString &separator);

}  // namespace kox
