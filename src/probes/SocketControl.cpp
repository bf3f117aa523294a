#include "probes/SocketControl.h"

#include "probes/HostAddress.h"
#include "probes/Resolver.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QSocketNotifier>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtEndian>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kox {

namespace {

int errorNumber(QAbstractSocket::SocketError e) {
    switch (e) {
        case QAbstractSocket::ConnectionRefusedError: return 10061;
        case QAbstractSocket::RemoteHostClosedError: return 10053;
        case QAbstractSocket::HostNotFoundError: return 11001;
        case QAbstractSocket::SocketAccessError: return 10013;
        case QAbstractSocket::SocketResourceError: return 10055;
        case QAbstractSocket::SocketTimeoutError: return 10060;
        case QAbstractSocket::DatagramTooLargeError: return 10040;
        case QAbstractSocket::NetworkError: return 10065;
        case QAbstractSocket::AddressInUseError: return 10048;
        case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
        case QAbstractSocket::UnsupportedSocketOperationError: return 10045;
        default: return 10050;
    }
}

// The number of a system error of a connection attempt, in the same numbering.
int systemErrorNumber(int systemError) {
    switch (systemError) {
        case ECONNREFUSED: return 10061;
        case ETIMEDOUT: return 10060;
        case ENETUNREACH:
        case EHOSTUNREACH: return 10065;
        case EACCES:
        case EPERM: return 10013;
        case EADDRINUSE: return 10048;
        case EADDRNOTAVAIL: return 10049;
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM: return 10055;
        default: return 10050;
    }
}

bool validPort(int port) {
    return port >= 1 && port <= 65535;
}

// A connection of a socket with itself: when the kernel picks a local port
// equal to the port asked for on this host and nobody listens there, the
// request meets itself and "connects" (simultaneous open). Nobody is at the
// other end.
bool connectedToItself(int fd) {
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t localLength = sizeof local;
    socklen_t peerLength = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localLength) != 0 ||
        ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0) {
        return false;
    }
    if (local.ss_family == AF_INET && peer.ss_family == AF_INET) {
        const auto &l = reinterpret_cast<const sockaddr_in &>(local);
        const auto &p = reinterpret_cast<const sockaddr_in &>(peer);
        return l.sin_addr.s_addr == p.sin_addr.s_addr && l.sin_port == p.sin_port;
    }
    if (local.ss_family == AF_INET6 && peer.ss_family == AF_INET6) {
        const auto &l = reinterpret_cast<const sockaddr_in6 &>(local);
        const auto &p = reinterpret_cast<const sockaddr_in6 &>(peer);
        return std::memcmp(&l.sin6_addr, &p.sin6_addr, sizeof l.sin6_addr) == 0 && l.sin6_port == p.sin6_port;
    }
    return false;
}

bool isTlsError(QAbstractSocket::SocketError e) {
    return e == QAbstractSocket::SslHandshakeFailedError || e == QAbstractSocket::SslInternalError ||
           e == QAbstractSocket::SslInvalidUserDataError;
}

// Why the handshake failed, for the user: the certificate's faults when it
// was refused, the library's own text otherwise.
QString tlsFailureText(const QSslSocket &socket) {
    QStringList faults;
    for (const QSslError &error : socket.sslHandshakeErrors()) {
        faults << error.errorString();
    }
    faults.removeDuplicates();
    if (faults.isEmpty()) {
        return QStringLiteral("TLS failed: ") + socket.errorString();
    }
    return QStringLiteral("Server certificate refused: ") + faults.join(QStringLiteral("; "));
}

// An IPv4-mapped IPv6 address as the IPv4 address it stands for; any other
// address as it is.
QHostAddress plainUdpAddress(const QHostAddress &address) {
    if (address.protocol() != QAbstractSocket::IPv6Protocol) {
        return address;
    }
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    for (int i = 0; i < 10; ++i) {
        if (bytes[i] != 0) {
            return address;
        }
    }
    if (bytes[10] != 0xff || bytes[11] != 0xff) {
        return address;
    }
    return QHostAddress(static_cast<quint32>(bytes[12]) << 24 | static_cast<quint32>(bytes[13]) << 16 |
                        static_cast<quint32>(bytes[14]) << 8 | bytes[15]);
}

