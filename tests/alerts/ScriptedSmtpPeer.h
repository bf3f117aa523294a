#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace kox::test {

// A loopback TCP peer that plays a server the real one cannot: a chosen
// greeting, or silence, or a flood. It answers each command line with a fixed
// dialogue (250, 235 after AUTH, 354 after DATA, 250 after the closing ".",
// 221 after QUIT) unless `silent`, and records every line it receives. With
// `tls`, it speaks TLS from the first byte with that configuration.
class ScriptedSmtpPeer {
public:
    enum class Flood { None, FromGreeting, AfterGoodbye };
    // Flooding stops here even if the client never hangs up.
    static constexpr qint64 FloodLimit = qint64{64} << 20;

    // Listens on `port`, or on any free port when it is 0.
    explicit ScriptedSmtpPeer(QByteArray greeting, bool silent = false, int port = 0,
                              std::optional<QSslConfiguration> tls = std::nullopt)
        : m_greeting(std::move(greeting)), m_silent(silent) {
        if (tls) {
            auto server = std::make_unique<QSslServer>();
            server->setSslConfiguration(*tls);
            m_server = std::move(server);
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        m_server->listen(QHostAddress::LocalHost, static_cast<quint16>(port));
        const auto accept = [this] {
            while (QTcpSocket *s = m_server->nextPendingConnection()) {
                m_socket = s;
                ++connections;
                if (!m_greeting.isEmpty()) {
                    s->write(m_greeting);
                }
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { onData(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, [this] { clientHungUp = true; });
                if (m_flood == Flood::FromGreeting) {
                    startFlood(s);
                }
            }
        };
        // A TLS server hands a connection on once its handshake is done.
        if (tls) {
            QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), accept);
        } else {
            QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), accept);
        }
    }

    // Answers the command that starts with `command` in two blocks, the second
    // `gapMs` of real time after the first, so that the client reads them apart.
    void splitReply(const QString &command, QByteArray first, QByteArray second, int gapMs) {
        m_splitCommand = command;
        m_splitFirst = std::move(first);
        m_splitSecond = std::move(second);
        m_splitGapMs = gapMs;
    }

    // Sends `pattern` over and over, as fast as the connection takes it, from
    // the greeting on or right after the answer to QUIT (the peer then stays
    // connected instead of hanging up), until the client hangs up.
    void flood(Flood when, QByteArray pattern) {
        m_flood = when;
        m_floodChunk.clear();
        while (m_floodChunk.size() < 64 * 1024) {
            m_floodChunk += pattern;
        }
    }

    int port() const { return m_server->serverPort(); }
    QStringList lines;  // every line received, without its CR LF
    int connections = 0;
    qint64 flooded = 0;         // bytes of flood written
    bool clientHungUp = false;  // the client ended the connection

private:
    void onData(QTcpSocket *s) {
        m_buffer += s->readAll();
        qsizetype end;
        while ((end = m_buffer.indexOf("\r\n")) >= 0) {
            const QString line = QString::fromLatin1(m_buffer.left(end));
            m_buffer.remove(0, end + 2);
            lines << line;
            if (m_silent) {
                continue;
            }
            if (!m_splitCommand.isEmpty() && line.startsWith(m_splitCommand)) {
                s->write(m_splitFirst);
                s->flush();
                const QPointer<QTcpSocket> socket(s);
                const QByteArray second = m_splitSecond;
                QTimer::singleShot(m_splitGapMs, [socket, second] {
                    if (socket) {
                        socket->write(second);
                    }
                });
                continue;
            }
            if (m_inData) {
                if (line == QStringLiteral(".")) {
                    m_inData = false;
                    s->write("250 queued\r\n");
                }
            } else if (line == QStringLiteral("DATA")) {
                m_inData = true;
                s->write("354 go on\r\n");
            } else if (line.startsWith(QStringLiteral("AUTH "))) {
                s->write("235 welcome\r\n");
            } else if (line == QStringLiteral("QUIT")) {
                s->write("221 bye\r\n");
                if (m_flood == Flood::AfterGoodbye) {
                    startFlood(s);
                } else {
                    s->disconnectFromHost();
                }
            } else {
                s->write("250 ok\r\n");
            }
        }
    }

    // Writes a chunk now and then whenever the socket has sent most of what it
    // holds, while the client stays connected.
    void startFlood(QTcpSocket *s) {
        writeFlood(s);
        auto *timer = new QTimer(s);
        QObject::connect(timer, &QTimer::timeout, s, [this, s, timer] {
            if (s->state() != QAbstractSocket::ConnectedState || flooded >= FloodLimit) {
                timer->stop();
                return;
            }
            writeFlood(s);
        });
        timer->start(0);
    }
    void writeFlood(QTcpSocket *s) {
        for (int i = 0; i < 16 && s->bytesToWrite() < m_floodChunk.size() * 4; ++i) {
            const qint64 written = s->write(m_floodChunk);
            if (written <= 0) {
                return;
            }
            flooded += written;
        }
    }

    std::unique_ptr<QTcpServer> m_server;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_greeting;
    QByteArray m_buffer;
    bool m_silent;
    bool m_inData = false;
    QString m_splitCommand;
    QByteArray m_splitFirst, m_splitSecond;
    int m_splitGapMs = 0;
    Flood m_flood = Flood::None;
    QByteArray m_floodChunk;
};

}  // namespace kox::test
