#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <utility>

namespace kox::test {

// A small line-oriented device on a loopback address: it greets every
// connection with its prompt, echoes every byte it receives at once (as a
// device in character mode does), answers a complete line "show ver" with its
// version line, and gives its prompt again after every line. Each connection
// keeps everything it received, in order.
//
// As a console (Echo::Console) it echoes as a line console does instead: a
// Backspace or DEL that has a character to take back as BS, blank, BS (and as
// BEL when the line is empty), the end of a line as CR LF.
class DeviceEmulator {
public:
    enum class Echo { Raw, Console };

    static inline const QByteArray kPrompt = QByteArrayLiteral("Router> ");
    static inline const QByteArray kVersion = QByteArrayLiteral("Router OS Version 12.1\r\n");

    // Listens on `address`, on `port` or (0) a free one.
    explicit DeviceEmulator(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0,
                            QByteArray prompt = kPrompt, Echo echo = Echo::Raw)
        : m_prompt(std::move(prompt)), m_echo(echo) {
        m_server.listen(address, port);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { accept(); });
    }

    bool ready() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }

    int connections() const { return static_cast<int>(m_sessions.size()); }
    // What connection `n` (from 0) received so far.
    QByteArray received(int n) const { return n < connections() ? m_sessions[n]->received : QByteArray(); }
    QByteArray receivedByAll() const {
        QByteArray all;
        for (const auto &s : m_sessions) {
            all += s->received;
        }
        return all;
    }
    // Sends raw bytes on the newest connection.
    void send(const QByteArray &bytes) {
        if (!m_sessions.empty() && m_sessions.back()->socket) {
            m_sessions.back()->socket->write(bytes);
        }
    }
    // Closes the newest connection from the device's side.
    void hangUp() {
        if (!m_sessions.empty() && m_sessions.back()->socket) {
            m_sessions.back()->socket->disconnectFromHost();
        }
    }

private:
    struct Session {
        QPointer<QTcpSocket> socket;
        QByteArray received;
        QByteArray line;
        bool afterCr = false;
    };

    void accept() {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto session = std::make_shared<Session>();
            session->socket = socket;
            m_sessions.push_back(session);
            socket->write(m_prompt);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, session, socket] {
                const QByteArray bytes = socket->readAll();
                session->received += bytes;
                if (m_echo == Echo::Raw) {
                    socket->write(bytes);
                }
                for (const char c : bytes) {
                    // A line ends with CR, LF or CR LF.
                    if (c == '\n' && std::exchange(session->afterCr, false)) {
                        continue;
                    }
                    session->afterCr = c == '\r';
                    if (m_echo == Echo::Console && (c == '\b' || c == '\x7f')) {
                        if (session->line.isEmpty()) {
                            socket->write("\a");
                        } else {
                            session->line.chop(1);
                            socket->write("\b \b");
                        }
                        continue;
                    }
                    if (c != '\n' && c != '\r') {
                        session->line += c;
                        if (m_echo == Echo::Console) {
                            socket->write(QByteArray(1, c));
                        }
                        continue;
                    }
                    if (m_echo == Echo::Console) {
                        socket->write("\r\n");
                    }
                    socket->write(session->line == "show ver" ? kVersion + m_prompt : m_prompt);
                    session->line.clear();
                }
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    QTcpServer m_server;
    QByteArray m_prompt;
    Echo m_echo;
    QList<std::shared_ptr<Session>> m_sessions;
};

}  // namespace kox::test