// Whether a datagram's sender is the peer written to: the same address in
// either form (IPv4, or IPv4-mapped IPv6) and, for a peer with a zone, on the
// interface of that zone.
bool sameUdpPeer(const QHostAddress &sender, const QHostAddress &peer) {
    const QHostAddress from = plainUdpAddress(sender);
    if (from.protocol() != peer.protocol() || !from.isEqual(peer)) {
        return false;
    }
    if (peer.protocol() != QAbstractSocket::IPv6Protocol || peer.scopeId().isEmpty()) {
        return true;
    }
    sockaddr_storage a{};
    sockaddr_storage b{};
    toSockaddr(from, 0, a);
    toSockaddr(peer, 0, b);
    return reinterpret_cast<const sockaddr_in6 &>(a).sin6_scope_id ==
           reinterpret_cast<const sockaddr_in6 &>(b).sin6_scope_id;
}

}  // namespace

SocketControl::SocketControl(ProtocolKind protocol, QObject *parent)
    : QObject(parent), m_protocol(protocol) {}

SocketControl::~SocketControl() {
    releaseSocket();
}

QString SocketControl::source() const {
    return objectName().isEmpty() ? QStringLiteral("Socket") : objectName();
}

void SocketControl::setState(int state) {
    if (state != m_state) {
        m_state = state;
        Q_EMIT stateChanged(state);
    }
}

void SocketControl::raise(int number, const QString &description) {
    Q_EMIT errorOccurred(number, description, source());
}

// Qt reports some changes from inside its own calls (connectToHost with an
// address goes straight to "connecting"); the program must see every change
// only when it lets events run, so each report is replayed from the event
// loop, in order, and dropped when the socket has been closed meanwhile.
void SocketControl::post(std::function<void()> fn) {
    QMetaObject::invokeMethod(
        this,
        [this, generation = m_generation, fn = std::move(fn)] {
            if (generation == m_generation) {
                fn();
            }
        },
        Qt::QueuedConnection);
}

void SocketControl::releaseSocket() {
    ++m_generation;
    attemptEnded();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_udpWaiting.clear();
    m_udpLookup = false;
    m_udpSentTo.clear();
    m_udpSentToPort = 0;
    m_udpArrived.clear();
    m_encrypted = false;
}

void SocketControl::watch(QAbstractSocket *socket) {
    // A probe must reach the host itself, never a proxy set for the application.
    socket->setProxy(QNetworkProxy::NoProxy);
    connect(socket, &QAbstractSocket::stateChanged, this,
            [this](QAbstractSocket::SocketState s) { post([this, s] { onSocketState(s); }); });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError e) {
        if (m_udpWriting) {
            return;  // a datagram the system refused: flushUdp reports it once, at the send
        }
        const auto *tls = qobject_cast<const QSslSocket *>(socket);
        const QString text = tls && isTlsError(e) ? tlsFailureText(*tls) : socket->errorString();
        post([this, e, text] { onSocketError(e, text); });
    });
    if (const auto *tls = qobject_cast<const QSslSocket *>(socket)) {
        connect(tls, &QSslSocket::encrypted, this, [this] {
            post([this] {
                m_encrypted = true;
                Q_EMIT encrypted();
            });
        });
    }
    if (m_protocol == ProtocolKind::Tcp) {
        connect(socket, &QIODevice::bytesWritten, this, [this, socket](qint64) {
            if (socket->bytesToWrite() == 0) {
                post([this] { Q_EMIT sendComplete(); });
            }
        });
    }
    connect(socket, &QIODevice::readyRead, this, [this] {
        // A datagram socket must be read while it signals, or it stays silent
        // about later datagrams. What it read is handed on at once: a reply's
        // handler sends the next request without another pass of the event
        // loop (the socket is deleted later, so a handler may close it).
        if (m_protocol == ProtocolKind::Udp) {
            takeDatagrams();
            onReadyRead();
            return;
        }
        post([this] { onReadyRead(); });
    });
}

