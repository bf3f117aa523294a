#include "probes/IcmpSocket.h"

#include "probes/HostAddress.h"
#include "probes/IcmpReply.h"

#include <QRandomGenerator>

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

namespace kox {

namespace {

// Bounds the work of one read pass when a busy host floods a raw socket.
constexpr int kMaxReadsPerPass = 256;

quint16 be16(const unsigned char *p) {
    return static_cast<quint16>(p[0] << 8 | p[1]);
}

// The identifiers of the program's open raw sockets. A raw socket sees every
// echo reply of the host, so two echoes under way at once (two tools) must
// never carry the same identifier; a datagram socket gets its own from the
// kernel.
std::mutex g_rawIdentifiersMutex;
std::set<quint16> g_rawIdentifiers;

quint16 takeRawIdentifier() {
    std::lock_guard lock(g_rawIdentifiersMutex);
    quint16 id = static_cast<quint16>(QRandomGenerator::global()->bounded(1, 65536));
    // Only a few are ever open, so a free one is near; the walk ends after one
    // round even if every identifier were taken.
    for (int i = 0; i < 65535 && g_rawIdentifiers.count(id); ++i) {
        id = static_cast<quint16>(id == 65535 ? 1 : id + 1);
    }
    g_rawIdentifiers.insert(id);
    return id;
}

void giveBackRawIdentifier(quint16 id) {
    std::lock_guard lock(g_rawIdentifiersMutex);
    g_rawIdentifiers.erase(id);
}

// Which echo status an ICMP or ICMPv6 error message stands for: the first row
// of the message's family and type whose code matches (kAnyCode matches
// every code). A message of no row is 11050.
struct IcmpErrorStatus {
    int family;
    int type;
    int code;
    quint32 status;
};
constexpr int kAnyCode = -1;
constexpr IcmpErrorStatus kIcmpErrorStatus[] = {
    {AF_INET, IcmpReply::DestUnreachableType, 0, 11002},   // network unreachable
    {AF_INET, IcmpReply::DestUnreachableType, 6, 11002},   // destination network unknown
    {AF_INET, IcmpReply::DestUnreachableType, 9, 11002},   // network administratively prohibited
    {AF_INET, IcmpReply::DestUnreachableType, 11, 11002},  // network unreachable for the type of service
    {AF_INET, IcmpReply::DestUnreachableType, 2, 11004},   // protocol unreachable
    {AF_INET, IcmpReply::DestUnreachableType, 3, 11005},   // port unreachable
    {AF_INET, IcmpReply::DestUnreachableType, 4, 11009},   // fragmentation needed
    {AF_INET, IcmpReply::DestUnreachableType, 5, 11012},   // source route failed
    // Host, host unknown or isolated, and the administrative filters (codes
    // 10, 13 to 15): the host itself cannot be reached.
    {AF_INET, IcmpReply::DestUnreachableType, kAnyCode, 11003},
    {AF_INET, IcmpReply::TimeExceededType, 1, 11014},             // fragment reassembly time exceeded
    {AF_INET, IcmpReply::TimeExceededType, kAnyCode, 11013},      // time to live exceeded in transit
    {AF_INET, IcmpReply::ParameterProblemType, kAnyCode, 11015},  // a bad header field or option
    {AF_INET, IcmpReply::SourceQuenchType, kAnyCode, 11016},      // a router or host short of buffers

    {AF_INET6, Icmp6Reply::DestUnreachableType, 0, 11002},  // no route to the destination
    // Administratively prohibited: a filter, as IPv4's filters are a host unreachable.
    {AF_INET6, Icmp6Reply::DestUnreachableType, 1, 11003},
    {AF_INET6, Icmp6Reply::DestUnreachableType, 2, 11002},         // beyond the scope of the source address
    {AF_INET6, Icmp6Reply::DestUnreachableType, 3, 11003},         // address unreachable
    {AF_INET6, Icmp6Reply::DestUnreachableType, 4, 11005},         // port unreachable
    {AF_INET6, Icmp6Reply::DestUnreachableType, 5, 11003},         // source address failed a policy: a filter
    {AF_INET6, Icmp6Reply::DestUnreachableType, 6, 11003},         // reject route to the destination
    {AF_INET6, Icmp6Reply::DestUnreachableType, 7, 11012},         // error in the source routing header
    {AF_INET6, Icmp6Reply::DestUnreachableType, kAnyCode, 11003},  // codes defined later
    {AF_INET6, Icmp6Reply::PacketTooBigType, kAnyCode, 11009},     // larger than a link's MTU on the way
    {AF_INET6, Icmp6Reply::TimeExceededType, 1, 11014},            // fragment reassembly time exceeded
    {AF_INET6, Icmp6Reply::TimeExceededType, kAnyCode, 11013},     // hop limit exceeded in transit
    // An unrecognised next header: IPv6's way of saying the protocol is unreachable.
    {AF_INET6, Icmp6Reply::ParameterProblemType, 1, 11004},
    {AF_INET6, Icmp6Reply::ParameterProblemType, kAnyCode, 11015},  // erroneous header, unknown option
};

bool sameAddress(const in6_addr &a, const Q_IPV6ADDR &b) {
    return std::memcmp(a.s6_addr, b.c, sizeof b.c) == 0;
}

QHostAddress nodeOf(quint32 networkOrderAddress) {
    return networkOrderAddress == 0 ? QHostAddress() : QHostAddress(ntohl(networkOrderAddress));
}

QHostAddress nodeOf(const sockaddr_in6 &address) {
    return fromSockaddr(reinterpret_cast<const sockaddr *>(&address), sizeof address)
        .value_or(QHostAddress());
}

// The same address, whatever zone either names (the request's zone is the
// one the kernel chose for it).
bool sameNode(const QHostAddress &a, const QHostAddress &b) {
    if (a.protocol() != b.protocol()) {
        return false;
    }
    if (a.protocol() == QAbstractSocket::IPv4Protocol) {
        return a.toIPv4Address() == b.toIPv4Address();
    }
    const Q_IPV6ADDR x = a.toIPv6Address();
    const Q_IPV6ADDR y = b.toIPv6Address();
    return std::memcmp(x.c, y.c, sizeof x.c) == 0;
}

// The IPv4 answer with its sender as an address of either family too.
std::optional<IcmpSocket::Answer> withNode(std::optional<IcmpSocket::Answer> answer) {
    if (answer) {
        answer->node = nodeOf(answer->from);
    }
    return answer;
}

}  // namespace

IcmpSocket::IcmpSocket(int fd, Kind kind, int family)
    : m_fd(fd),
      m_kind(kind),
      m_family(family),
      m_identifier(kind == Kind::Raw ? takeRawIdentifier() : 0),
      m_sequence(static_cast<quint16>(QRandomGenerator::global()->generate())) {}

IcmpSocket::~IcmpSocket() {
    ::close(m_fd);
    if (m_kind == Kind::Raw) {
        giveBackRawIdentifier(m_identifier);
    }
}

quint16 IcmpSocket::nextSequence() {
    return m_sequence++;
}

std::unique_ptr<IcmpSocket> IcmpSocket::open() {
    if (auto s = open(Kind::Datagram)) {
        return s;
    }
    return open(Kind::Raw);
}

std::unique_ptr<IcmpSocket> IcmpSocket::openFor(int family) {
    if (auto s = open(Kind::Datagram, family)) {
        return s;
    }
    return open(Kind::Raw, family);
}

std::unique_ptr<IcmpSocket> IcmpSocket::open(Kind kind) {
    return open(kind, AF_INET);
}

std::unique_ptr<IcmpSocket> IcmpSocket::open(Kind kind, int family) {
    const int type = (kind == Kind::Datagram ? SOCK_DGRAM : SOCK_RAW) | SOCK_NONBLOCK | SOCK_CLOEXEC;
    if (family == AF_INET6) {
        const int fd = ::socket(AF_INET6, type, IPPROTO_ICMPV6);
        if (fd < 0) {
            return nullptr;
        }
        if (kind == Kind::Datagram) {
            // As for IPv4: the errors come over the error queue.
            const int on = 1;
            if (::setsockopt(fd, IPPROTO_IPV6, IPV6_RECVERR, &on, sizeof on) != 0) {
                ::close(fd);
                return nullptr;
            }
        } else {
            // Only what can answer an echo passes; neighbour and router
            // discovery, and every other program's ICMPv6, stay out.
            icmp6_filter filter;
            ICMP6_FILTER_SETBLOCKALL(&filter);
            ICMP6_FILTER_SETPASS(Icmp6Reply::EchoReplyType, &filter);
            ICMP6_FILTER_SETPASS(Icmp6Reply::DestUnreachableType, &filter);
            ICMP6_FILTER_SETPASS(Icmp6Reply::PacketTooBigType, &filter);
            ICMP6_FILTER_SETPASS(Icmp6Reply::TimeExceededType, &filter);
            ICMP6_FILTER_SETPASS(Icmp6Reply::ParameterProblemType, &filter);
            ::setsockopt(fd, IPPROTO_ICMPV6, ICMP6_FILTER, &filter, sizeof filter);
        }
        return std::unique_ptr<IcmpSocket>(new IcmpSocket(fd, kind, AF_INET6));
    }
    const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
    if (fd < 0) {
        return nullptr;
    }
    if (kind == Kind::Datagram) {
        // Time-exceeded and unreachable messages reach a datagram socket only
        // through its error queue.
        const int on = 1;
        if (::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on) != 0) {
            ::close(fd);
            return nullptr;
        }
    } else {
        // Let through only what can answer an echo; the kernel drops the rest
        // (every other program's ICMP) before it wakes us.
        icmp_filter filter{};
        filter.data = ~((1U << IcmpReply::EchoReplyType) | (1U << IcmpReply::DestUnreachableType) |
                        (1U << IcmpReply::SourceQuenchType) | (1U << IcmpReply::TimeExceededType) |
                        (1U << IcmpReply::ParameterProblemType));
        ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    }
    return std::unique_ptr<IcmpSocket>(new IcmpSocket(fd, kind, AF_INET));
}

