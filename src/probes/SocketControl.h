#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>

#include <functional>

class QAbstractSocket;
class QSocketNotifier;
class QTcpSocket;

namespace kox {

// The socket control every TCP and UDP exchange of the program goes through.
// It keeps the state numbers and event order that the callers' waits and status
// texts depend on:
//   0 closed, 1 open, 2 listening, 3 connection pending, 4 resolving host,
//   5 host resolved, 6 connecting, 7 connected, 8 peer is closing, 9 error.
// State changes and events reach the program only while it lets events run
// (they come from the socket's own signals on the event loop).
//
// Error numbers follow the classic sockets numbering: 10061 refused, 10060
// timed out, 10065 unreachable, 11001 host not found, 10048 address in use,
// 10057 not connected, 10022 invalid argument; ErrorTls is the program's own
// number for a TLS handshake that failed or a server certificate refused.
//
// A TCP control can speak TLS as a client (TlsMode): from the first byte, or
// from StartEncryption on a connected socket. The server's certificate must
// chain to the trust anchors (the system's store unless others are given) and
// name the peer (TlsPeerName, or RemoteHost); anything else ends the
// connection in state 9 with errorOccurred(ErrorTls, the reason).
class SocketControl : public QObject {
    Q_OBJECT
public:
    enum class ProtocolKind { Tcp = 0, Udp = 1 };
    enum class TlsMode {
        Off,        // plain TCP, no TLS at all
        OnRequest,  // plain until StartEncryption
        Immediate,  // the handshake follows the connection at once
    };
    static constexpr int ErrorTls = 10999;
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

    // TLS settings of the next Connect (TCP only).
    TlsMode tlsMode() const { return m_tlsMode; }
    void setTlsMode(TlsMode mode) { m_tlsMode = mode; }
    // The name the server's certificate must carry; empty: RemoteHost.
    QString TlsPeerName() const { return m_tlsPeerName; }
    void setTlsPeerName(const QString &name) { m_tlsPeerName = name; }
    // The certificates a server's chain must end in; empty: the system's store.
    void setTlsCaCertificates(const QList<QSslCertificate> &certificates) { m_tlsCas = certificates; }
    QList<QSslCertificate> TlsCaCertificates() const { return m_tlsCas; }
    // True once the handshake has succeeded (after encrypted()).
    bool IsEncrypted() const { return m_encrypted; }

    // TCP: starts a connection attempt to RemoteHost:RemotePort and returns at once.
    // The state moves through 4, 5, 6 and ends in 7 (connected, connected()) or 9
    // (refused, unreachable, name not resolved: errorOccurred()). A port outside
    // 1..65535 is refused at the call: errorOccurred() and state 9 before
    // Connect returns. Right after the call the state is 4 (resolving host).
    // Each Connect sends one connection request: a refused port is not asked
    // a second time. A request that meets itself (a port of this host that
    // was also the local port, nobody listening) is refused, 10061: there is
    // nobody at the other end.
    // UDP: binds LocalPort (state 1), for IPv4 and IPv6 peers alike where the
    // system has IPv6, for IPv4 alone where it has not.
    void Connect();
    void Connect(const QString &host, int port);
    // Ends any connection or attempt; state 0. No event follows (only
    // stateChanged(0)), and nothing of the ended attempt is reported later.
    void Close();
    // On a connection made with TlsMode::OnRequest: drops all data received so
    // far and starts the client's TLS handshake; encrypted() when done, or
    // errorOccurred(ErrorTls) and state 9.
    // In any other case errorOccurred(10057 or 10045) at the call.
    void StartEncryption();

    // TCP: sends on the connection (not connected: errorOccurred() 10057 at
    // the call). UDP: one datagram to RemoteHost:RemotePort, binding LocalPort
    // (0 = any) on first use; a name is resolved first, its datagrams wait.
    void SendData(const QByteArray &bytes);
    void SendData(const QString &text);  // Latin-1: one character, one byte

    // Takes all data received so far (TCP) or the oldest waiting datagram (UDP),
    // one byte per character (Latin-1). UDP hears only datagrams from the address
    // and port the last datagram was sent to (an IPv4 address in either of its
    // forms, an IPv6 address with a zone on that zone's interface); others are
    // dropped and counted.
    QString GetData();
    QByteArray GetBytes();
    qint64 BytesReceived() const;
    // TCP: bytes given to SendData that have not yet left for the network.
    qint64 BytesToSend() const;
    // UDP: the datagrams dropped so far because they came from elsewhere.
    quint64 ForeignDatagrams() const { return m_udpForeign; }

Q_SIGNALS:
    void connected();                     // the Connect event
    void dataArrival(qint64 bytesTotal);  // one per datagram for UDP
    void errorOccurred(int number, const QString &description, const QString &source);
    void peerClosed();             // the Close event
    void stateChanged(int state);  // every change of State()
    void encrypted();              // the TLS handshake has succeeded
    void sendComplete();           // TCP: everything sent so far has left

private:
    void setState(int state);
    void raise(int number, const QString &description);
    void post(std::function<void()> fn);
    void releaseSocket();
    void watch(QAbstractSocket *socket);
    QTcpSocket *newTcpSocket();
    bool openAttempt(int family);
    void connectTcp(const QHostAddress &address);
    void attemptEnded();
    void finishAttempt(int systemError);
    void onSocketState(int qtState);
    void onSocketError(int qtError, const QString &text);
    void onReadyRead();
    bool ensureUdpBound();
    void takeDatagrams();
    void flushUdp();
    QString source() const;

    ProtocolKind m_protocol;
    int m_localPort = 0;
    QString m_remoteHost;
    int m_remotePort = 0;
    int m_state = StateClosed;
    TlsMode m_tlsMode = TlsMode::Off;
    QString m_tlsPeerName;
    QList<QSslCertificate> m_tlsCas;
    bool m_encrypted = false;
    QAbstractSocket *m_socket = nullptr;
    // A TCP attempt under way: the descriptor the control connects itself,
    // handed to m_socket once the connection is made.
    int m_attemptFd = -1;
    QSocketNotifier *m_attemptWatch = nullptr;
    QByteArray m_received;           // TCP: everything not yet taken
    QList<QByteArray> m_datagrams;   // UDP: one entry per datagram
    QList<QByteArray> m_udpWaiting;  // UDP: sent while the name resolves
    QList<QByteArray> m_udpArrived;  // UDP: read, not yet reported
    QString m_udpName;               // the name m_udpTarget was resolved from
    QHostAddress m_udpTarget;
    bool m_udpLookup = false;
    bool m_udpWriting = false;  // inside writeDatagram
    QHostAddress m_udpSentTo;   // where the last datagram went: the only sender heard
    int m_udpSentToPort = 0;
    quint64 m_udpForeign = 0;
    quint64 m_generation = 0;  // events of a closed socket are dropped
};

}  // namespace kox