void SocketControl::Connect(const QString &host, int port) {
    m_remoteHost = host;
    m_remotePort = port;
    Connect();
}

void SocketControl::Connect() {
    if (m_protocol == ProtocolKind::Udp) {
        ensureUdpBound();
        return;
    }
    releaseSocket();
    m_received.clear();
    if (!validPort(m_remotePort)) {
        setState(StateError);
        raise(10022, tr("Invalid argument: the port must be a number from 1 to 65535"));
        return;
    }
    if (m_tlsMode != TlsMode::Off && !QSslSocket::supportsSsl()) {
        setState(StateError);
        raise(ErrorTls, tr("TLS is not available on this system"));
        return;
    }
    QTcpSocket *tcp = newTcpSocket();
    m_socket = tcp;
    watch(tcp);
    const std::optional<QHostAddress> literal = parseAddressLiteral(m_remoteHost);
    const bool v6 = literal && literal->protocol() == QAbstractSocket::IPv6Protocol;
    if (!openAttempt(v6 ? AF_INET6 : AF_INET)) {
        return;
    }
    setState(StateResolvingHost);
    if (literal) {
        connectTcp(*literal);
        return;
    }
    // A name goes through the program's one resolver, as every other lookup
    // does; the socket connects to the address it finds.
    const auto resolved = [this, generation = m_generation](std::optional<QHostAddress> address) {
        if (generation != m_generation) {
            return;  // closed or restarted meanwhile
        }
        if (!address) {
            attemptEnded();
            setState(StateError);
            if (generation == m_generation) {
                raise(11001, tr("Host not found"));
            }
            return;
        }
        setState(StateHostResolved);
        if (generation != m_generation) {
            return;
        }
        // The attempt was opened for IPv4; a name that resolved to IPv6
        // needs a socket of that family.
        if (address->protocol() == QAbstractSocket::IPv6Protocol) {
            attemptEnded();
            if (!openAttempt(AF_INET6)) {
                return;
            }
        }
        connectTcp(*address);
    };
    lookupHostAddress(m_remoteHost, this, resolved);
}

// The connection request itself is the control's own: the socket library
// asks a refused port a second time on its own, which a port scan must not.
// The socket takes over the descriptor once the connection is made.
bool SocketControl::openAttempt(int family) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        const int error = errno;
        releaseSocket();
        setState(StateError);
        raise(systemErrorNumber(error), qt_error_string(error));
        return false;
    }
    m_attemptFd = fd;
    if (m_localPort != 0) {
        const int reuse = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_storage local{};
        const socklen_t length =
            toSockaddr(QHostAddress(family == AF_INET6 ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4),
                       static_cast<quint16>(m_localPort), local);
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), length) != 0) {
            const int error = errno;
            releaseSocket();
            setState(StateError);
            raise(systemErrorNumber(error), qt_error_string(error));
            return false;
        }
    }
    return true;
}

void SocketControl::connectTcp(const QHostAddress &address) {
    sockaddr_storage to{};
    const socklen_t length = toSockaddr(address, static_cast<quint16>(m_remotePort), to);
    const int result = ::connect(m_attemptFd, reinterpret_cast<const sockaddr *>(&to), length);
    const int error = result == 0 ? 0 : errno;
    // The attempt is under way (or already decided); the program hears of
    // it, and of its end, only once it lets events run.
    post([this, error] {
        const quint64 generation = m_generation;
        if (m_state == StateResolvingHost) {
            setState(StateHostResolved);
        }
        if (generation != m_generation) {
            return;
        }
        setState(StateConnecting);
        if (generation != m_generation) {
            return;
        }
        // An interrupted request goes on by itself, as one under way does.
        if (error != EINPROGRESS && error != EINTR) {
            finishAttempt(error);
            return;
        }
        m_attemptWatch = new QSocketNotifier(m_attemptFd, QSocketNotifier::Write, this);
        connect(m_attemptWatch, &QSocketNotifier::activated, this, [this] {
            int pending = 0;
            socklen_t length = sizeof pending;
            if (::getsockopt(m_attemptFd, SOL_SOCKET, SO_ERROR, &pending, &length) != 0) {
                pending = errno;
            }
            finishAttempt(pending);
        });
    });
}

