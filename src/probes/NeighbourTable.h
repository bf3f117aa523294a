#pragma once

#include <QByteArray>
#include <QHostAddress>

#include <optional>

namespace kox {

// The kernel's IPv6 routes and neighbour table, asked over rtnetlink (IPv6
// has no file of them under /proc that the IPv4 table has).

// Whether the kernel routes the IPv6 address straight onto a link of ours:
// false for a route through a gateway, an address of this host, a rejecting
// route or none.
bool ipv6RoutedOnLink(const QHostAddress &address);

// The hardware address of the IPv6 neighbour entry of an address once it is
// complete (reachable, stale, being checked or permanent); nothing while it is
// resolving, when it has failed or when there is none. A zone index limits
// the entry to that interface.
std::optional<QByteArray> ipv6NeighbourMac(const QHostAddress &address);

}  // namespace kox