quint16 IcmpSocket::identifier() const {
    if (m_kind == Kind::Raw) {
        return m_identifier;
    }
    if (m_family == AF_INET6) {
        sockaddr_in6 local{};
        socklen_t len = sizeof local;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&local), &len);
        return ntohs(local.sin6_port);
    }
    sockaddr_in local{};
    socklen_t len = sizeof local;
    ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&local), &len);
    return ntohs(local.sin_port);
}

bool IcmpSocket::setTtl(int ttl) {
    const int value = qBound(1, ttl, 255);
    if (m_family == AF_INET6) {
        return ::setsockopt(m_fd, IPPROTO_IPV6, IPV6_UNICAST_HOPS, &value, sizeof value) == 0;
    }
    return ::setsockopt(m_fd, IPPROTO_IP, IP_TTL, &value, sizeof value) == 0;
}

quint32 IcmpSocket::statusOfIcmpError(int type, int code) {
    return statusOfIcmpError(AF_INET, type, code);
}

quint32 IcmpSocket::statusOfIcmpError(int family, int type, int code) {
    for (const IcmpErrorStatus &row : kIcmpErrorStatus) {
        if (row.family == family && row.type == type && (row.code == kAnyCode || row.code == code)) {
            return row.status;
        }
    }
    return 11050;
}

