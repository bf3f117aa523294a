#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QAbstractSocket;

namespace kox {

// The socket control every TCP and UDP exchange of the program goes through.
// It keeps the state numbers and event order that the callers' waits and status
// texts depend on:
//   0 closed, 1 open, 2 listening, 3 connection pending, 4 resolving host,
//   5 host resolved, 6 connecting, 7 connected, 8 peer is closing, 9 error.
// State changes and events reach the program only while it lets events run
// (they come from the socket's own signals on the event loop).
class SocketControl : public QObject {
    Q_OBJECT
public:
    enum class ProtocolKind { Tcp = 0, Udp = 1 };
    enum StateNumber {
        StateClosed = 0,
        StateOpen = 1,
        StateListening = 2,
        StateConnectionPending = 3,
        StateResolvingHost = 4,
        StateHostResolved = 5,
        StateConnecting = 6,
        StateConnected = 7,
        StateClosing = 8,
        StateError = 9,
    };

    explicit SocketControl(ProtocolKind protocol = ProtocolKind::Tcp, QObject *parent = nullptr);
    ~SocketControl() override;

    ProtocolKind Protocol() const { return m_protocol; }

    int LocalPort() const { return m_localPort; }
    void setLocalPort(int port) { m_localPort = port; }
    QString RemoteHost() const { return m_remoteHost; }
    void setRemoteHost(const QString &host) { m_remoteHost = host; }
    int RemotePort() const { return m_remotePort; }
    void setRemotePort(int port) { m_remotePort = port; }

    int State() const { return m_state; }

    // TCP: starts a connection attempt to RemoteHost:RemotePort and returns at once.
    // The state moves through 4, 5, 6 and ends in 7 (connected, connected()) or 9
    // (refused, unreachable, name not resolved: errorOccurred()). A port outside
    // 1..65535 is refused at the call: errorOccurred() and state 9.
    void Connect();
    void Connect(const QString &host, int port);
    // Ends any connection or attempt; state 0. Emits nothing.
    void Close();

    // TCP: sends on the connection. UDP: one datagram to RemoteHost:RemotePort,
    // binding LocalPort (0 = any) on first use.
    void SendData(const QByteArray &bytes);
    void SendData(const QString &text);  // Latin-1: one character, one byte

    // Takes all data received so far (TCP) or the oldest waiting datagram (UDP),
    // one byte per character (Latin-1).
    QString GetData();
    QByteArray GetBytes();
    qint64 BytesReceived() const;

signals:
    void connected();                                    // the Connect event
    void dataArrival(qint64 bytesTotal);                 // one per datagram for UDP
    void errorOccurred(int number, const QString &description, const QString &source);
    void peerClosed();                                   // the Close event
    void stateChanged(int state);                        // every change of State()

private:
    void setState(int state);

    ProtocolKind m_protocol;
    int m_localPort = 0;
    QString m_remoteHost;
    int m_remotePort = 0;
    int m_state = StateClosed;
    QAbstractSocket *m_socket = nullptr;
    QByteArray m_received;
};

}  // namespace kox
