#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <set>
#include <vector>

namespace kox::test {

// A run of consecutive loopback ports, every one of them free when the block
// was made: listeners on the chosen offsets, nobody on the others (the kernel
// refuses connections to those at once). Each listener counts the
// connections it is offered.
class PortBlock {
public:
    PortBlock(int count, std::set<int> listening) : m_count(count) {
        for (int attempt = 0; attempt < 50 && m_first == 0; ++attempt) {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0) || probe.serverPort() + count > 65536) {
                continue;
            }
            const int first = probe.serverPort();
            probe.close();
            std::vector<std::unique_ptr<QTcpServer>> servers;
            bool free = true;
            for (int i = 0; i < count && free; ++i) {
                auto server = std::make_unique<QTcpServer>();
                free = server->listen(QHostAddress::LocalHost, static_cast<quint16>(first + i));
                servers.push_back(std::move(server));
            }
            if (!free) {
                continue;
            }
            m_first = first;
            m_connections.assign(count, 0);
            for (int i = 0; i < count; ++i) {
                if (listening.count(i) == 0) {
                    servers[i]->close();
                    continue;
                }
                QTcpServer *server = servers[i].get();
                QObject::connect(server, &QTcpServer::newConnection, [this, server, i] {
                    while (QTcpSocket *s = server->nextPendingConnection()) {
                        ++m_connections[i];
                        s->deleteLater();
                    }
                });
            }
            m_servers = std::move(servers);
        }
    }

    bool ready() const { return m_first != 0; }
    int port(int offset) const { return m_first + offset; }
    int last() const { return m_first + m_count - 1; }
    int connections(int offset) const { return m_connections.at(offset); }

private:
    int m_count;
    int m_first = 0;
    std::vector<std::unique_ptr<QTcpServer>> m_servers;
    std::vector<int> m_connections;
};

}  // namespace kox::test
