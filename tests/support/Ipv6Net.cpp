#include "support/Ipv6Net.h"

#include <QElapsedTimer>
#include <QThread>

#include <stdexcept>
#include <utility>
#include <vector>

namespace kox::test {

namespace {

constexpr qint64 kSettleLimitMs = 10000;

void addRoute6(NetNs &net, const QString &ns, const QString &prefix, const QString &via) {
    net.exec(ns, {"ip", "-6", "route", "replace", prefix, "via", via});
}

void makeRouter(NetNs &net, const QString &ns) {
    net.sysctl(ns, QStringLiteral("net.ipv6.conf.all.forwarding"), QStringLiteral("1"));
    net.sysctl(ns, QStringLiteral("net.ipv6.icmp.ratelimit"), QStringLiteral("0"));
}

// Links made from now on in the namespace skip duplicate address detection
// (the test's own namespace is left as it is).
void withoutDad(NetNs &net, const QString &ns) {
    if (ns != NetNs::Self) {
        net.sysctl(ns, QStringLiteral("net.ipv6.conf.default.accept_dad"), QStringLiteral("0"));
    }
}

// Waits (bounded) until the links' link-local addresses have passed duplicate
// address detection: until then neighbour discovery from them goes unanswered,
// and the first echoes through a fresh router are lost.
void waitUntilSettled(NetNs &net, const std::vector<NetNs::Link> &links) {
    QElapsedTimer elapsed;
    elapsed.start();
    for (const NetNs::Link &l : links) {
        for (const auto &[ns, ifName] : {std::pair{l.nearNs, l.nearIf}, std::pair{l.farNs, l.farIf}}) {
            while (
                !net.exec(ns, {"ip", "-6", "addr", "show", "dev", ifName, "tentative"}).trimmed().isEmpty()) {
                if (elapsed.elapsed() > kSettleLimitMs) {
                    throw std::runtime_error("Ipv6Net: " + ifName.toStdString() + " stays tentative");
                }
                QThread::msleep(50);
            }
        }
    }
}

// A namespace whose links skip duplicate address detection from the start.
QString addNamespaceWithoutDad(NetNs &net) {
    const QString ns = net.addNamespace();
    withoutDad(net, ns);
    return ns;
}

// A peer as NetNs::addPeer makes it, in a namespace without duplicate address
// detection, with IPv6 on its link.
NetNs::Peer addPeerWithoutDad(NetNs &net, const QString &origin) {
    withoutDad(net, origin);
    NetNs::Peer p;
    p.ns = addNamespaceWithoutDad(net);
    p.link = net.link(origin, p.ns);
    p.address = p.link.farAddress;
    p.gateway = p.link.nearAddress;
    net.addRoute(p.ns, QStringLiteral("default"), p.gateway);
    net.addIPv6(p);
    return p;
}

// The IPv6 prefix of a link.
QString prefixOf(const NetNs::Link &link) {
    return link.nearAddress6.chopped(1) + "/64";
}

}  // namespace

NetNs::Peer addIpv6Peer(NetNs &net, const QString &origin) {
    NetNs::Peer p = addPeerWithoutDad(net, origin);
    waitUntilSettled(net, {p.link});
    return p;
}

Ipv6RouterChain addIpv6RouterChain(NetNs &net, const QString &origin) {
    Ipv6RouterChain c;
    // As NetNs::addRouterChain makes it, without duplicate address detection.
    NetNs::RouterChain &n = c.chain;
    n.r1 = addPeerWithoutDad(net, origin);
    n.l1 = n.r1.link;
    n.r2 = addNamespaceWithoutDad(net);
    n.l2 = net.link(n.r1.ns, n.r2);
    n.targetNs = addNamespaceWithoutDad(net);
    n.l3 = net.link(n.r2, n.targetNs);
    n.r2Address = n.l2.farAddress;
    n.target = n.l3.farAddress;
    net.addRoute(origin, n.l2.subnet, n.l1.farAddress);
    net.addRoute(origin, n.l3.subnet, n.l1.farAddress);
    net.addRoute(n.r1.ns, n.l3.subnet, n.l2.farAddress);
    net.addRoute(n.r2, QStringLiteral("default"), n.l2.nearAddress);
    net.addRoute(n.targetNs, QStringLiteral("default"), n.l3.nearAddress);
    for (const QString &r : {n.r1.ns, n.r2}) {
        net.sysctl(r, QStringLiteral("net.ipv4.ip_forward"), QStringLiteral("1"));
        net.sysctl(r, QStringLiteral("net.ipv4.icmp_ratelimit"), QStringLiteral("0"));
    }
    net.addIPv6(n.l2);
    net.addIPv6(n.l3);
    c.originAddress = n.l1.nearAddress6;
    c.r1Address = n.l1.farAddress6;
    c.r2Address = n.l2.farAddress6;
    c.target = n.l3.farAddress6;
    addRoute6(net, origin, prefixOf(n.l2), c.r1Address);
    addRoute6(net, origin, prefixOf(n.l3), c.r1Address);
    addRoute6(net, n.r1.ns, prefixOf(n.l3), c.r2Address);
    addRoute6(net, n.r2, QStringLiteral("default"), n.l2.nearAddress6);
    addRoute6(net, n.targetNs, QStringLiteral("default"), n.l3.nearAddress6);
    makeRouter(net, n.r1.ns);
    makeRouter(net, n.r2);
    waitUntilSettled(net, {n.l1, n.l2, n.l3});
    return c;
}

QString linkLocalOf(NetNs &net, const QString &ns, const QString &ifName) {
    const QString out = net.exec(ns, {"ip", "-6", "-o", "addr", "show", "dev", ifName, "scope", "link"});
    const QStringList words = out.simplified().split(' ');
    const qsizetype at = words.indexOf(QStringLiteral("inet6"));
    if (at < 0 || at + 1 >= words.size()) {
        throw std::runtime_error("Ipv6Net: no link-local address on " + ifName.toStdString());
    }
    return words[at + 1].section('/', 0, 0);
}

}  // namespace kox::test
