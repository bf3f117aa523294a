#include "support/SnmpFloodAgent.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace kox::test {

namespace {

// Each flood agent of the process its own address on the agent's link.
std::atomic<int> nextHost{201};

}  // namespace

SnmpFloodAgent::SnmpFloodAgent(NetNs &net, const SnmpAgent &agent, int flood, bool reply, int tooBigAbove)
    : m_net(net), m_flood(flood) {
    if (!m_dir.isValid()) {
        throw std::runtime_error("SnmpFloodAgent: no temporary directory");
    }
    const int host = nextHost++;
    if (host > 254) {
        throw std::runtime_error("SnmpFloodAgent: no address left on the link");
    }
    m_address = QStringLiteral("10.77.%1.%2").arg(agent.peer().link.k).arg(host);
    net.exec(agent.ns(), {"ip", "addr", "add", m_address + "/24", "dev", agent.peer().link.farIf});
    const QString ready = m_dir.filePath(QStringLiteral("ready"));
    QStringList argv{
        "/usr/bin/python3", QStringLiteral(KOX_SOURCE_DIR "/tests/support/kox_snmp_flood_agent.py"),
        "--listen",         m_address,
        "--agent",          agent.address(),
        "--flood",          QString::number(flood),
        "--ready",          ready};
    if (!reply) {
        argv << "--no-reply";
    }
    if (tooBigAbove > 0) {
        argv << "--too-big" << QString::number(tooBigAbove) << "--bulk-log"
             << m_dir.filePath(QStringLiteral("bulk.log"));
    }
    m_pid = net.spawn(agent.ns(), argv);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!QFile::exists(ready)) {
        if (std::chrono::steady_clock::now() > end) {
            throw std::runtime_error("SnmpFloodAgent: the agent does not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

QList<int> SnmpFloodAgent::bulkCounts() const {
    QFile log(m_dir.filePath(QStringLiteral("bulk.log")));
    QList<int> counts;
    if (log.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : log.readAll().split('\n')) {
            if (!line.isEmpty()) {
                counts << line.toInt();
            }
        }
    }
    return counts;
}

SnmpFloodAgent::~SnmpFloodAgent() {
    if (m_pid != 0) {
        m_net.stop(m_pid);
    }
}

}  // namespace kox::test