// The attempt's end: a connection is handed to the socket, a failure ends in
// state 9 with its error. A connection with itself is no connection to a
// listener: the port had nobody to accept it, so it is refused.
void SocketControl::finishAttempt(int systemError) {
    if (systemError == 0 && connectedToItself(m_attemptFd)) {
        systemError = ECONNREFUSED;
    }
    if (systemError != 0) {
        attemptEnded();
        const quint64 generation = m_generation;
        setState(StateError);
        if (generation == m_generation) {
            raise(systemErrorNumber(systemError), qt_error_string(systemError));
        }
        return;
    }
    auto *tcp = static_cast<QTcpSocket *>(m_socket);
    delete std::exchange(m_attemptWatch, nullptr);
    const int fd = std::exchange(m_attemptFd, -1);
    if (!tcp->setSocketDescriptor(fd, QAbstractSocket::ConnectedState, QIODevice::ReadWrite)) {
        ::close(fd);
        const QString text = tcp->errorString();
        const int number = errorNumber(tcp->error());
        releaseSocket();
        setState(StateError);
        raise(number, text);
        return;
    }
    if (m_tlsMode == TlsMode::Immediate) {
        static_cast<QSslSocket *>(tcp)->startClientEncryption();
    }
    const quint64 generation = m_generation;
    setState(StateConnected);
    if (generation == m_generation) {
        Q_EMIT connected();
    }
}

void SocketControl::attemptEnded() {
    delete std::exchange(m_attemptWatch, nullptr);
    if (m_attemptFd >= 0) {
        ::close(std::exchange(m_attemptFd, -1));
    }
}

QTcpSocket *SocketControl::newTcpSocket() {
    if (m_tlsMode == TlsMode::Off) {
        return new QTcpSocket(this);
    }
    auto *tls = new QSslSocket(this);
    QSslConfiguration config = tls->sslConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_tlsCas.isEmpty()) {
        config.setCaCertificates(m_tlsCas);
    }
    tls->setSslConfiguration(config);
    // The certificate must name the server as the user typed it, not the
    // address it resolved to.
    tls->setPeerVerifyName(m_tlsPeerName.isEmpty() ? m_remoteHost : m_tlsPeerName);
    return tls;
}

void SocketControl::StartEncryption() {
    auto *tls = qobject_cast<QSslSocket *>(m_socket);
    if (m_protocol != ProtocolKind::Tcp || m_state != StateConnected || !m_socket) {
        raise(10057, tr("Socket is not connected"));
        return;
    }
    if (!tls || m_tlsMode != TlsMode::OnRequest || tls->isEncrypted() ||
        tls->mode() != QSslSocket::UnencryptedMode) {
        raise(10045,
              tr("Operation not supported: TLS was not requested for this connection, or has started"));
        return;
    }
    // Whatever came in the clear before the handshake could have been put
    // there by anyone on the path: it is dropped, never read as if encrypted.
    tls->readAll();
    m_received.clear();
    tls->startClientEncryption();
}

void SocketControl::Close() {
    releaseSocket();
    m_received.clear();
    m_datagrams.clear();
    setState(StateClosed);
}

