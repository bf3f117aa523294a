#pragma once

#include "support/NetNs.h"

#include <functional>

namespace kox::test {

// A route for traces: the test's own host namespace -> r1 -> r2 -> target,
// forwarding on. With `secondRouterDrops`, r2 drops everything it gets and
// sends nothing: r1 still answers hop 1, and no later hop gets an answer.
//
// A trace opens each hop's echo socket when the hop starts, so a test runs
// the whole trace with its thread in the host namespace (fromHost).
struct TraceNet {
    explicit TraceNet(bool secondRouterDrops = false)
        : host(net.addNamespace()), chain(net.addRouterChain(host)) {
        if (secondRouterDrops) {
            net.nftRule(chain.r2, QStringLiteral("forward"), {QStringLiteral("drop")});
            net.nftRule(chain.r2, QStringLiteral("input"), {QStringLiteral("drop")});
            // Time-exceeded messages leave through the output hook.
            net.exec(chain.r2, {"nft", "add", "chain", "inet", "kox", "output", "{", "type", "filter", "hook",
                                "output", "priority", "0", ";", "policy", "drop", ";", "}"});
        }
    }

    void fromHost(const std::function<void()> &fn) { net.inNamespace(host, fn); }

    NetNs net;
    QString host;
    NetNs::RouterChain chain;
};

}  // namespace kox::test