quint32 IcmpSocket::statusOfErrno(int error) {
    switch (error) {
        case ENETUNREACH: return 11002;
        case EHOSTUNREACH:
        case EACCES:  // a "prohibit" route or a local reject rule
        case EPERM: return 11003;
        case ECONNREFUSED: return 11005;
        case EMSGSIZE: return 11009;
        case ENOBUFS:
        case ENOMEM: return 11006;
        default: return 11050;
    }
}

std::optional<IcmpSocket::Answer> IcmpSocket::sendEcho(quint32 destination, quint16 sequence,
                                                       const QByteArray &payload) {
    QByteArray packet(8, '\0');
    packet += payload;
    auto *p = reinterpret_cast<unsigned char *>(packet.data());
    p[0] = IcmpReply::EchoRequestType;
    p[4] = static_cast<unsigned char>(m_identifier >> 8);
    p[5] = static_cast<unsigned char>(m_identifier);
    p[6] = static_cast<unsigned char>(sequence >> 8);
    p[7] = static_cast<unsigned char>(sequence);
    const quint16 sum = IcmpReply::checksum(p, static_cast<size_t>(packet.size()));
    p[2] = static_cast<unsigned char>(sum >> 8);
    p[3] = static_cast<unsigned char>(sum);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = destination;
    ssize_t sent;
    do {
        sent = ::sendto(m_fd, p, static_cast<size_t>(packet.size()), 0, reinterpret_cast<sockaddr *>(&to),
                        sizeof to);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        return Answer{statusOfErrno(errno), 0, {}};
    }
    return std::nullopt;
}