void SocketControl::onSocketState(int qtState) {
    if (m_protocol == ProtocolKind::Udp) {
        return;  // a datagram socket is open from bind to Close
    }
    // A handler of a state change may close the control or start the next
    // attempt; the event that belongs to the change is then dropped.
    const quint64 generation = m_generation;
    switch (qtState) {
        case QAbstractSocket::HostLookupState:
            break;  // Connect has said so already; after a lookup of ours the host is resolved
        case QAbstractSocket::ConnectingState:
            if (m_state == StateResolvingHost) {
                setState(StateHostResolved);
            }
            if (generation == m_generation) {
                setState(StateConnecting);
            }
            break;
        case QAbstractSocket::ConnectedState:
            if (m_state == StateConnected) {
                break;  // the control reported the connection when it handed it over
            }
            setState(StateConnected);
            if (generation == m_generation) {
                Q_EMIT connected();
            }
            break;
        case QAbstractSocket::UnconnectedState:
            if (m_state >= StateResolvingHost && m_state <= StateConnecting && m_socket) {
                // The attempt failed; Qt reports the state before the error itself.
                const int number = errorNumber(m_socket->error());
                const QString text = m_socket->errorString();
                setState(StateError);
                if (generation == m_generation) {
                    raise(number, text);
                }
            } else if (m_state == StateConnected && m_socket) {
                onReadyRead();  // data that came with the end of the stream
                if (generation != m_generation || m_state != StateConnected) {
                    break;  // closed from a data handler
                }
                const auto e = m_socket->error();
                const QString text = m_socket->errorString();
                if (e == QAbstractSocket::RemoteHostClosedError || e == QAbstractSocket::UnknownSocketError) {
                    setState(StateClosing);
                    if (generation == m_generation) {
                        Q_EMIT peerClosed();
                    }
                } else {
                    setState(StateError);
                    if (generation == m_generation) {
                        raise(errorNumber(e), text);
                    }
                }
            }
            break;
        default: break;
    }
}

void SocketControl::onSocketError(int qtError, const QString &text) {
    const auto e = static_cast<QAbstractSocket::SocketError>(qtError);
    if (m_protocol == ProtocolKind::Udp) {
        raise(errorNumber(e), text);
        return;
    }
    // A failed handshake or a refused certificate ends the connection: nothing
    // more is sent or taken in over it, and the reason is reported once.
    if (isTlsError(e) && m_state != StateClosed && m_state != StateError) {
        releaseSocket();
        setState(StateError);
        raise(ErrorTls, text);
        return;
    }
    // Failures of a connection are reported with its state change; the peer's
    // close is the Close event, not an error.
    if (e == QAbstractSocket::RemoteHostClosedError || m_state == StateError || m_state == StateClosing ||
        m_state == StateClosed) {
        return;
    }
    if (m_state == StateConnected && m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
        raise(errorNumber(e), text);  // e.g. a write error; the connection goes on
        return;
    }
    if (m_state != StateConnected) {
        const quint64 generation = m_generation;
        setState(StateError);
        if (generation == m_generation) {
            raise(errorNumber(e), text);
        }
    }
}

void SocketControl::onReadyRead() {
    if (!m_socket) {
        return;
    }
    if (m_protocol == ProtocolKind::Tcp) {
        const QByteArray bytes = m_socket->readAll();
        if (!bytes.isEmpty()) {
            m_received += bytes;
            Q_EMIT dataArrival(m_received.size());
        }
        return;
    }
    const QList<QByteArray> arrived = std::exchange(m_udpArrived, {});
    const quint64 generation = m_generation;
    for (const QByteArray &d : arrived) {
        if (generation != m_generation) {
            return;  // closed by a handler of an earlier datagram
        }
        m_datagrams << d;
        Q_EMIT dataArrival(d.size());
    }
}

void SocketControl::takeDatagrams() {
    auto *udp = static_cast<QUdpSocket *>(m_socket);
    for (int i = 0; i < 1024 && udp->hasPendingDatagrams(); ++i) {
        const QNetworkDatagram d = udp->receiveDatagram();
        // Only the peer the control talks to may answer: a stray or forged
        // datagram from anywhere else would be taken for its reply.
        if (!m_udpSentTo.isNull() && d.senderPort() == m_udpSentToPort &&
            sameUdpPeer(d.senderAddress(), m_udpSentTo)) {
            m_udpArrived << d.data();
        } else {
            ++m_udpForeign;
        }
    }
}

