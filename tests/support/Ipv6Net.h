#pragma once

#include "support/NetNs.h"

#include <QString>

namespace kox::test {

// IPv6 beside the IPv4 of a NetNs network. Each link of subnet 10.77.k.0/24
// gets the unique-local prefix fd00:77:k::/64 (near side ::1, far side ::2),
// held as long as the subnet is, without duplicate address detection, so the
// addresses are usable at once. The peers and routers come in namespaces whose
// link-local addresses skip it too (until they are usable, neighbour discovery
// from them goes unanswered). Namespaces only: the test's own namespace
// routes no fd00:77::/32 address. Throws as NetNs does.

struct Ipv6Link {
    QString nearAddress, farAddress;  // fd00:77:k::1 and fd00:77:k::2
    QString prefix;                   // "fd00:77:k::/64"
};
Ipv6Link addIpv6(NetNs &net, const NetNs::Link &link);

// A peer of `origin` (as NetNs::addPeer makes it) reachable over IPv6 too; its IPv6
// default route points back at the origin side.
struct Ipv6Peer {
    NetNs::Peer peer;
    QString address;  // the peer's IPv6 address
    QString gateway;  // the origin's IPv6 address on the link
};
Ipv6Peer addIpv6Peer(NetNs &net, const QString &origin);

// origin -> r1 -> r2 -> target (as NetNs::addRouterChain makes it) routed over IPv6 as
// well: both routers forward IPv6 and send ICMPv6 errors without rate limit.
struct Ipv6RouterChain {
    NetNs::RouterChain chain;
    QString originAddress;  // origin's address towards r1
    QString r1Address;      // r1's address towards origin
    QString r2Address;      // r2's address towards r1
    QString target;         // the far end's address
};
Ipv6RouterChain addIpv6RouterChain(NetNs &net, const QString &origin);

// The link-local address of an interface (without its zone).
QString linkLocalOf(NetNs &net, const QString &ns, const QString &ifName);

}  // namespace kox::test