std::optional<IcmpSocket::Answer> IcmpSocket::sendEcho(const QHostAddress &destination, quint16 sequence,
                                                       const QByteArray &payload) {
    if (m_family != AF_INET6) {
        return sendEcho(htonl(destination.toIPv4Address()), sequence, payload);
    }
    // The kernel fills in the checksum of an ICMPv6 message (it covers the
    // addresses the kernel picks), and on a datagram socket the identifier.
    QByteArray packet(8, '\0');
    packet += payload;
    auto *p = reinterpret_cast<unsigned char *>(packet.data());
    p[0] = Icmp6Reply::EchoRequestType;
    p[4] = static_cast<unsigned char>(m_identifier >> 8);
    p[5] = static_cast<unsigned char>(m_identifier);
    p[6] = static_cast<unsigned char>(sequence >> 8);
    p[7] = static_cast<unsigned char>(sequence);

    sockaddr_storage to{};
    const socklen_t toLength = toSockaddr(destination, 0, to);
    ssize_t sent;
    do {
        sent = ::sendto(m_fd, p, static_cast<size_t>(packet.size()), 0, reinterpret_cast<sockaddr *>(&to),
                        toLength);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        return Answer{statusOfErrno(errno), 0, {}};
    }
    return std::nullopt;
}

std::optional<IcmpSocket::Answer> IcmpSocket::readAnswer(quint32 destination, quint16 sequence) {
    if (m_kind == Kind::Raw) {
        return withNode(readRaw(destination, sequence));
    }
    // The error queue first: reading it also clears the pending socket error
    // that would otherwise fail the next ordinary read.
    std::optional<Answer> answer = readErrorQueue(nodeOf(destination), sequence);
    std::optional<Answer> reply = readDatagram(nodeOf(destination), sequence);
    return withNode(reply ? reply : answer);
}

std::optional<IcmpSocket::Answer> IcmpSocket::readAnswer(const QHostAddress &destination, quint16 sequence) {
    if (m_family != AF_INET6) {
        return readAnswer(htonl(destination.toIPv4Address()), sequence);
    }
    const Q_IPV6ADDR to = destination.toIPv6Address();
    if (m_kind == Kind::Raw) {
        return readRaw6(to, sequence);
    }
    std::optional<Answer> answer = readErrorQueue(destination, sequence);
    std::optional<Answer> reply = readDatagram(destination, sequence);
    return reply ? reply : answer;
}

std::optional<IcmpSocket::Answer> IcmpSocket::readRaw(quint32 destination, quint16 sequence) {
    std::optional<Answer> found;
    unsigned char buf[2048];
    for (int i = 0; i < kMaxReadsPerPass; ++i) {
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // Raw sockets deliver the IP header in front of the ICMP message, and
        // every ICMP message of the host that passes the filter.
        const std::optional<IcmpReply> reply = IcmpReply::fromDatagram(buf, static_cast<size_t>(n));
        if (!reply || !reply->answers(destination, m_identifier, sequence) || found) {
            continue;
        }
        found =
            Answer{reply->isEchoReply() ? 0U : statusOfIcmpError(reply->type, reply->code), reply->from, {}};
    }
    return found;
}

std::optional<IcmpSocket::Answer> IcmpSocket::readRaw6(const Q_IPV6ADDR &destination, quint16 sequence) {
    std::optional<Answer> found;
    unsigned char buf[2048];
    for (int i = 0; i < kMaxReadsPerPass; ++i) {
        sockaddr_in6 from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &fromLen);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // A raw ICMPv6 socket gets the message without the IPv6 header, every
        // one of the host that passes the filter; the kernel has dropped those
        // whose checksum is wrong.
        const std::optional<Icmp6Reply> reply = Icmp6Reply::fromMessage(buf, static_cast<size_t>(n));
        if (!reply || found || reply->identifier != m_identifier || reply->sequence != sequence) {
            continue;
        }
        const bool forUs = reply->isEchoReply() ? sameAddress(from.sin6_addr, destination)
                                                : std::memcmp(reply->destination->data(), destination.c,
                                                              sizeof destination.c) == 0;
        if (forUs) {
            found = Answer{reply->isEchoReply() ? 0U : statusOfIcmpError(AF_INET6, reply->type, reply->code),
                           0, nodeOf(from)};
        }
    }
    return found;
}