// One socket hears both families: an IPv6 socket that also carries IPv4
// (an IPv4 datagram leaves and arrives exactly as from an IPv4 socket; its
// peer shows as an IPv4-mapped address). Where the system has no IPv6, or the
// port is held for IPv6 alone, the socket is IPv4 as it always was, and an
// IPv6 peer is refused at the send.
bool SocketControl::ensureUdpBound() {
    if (m_socket) {
        return true;
    }
    const auto port = static_cast<quint16>(qBound(0, m_localPort, 65535));
    auto *udp = new QUdpSocket(this);
    // A probe must reach the host itself, never a proxy set for the application.
    udp->setProxy(QNetworkProxy::NoProxy);
    if (!udp->bind(QHostAddress::Any, port)) {
        delete udp;
        udp = new QUdpSocket(this);
        udp->setProxy(QNetworkProxy::NoProxy);
        if (!udp->bind(QHostAddress::AnyIPv4, port)) {
            const QString text = udp->errorString();
            const int number = errorNumber(udp->error());
            delete udp;
            releaseSocket();
            raise(number, text);
            return false;
        }
    }
    m_socket = udp;
    watch(udp);
    setState(StateOpen);
    return true;
}

void SocketControl::SendData(const QString &text) {
    SendData(text.toLatin1());
}

void SocketControl::SendData(const QByteArray &bytes) {
    if (m_protocol == ProtocolKind::Tcp) {
        if (m_state != StateConnected || !m_socket) {
            raise(10057, tr("Socket is not connected"));
            return;
        }
        m_socket->write(bytes);
        return;
    }
    if (!validPort(m_remotePort)) {
        raise(10022, tr("Invalid argument: the port must be a number from 1 to 65535"));
        return;
    }
    if (!ensureUdpBound()) {
        return;
    }
    m_udpWaiting << bytes;
    flushUdp();
}

void SocketControl::flushUdp() {
    if (const auto literal = parseAddressLiteral(m_remoteHost)) {
        m_udpTarget = *literal;
        m_udpName = m_remoteHost;
    }
    if (m_udpName != m_remoteHost || m_udpTarget.isNull()) {
        if (m_udpLookup) {
            return;
        }
        m_udpLookup = true;
        const QString name = m_remoteHost;
        const auto resolved = [this, name, generation = m_generation](std::optional<QHostAddress> address) {
            if (generation != m_generation) {
                return;
            }
            m_udpLookup = false;
            m_udpTarget = address ? *address : QHostAddress();
            if (m_udpTarget.isNull()) {
                m_udpWaiting.clear();
                raise(11001, tr("Host not found"));
                return;
            }
            m_udpName = name;
            flushUdp();
        };
        lookupHostAddress(name, this, resolved);
        return;
    }
    auto *udp = static_cast<QUdpSocket *>(m_socket);
    // An IPv4 peer written as an IPv4-mapped IPv6 address is the IPv4 peer,
    // whichever family the socket has.
    const QHostAddress target = plainUdpAddress(m_udpTarget);
    const QList<QByteArray> waiting = std::exchange(m_udpWaiting, {});
    for (const QByteArray &d : waiting) {
        m_udpWriting = true;
        const qint64 written = udp->writeDatagram(d, target, static_cast<quint16>(m_remotePort));
        m_udpWriting = false;
        if (written < 0) {
            raise(errorNumber(udp->error()), udp->errorString());
        } else {
            m_udpSentTo = target;
            m_udpSentToPort = m_remotePort;
        }
    }
}

QByteArray SocketControl::GetBytes() {
    if (m_protocol == ProtocolKind::Udp) {
        return m_datagrams.isEmpty() ? QByteArray() : m_datagrams.takeFirst();
    }
    return std::exchange(m_received, {});
}

QString SocketControl::GetData() {
    return QString::fromLatin1(GetBytes());
}

qint64 SocketControl::BytesToSend() const {
    return m_socket ? m_socket->bytesToWrite() : 0;
}

qint64 SocketControl::BytesReceived() const {
    if (m_protocol == ProtocolKind::Udp) {
        return m_datagrams.isEmpty() ? 0 : m_datagrams.first().size();
    }
    return m_received.size();
}

}  // namespace kox
