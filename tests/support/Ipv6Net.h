#pragma once

#include "support/NetNs.h"

#include <QString>

namespace kox::test {

// Peers and routers over IPv6 (NetNs::addIPv6 addresses on every link) whose
// namespaces skip duplicate address detection for their link-local addresses
// too: until those are usable, neighbour discovery from them goes unanswered
// and the first echoes through a fresh router are lost. The helpers return
// once every link is usable. Throw as NetNs does.

// A peer of `origin` as NetNs::addPeer makes it, with IPv6 (address6,
// gateway6) and its default IPv6 route back to the origin side.
NetNs::Peer addIpv6Peer(NetNs &net, const QString &origin);

// origin -> r1 -> r2 -> target as NetNs::addRouterChain makes it, routed over
// IPv6 as well: both routers forward IPv6 and send ICMPv6 errors without rate
// limit.
struct Ipv6RouterChain {
    NetNs::RouterChain chain;  // its links carry their IPv6 addresses
    QString originAddress;     // origin's address towards r1
    QString r1Address;         // r1's address towards origin
    QString r2Address;         // r2's address towards r1
    QString target;            // the far end's address
};
Ipv6RouterChain addIpv6RouterChain(NetNs &net, const QString &origin);

// The link-local address of an interface (without its zone).
QString linkLocalOf(NetNs &net, const QString &ns, const QString &ifName);

}  // namespace kox::test