std::optional<IcmpSocket::Answer> IcmpSocket::readDatagram(const QHostAddress &destination,
                                                           quint16 sequence) {
    const quint8 replyType = destination.protocol() == QAbstractSocket::IPv6Protocol
                                 ? Icmp6Reply::EchoReplyType
                                 : IcmpReply::EchoReplyType;
    std::optional<Answer> found;
    unsigned char buf[2048];
    for (int i = 0; i < kMaxReadsPerPass; ++i) {
        sockaddr_storage from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &fromLen);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                break;
            }
            continue;  // a pending socket error, already taken from the queue
        }
        // The kernel matched the identifier it gave the socket; the sequence and
        // the source tell our reply from a late one to an earlier request.
        const std::optional<QHostAddress> sender =
            fromSockaddr(reinterpret_cast<const sockaddr *>(&from), fromLen);
        if (n >= 8 && buf[0] == replyType && be16(buf + 6) == sequence && sender &&
            sameNode(*sender, destination) && !found) {
            const bool v4 = sender->protocol() == QAbstractSocket::IPv4Protocol;
            found = Answer{0, v4 ? htonl(sender->toIPv4Address()) : 0U, *sender};
        }
    }
    return found;
}

std::optional<IcmpSocket::Answer> IcmpSocket::readErrorQueue(const QHostAddress &destination,
                                                             quint16 sequence) {
    const bool v6 = destination.protocol() == QAbstractSocket::IPv6Protocol;
    const int level = v6 ? IPPROTO_IPV6 : IPPROTO_IP;
    const int type = v6 ? IPV6_RECVERR : IP_RECVERR;
    const quint8 fromIcmp = v6 ? SO_EE_ORIGIN_ICMP6 : SO_EE_ORIGIN_ICMP;
    const quint8 requestType = v6 ? Icmp6Reply::EchoRequestType : IcmpReply::EchoRequestType;
    std::optional<Answer> found;
    for (int i = 0; i < kMaxReadsPerPass; ++i) {
        unsigned char data[1280];
        alignas(cmsghdr) unsigned char control[512];
        sockaddr_storage original{};
        iovec iov{data, sizeof data};
        msghdr msg{};
        msg.msg_name = &original;
        msg.msg_namelen = sizeof original;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(m_fd, &msg, MSG_ERRQUEUE | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // The queued data is the echo request that failed: its sequence says
        // which request, msg_name where it was going.
        const std::optional<QHostAddress> wentTo =
            fromSockaddr(reinterpret_cast<const sockaddr *>(&original), msg.msg_namelen);
        if (n < 8 || data[0] != requestType || be16(data + 6) != sequence || !wentTo ||
            !sameNode(*wentTo, destination)) {
            continue;
        }
        for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level != level || c->cmsg_type != type) {
                continue;
            }
            sock_extended_err err;
            std::memcpy(&err, CMSG_DATA(c), sizeof err);
            Answer a;
            constexpr int kRedirect = 5;
            if (!v6 && err.ee_origin == SO_EE_ORIGIN_ICMP && err.ee_type == kRedirect) {
                continue;  // a router pointing at a better next hop; the echo goes on
            }
            if (err.ee_origin == fromIcmp) {
                a.status = statusOfIcmpError(v6 ? AF_INET6 : AF_INET, err.ee_type, err.ee_code);
                sockaddr_storage offender;
                std::memcpy(&offender, SO_EE_OFFENDER(reinterpret_cast<sock_extended_err *>(CMSG_DATA(c))),
                            v6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in));
                const std::optional<QHostAddress> node =
                    fromSockaddr(reinterpret_cast<const sockaddr *>(&offender),
                                 v6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in));
                if (node) {
                    a.node = *node;
                    a.from = v6 ? 0 : htonl(node->toIPv4Address());
                }
            } else {
                a.status = statusOfErrno(static_cast<int>(err.ee_errno));
            }
            if (!found) {
                found = a;
            }
        }
    }
    return found;
}

}  // namespace kox
