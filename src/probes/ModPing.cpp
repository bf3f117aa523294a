#include "probes/ModPing.h"

#include "common/EventWait.h"
#include "common/RunSource.h"
#include "probes/DottedAddress.h"
#include "probes/HostAddress.h"
#include "probes/IcmpSocket.h"

#include <QSocketNotifier>
#include <QtEndian>

#include <sys/socket.h>

namespace kox {

namespace {

struct NotifierDeleter {
    // Deleted from the event loop: the coroutine may resume (and end) inside
    // the notifier's own signal.
    void operator()(QSocketNotifier *n) const {
        n->setEnabled(false);
        n->deleteLater();
    }
};

// Where an echo may go: a dotted IPv4 address other than 0 and the broadcast
// address, or an IPv6 address other than the unspecified one (an IPv4-mapped
// one is its IPv4 address).
std::optional<QHostAddress> echoDestination(const QString &address) {
    std::optional<quint32> dotted = parseDottedAddress(address);
    if (!dotted) {
        const std::optional<QHostAddress> literal = parseAddressLiteral(address);
        if (!literal || literal->protocol() != QAbstractSocket::IPv6Protocol) {
            return std::nullopt;
        }
        bool mapped = false;
        const quint32 v4 = literal->toIPv4Address(&mapped);
        if (!mapped) {
            return *literal == QHostAddress(QHostAddress::AnyIPv6) ? std::nullopt : literal;
        }
        dotted = qToBigEndian(v4);
    }
    if (*dotted == 0 || *dotted == 0xffffffffU) {
        return std::nullopt;
    }
    return QHostAddress(qFromBigEndian(*dotted));
}

}  // namespace

bool SocketsInitialize() {
    return true;
}

void SocketsCleanup() {}

QCoro::Task<qint32> PingHost(Clock &clock, QString address, qint32 timeoutMs, EchoReply &reply, int ttl,
                             RunToken token, QByteArray payload) {
    const std::optional<QHostAddress> destination = echoDestination(address);
    if (!destination) {
        co_return -1;
    }
    const int family = destination->protocol() == QAbstractSocket::IPv6Protocol ? AF_INET6 : AF_INET;
    std::unique_ptr<IcmpSocket> socket = IcmpSocket::openFor(family);
    if (!socket) {
        co_return -1;
    }
    socket->setTtl(ttl);
    reply.Status = 11002;

    // Each echo has a socket of its own, and with it its own identifier: echoes
    // of two tools under way at once never take each other's replies.
    const quint16 sequence = socket->nextSequence();
    const Millis start = clock.monotonic();
    const Deadline deadline(clock, Millis{qMax(0, timeoutMs)});
    std::optional<IcmpSocket::Answer> answer = socket->sendEcho(*destination, sequence, payload);

    if (!answer) {
        EventWait wait(clock, token);
        // The echo ends on its reply, its time limit on the clock, or the end
        // of its run, whichever comes first.
        const std::unique_ptr<QSocketNotifier, NotifierDeleter> notifier(
            new QSocketNotifier(socket->descriptor(), QSocketNotifier::Read));
        wait.wakeOn(notifier.get(), &QSocketNotifier::activated);
        // Level-triggered: every wake-up drains the socket, so a busy host costs
        // one read pass per burst, not a spin.
        while (token && !(answer = socket->readAnswer(*destination, sequence)) && !deadline.expired()) {
            co_await wait.next(deadline.remaining());
        }
    }
    if (!token) {
        // The caller's run has ended; its reply may be gone with it.
        co_return 11010;
    }

    if (!answer) {
        reply.Status = 11010;
        co_return 11010;
    }
    reply.Status = answer->status;
    reply.Address = answer->from;
    reply.From = answer->node;
    reply.RoundTripTime = static_cast<quint32>((clock.monotonic() - start).count());
    co_return static_cast<qint32>(answer->status);
}

QCoro::Task<qint32> PingHost(Clock &clock, QString address, qint32 timeoutMs, EchoReply &reply, int ttl,
                             RunToken token) {
    QByteArray hello = QByteArrayLiteral("hello");
    QCoro::Task<qint32> echo =
        PingHost(clock, std::move(address), timeoutMs, reply, ttl, std::move(token), std::move(hello));
    co_return co_await std::move(echo);
}

QCoro::Task<qint32> PingHost(Clock &clock, QString address, qint32 timeoutMs, EchoReply &reply, int ttl) {
    // A run of the echo's own, which nothing ends before the echo does.
    const RunSource own;
    const RunToken token = own.token();
    QCoro::Task<qint32> echo = PingHost(clock, std::move(address), timeoutMs, reply, ttl, token);
    co_return co_await std::move(echo);
}

QString EchoStatusText(qint64 code) {
    switch (code) {
        case 0: return QStringLiteral(". Successful     ");
        case 11001: return QStringLiteral("~ Buffer Too Small.....");
        case 11002: return QStringLiteral("X Network Unreachable..");
        case 11003: return QStringLiteral("X Host Unreachable.....");
        case 11004: return QStringLiteral("X Protocol Unreachable.");
        case 11005: return QStringLiteral("X Port Unreachable.....");
        case 11006: return QStringLiteral("X No Resources.........");
        case 11007: return QStringLiteral("X Bad Option...........");
        case 11008: return QStringLiteral("X Hardware Error.......");
        case 11009: return QStringLiteral("~ Packet Too Big.......");
        case 11010: return QStringLiteral("X Request Timed Out....");
        case 11011: return QStringLiteral("X Bad Request..........");
        case 11012: return QStringLiteral("X Bad Route...........");
        case 11013:
        case 11014: return QStringLiteral("X TTL Expired..........");
        case 11015: return QStringLiteral("X Parameter Problem....");
        case 11016: return QStringLiteral("X Source Quench........");
        case 11017: return QStringLiteral("X Option Too Big.......");
        case 11018: return QStringLiteral("X Bad Destination.....");
        case 11032: return QStringLiteral("~ Negotiating IPSEC....");
        case 11050: return QStringLiteral("X General Failure......");
        default: return QStringLiteral("X Unknown Response.....");
    }
}

}  // namespace kox
