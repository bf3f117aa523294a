#pragma once

// A hostile agent in front of a real one (SnmpAgent): a Python program
// (tests/support/kox_snmp_flood_agent.py, run by Debian's /usr/bin/python3)
// in the agent's namespace, on an address of its own on the agent's link. It
// answers every request with `flood` datagrams that are no reply (cut off
// before their request-id, the request-id in flight cut short, the real reply
// cut short, a stranger's request-id, the request echoed, some from another
// port), then, unless `reply` is false, with the real agent's reply to the
// same request.
//
//     kox::test::SnmpAgent agent(net);
//     kox::test::SnmpFloodAgent flood(net, agent, 2000);
//     request.Host = flood.address();
//
// With `tooBigAbove` set it answers a bulk request for more objects than that
// with tooBig itself, and bulkCounts() lists the count of every bulk request
// it got (with no flood, the real replies go back at once):
//
//     kox::test::SnmpFloodAgent picky(net, agent, 0, true, 6);
//
// The constructor returns once the program listens; the destructor stops it
// by its PID. Failures throw std::runtime_error.

#include "support/NetNs.h"
#include "support/SnmpAgent.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace kox::test {

class SnmpFloodAgent {
public:
    SnmpFloodAgent(NetNs &net, const SnmpAgent &agent, int flood, bool reply = true, int tooBigAbove = 0);
    ~SnmpFloodAgent();
    SnmpFloodAgent(const SnmpFloodAgent &) = delete;
    SnmpFloodAgent &operator=(const SnmpFloodAgent &) = delete;

    QString address() const { return m_address; }
    int flood() const { return m_flood; }
    // The max-repetitions of each bulk request so far, oldest first.
    QList<int> bulkCounts() const;

private:
    NetNs &m_net;
    QString m_address;
    int m_flood;
    QTemporaryDir m_dir;
    qint64 m_pid = 0;
};

}  // namespace kox::test
