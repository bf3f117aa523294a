#pragma once

#include "support/NetNs.h"

#include <QFileInfo>
#include <QThreadPool>

#include <functional>
#include <stdexcept>

namespace kox::test {

// The ping tool's own small network. The pings run from a namespace of the
// test: this thread (the echo and the ARP request open their sockets on it)
// and the threads of the name lookups, which are made anew inside it. There
// it reaches its loopback and the test's peers only, so the reverse lookup of
// a peer's address finds no name server to ask and fails at once, and nothing
// leaves the machine.
//
// Build the peers before run(): the fixture's commands must start from the
// test's own namespace.
class PingNet {
public:
    PingNet() : origin(net.addNamespace()) {}
    ~PingNet() { freshLookupThreads(); }

    NetNs::Peer addPeer() { return net.addPeer(origin); }
    NetNs::Peer addSilentPeer() {
        NetNs::Peer peer = net.addPeer(origin);
        net.makeSilent(peer.ns);
        return peer;
    }
    // The peer's MAC address as the tool writes it ("AA-BB-...").
    QString macOf(const NetNs::Peer &peer) {
        return net.macOf(peer.ns, peer.link.farIf).toUpper().replace(QLatin1Char(':'), QLatin1Char('-'));
    }

    void run(const std::function<void()> &fn) {
        net.inNamespace(origin, [&] {
            freshLookupThreads();
            // Were a lookup made from the test's own namespace, a peer's
            // reverse lookup would ask the machine's name server.
            QString poolNs;
            QThreadPool::globalInstance()->start([&] { poolNs = threadNamespace(); });
            QThreadPool::globalInstance()->waitForDone();
            if (poolNs.isEmpty() || poolNs != threadNamespace()) {
                throw std::runtime_error("PingNet: the lookup threads are not in the test's namespace");
            }
            fn();
            freshLookupThreads();
        });
    }

    NetNs net;
    QString origin;

private:
    // Pool threads keep the namespace they were started in.
    static void freshLookupThreads() { QThreadPool::globalInstance()->waitForDone(); }
    static QString threadNamespace() {
        return QFileInfo(QStringLiteral("/proc/thread-self/ns/net")).symLinkTarget();
    }
};

}  // namespace kox::test
