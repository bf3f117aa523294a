#pragma once

// The agent the SNMP benchmarks walk: snmpd in a network namespace showing the
// IP group (its scalars, the address, route and neighbour tables and the
// statistics of both IP versions), with a few more addresses on its link for
// longer address and neighbour tables. Needs root and snmpd.

#include "support/NetNs.h"
#include "support/SnmpAgent.h"

#include <QString>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace kox::bench {

inline const QString kIpBranch = QStringLiteral("1.3.6.1.2.1.4");

struct IpBranchAgent {
    kox::test::NetNs net;
    kox::test::SnmpAgent agent{net, {QStringLiteral("view testview included .1.3.6.1.2.1.4")}};

    IpBranchAgent() {
        for (int host = 10; host < 20; ++host) {
            net.exec(agent.ns(), {"ip", "addr", "add",
                                  QStringLiteral("10.77.%1.%2/24").arg(agent.peer().link.k).arg(host), "dev",
                                  agent.peer().link.farIf});
        }
        // Once the agent lists them all: the walks of every round see the same table.
        for (int tries = 0; agent.walkOids(QStringLiteral("1.3.6.1.2.1.4.20.1.1")).size() < 13; ++tries) {
            if (tries == 100) {
                throw std::runtime_error("the agent does not list the added addresses");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
};

}  // namespace kox::bench
