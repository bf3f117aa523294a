#pragma once

// Network namespaces with veth links for tests that need real peers: silent
// hosts, routers, unreachable destinations. Needs root (CI runs as root).
//
// Addresses: every link gets its own 10.77.k.0/24 (near side .1, far side .2).
// The subnet k is held through an flock on /tmp/korvane-netns/<k>.lock for the
// lifetime of the NetNs object, so concurrent test processes (ctest -j) never
// share a subnet. Names of namespaces and links contain the process id, so they
// never collide either; namespaces left by a test process that died are
// removed by the next fixture. The constructor makes sure the safety route
// `unreachable 10.77.0.0/16` exists on the host: no test address leaves by the
// default route; the links' own connected routes are more specific.
//
// Every helper throws std::runtime_error (with the failing command and its
// output) when the system refuses; gtest turns that into a test failure, so a
// missing privilege or tool never passes silently.
//
// Typical use:
//
//     kox::test::NetNs net;
//     auto silent = net.addPeer();           // namespace joined to this one
//     net.makeSilent(silent.ns);             // drops every packet it receives
//     sock.Connect(silent.address, 80);      // stays in state 6
//
//     auto chain = net.addRouterChain();     // this ns -> r1 -> r2 -> target
//     PingHost(clock, chain.target, 2000, reply, 1);  // 11013 from chain.r1.address
//
//     auto peer = net.addPeer();             // a TCP listener on the peer:
//     qint64 pid = net.spawn(peer.ns, {"nc", "-l", "-k", peer.address, "2323"});
//     ...
//     net.stop(pid);
//
// A test may also work from a namespace of its own: pass it as `origin`
// (addPeer, addRouterChain) and open its sockets inside inNamespace().
//
// Teardown (destructor): stops the processes started with spawn(), deletes the
// namespaces and host-side links, waits (bounded) until the links are gone,
// releases the subnets.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kox::test {

class NetNs {
public:
    // The namespace the test process itself runs in ("" in every argument).
    static inline const QString Self{};

    NetNs();
    ~NetNs();
    NetNs(const NetNs &) = delete;
    NetNs &operator=(const NetNs &) = delete;

    // A fresh namespace with its loopback up. Name: "kx<pid>n<serial>".
    QString addNamespace();

    struct Link {
        QString nearNs, farNs;            // namespace of each end (Self = ours)
        QString nearIf, farIf;            // interface name at each end
        QString nearAddress, farAddress;  // 10.77.k.1 and 10.77.k.2
        QString subnet;                   // "10.77.k.0/24"
        int k = 0;
        QString nearAddress6, farAddress6;  // fd77:k::1 and fd77:k::2 once addIPv6 ran
    };
    // A veth pair between two namespaces in a new /24, both ends up.
    Link link(const QString &nearNs, const QString &farNs);

    // A namespace joined to `origin` by one link; its default route points back
    // at the origin side.
    struct Peer {
        QString ns;
        QString address;  // the peer's address (far side)
        QString gateway;  // the origin's address on the link (near side)
        Link link;
        QString address6, gateway6;  // the same in IPv6, once addIPv6 ran
    };
    Peer addPeer(const QString &origin = Self);

    // IPv6 beside IPv4 on a link: the unique-local fd77:k::1/64 on the near
    // end and fd77:k::2/64 on the far end (k the link's subnet number), added
    // without duplicate-address detection so they answer at once. The host's
    // safety route `unreachable fd77::/16` is made sure of first.
    void addIPv6(Link &link);
    // IPv6 on a peer's link, with the peer's default IPv6 route back to the
    // origin.
    void addIPv6(Peer &peer);

    // origin -> r1 -> r2 -> target, routed both ways; r1 and r2 forward and
    // answer ICMP without rate limit. `origin` reaches every subnet through r1.
    struct RouterChain {
        Peer r1;            // r1.address is r1's address towards origin
        QString r2;         // namespace of the second router
        QString r2Address;  // r2's address towards r1
        QString targetNs;
        QString target;   // the far end, two routers away
        Link l1, l2, l3;  // origin-r1, r1-r2, r2-target
    };
    RouterChain addRouterChain(const QString &origin = Self);

    // A further 10.77.k.0/24 held for the fixture's lifetime without a link,
    // e.g. as a destination routed into a router's unreachable route.
    QString reserveSubnet();

    // Silent host: the namespace drops every packet it receives (ARP and IPv6
    // neighbour discovery still answer, so its MAC stays visible).
    void makeSilent(const QString &ns);
    // Drops TCP segments to one port only.
    void dropTcpPort(const QString &ns, int port);
    // Adds one nft rule (words as `nft add rule` takes them) to the input or
    // forward chain of the namespace's table "kox"; e.g.
    // nftRule(r1, "forward", {"reject", "with", "icmp", "type", "host-unreachable"}).
    void nftRule(const QString &ns, const QString &chain, const QStringList &rule);
    // Counts the TCP connection requests (segments with SYN) that reach a port
    // of a peer namespace; synsSeen reads the count so far.
    void countSyns(const QString &ns, int port);
    int synsSeen(const QString &ns, int port);
    // `ip route add <type> <prefix>` (type: unreachable, prohibit, blackhole).
    void addRouteType(const QString &ns, const QString &type, const QString &prefix);
    void addRoute(const QString &ns, const QString &prefix, const QString &via);
    void sysctl(const QString &ns, const QString &key, const QString &value);
    // Lets datagram ICMP sockets be opened by every group in the namespace.
    void allowPingSockets(const QString &ns);

    // The MAC address (lower-case "aa:bb:..") of an interface in a namespace.
    QString macOf(const QString &ns, const QString &ifName);

    // Runs argv (no shell) inside ns and waits (bounded) for it; throws on a
    // non-zero exit unless `mayFail`. Returns stdout+stderr.
    QString exec(const QString &ns, const QStringList &argv, bool mayFail = false);
    // Starts argv inside ns in the background (stdin from /dev/null, no other
    // inherited descriptors); returns its PID once argv itself runs. Call it from
    // the test's main thread: the command is killed when this process dies, even
    // without teardown.
    qint64 spawn(const QString &ns, const QStringList &argv);
    // Stops a process started by spawn() (SIGTERM, then SIGKILL) and reaps it.
    void stop(qint64 pid);

    // Runs fn with the calling thread inside ns (only this thread moves), then
    // returns the thread to its own namespace. Sockets opened in fn stay in ns.
    void inNamespace(const QString &ns, const std::function<void()> &fn);

private:
    int allocateSubnet();
    QString run(const QStringList &argv, bool mayFail);
    void ensureTable(const QString &ns);
    void removeNamespacesOfDeadProcesses();

    std::vector<int> m_lockFds;
    std::vector<int> m_subnets;
    QStringList m_namespaces;
    QStringList m_hostLinks;
    QStringList m_tables;  // namespaces whose nft table exists
    std::vector<qint64> m_pids;
};

}  // namespace kox::test
