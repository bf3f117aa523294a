#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace kox {

// One ICMP endpoint for echo requests, of one address family (ICMP for IPv4,
// ICMPv6 for IPv6). The rest of the program never learns which kind of socket
// carries the echo:
//  - datagram ICMP sockets, where net.ipv4.ping_group_range admits our group;
//    the kernel owns the identifier and hands errors over the error queue;
//  - raw sockets (root or CAP_NET_RAW), which see every ICMP message of the host
//    and must pick out our own by identifier, sequence and addresses.
class IcmpSocket {
public:
    enum class Kind { Datagram, Raw };

    // What came back for one request: the echo status code and the node that
    // sent it.
    struct Answer {
        quint32 status = 0;
        quint32 from = 0;   // an IPv4 sender, network byte order; 0 for none or IPv6
        QHostAddress node;  // the sender of either family; null when none
    };

    // An IPv4 socket: the datagram kind where allowed, else raw; nullptr when
    // neither can be had.
    static std::unique_ptr<IcmpSocket> open();
    static std::unique_ptr<IcmpSocket> open(Kind kind);
    // The same for echoes to addresses of `family` (AF_INET or AF_INET6): an
    // ICMPv6 socket for IPv6, allowed by the same group range and capability.
    static std::unique_ptr<IcmpSocket> openFor(int family);
    static std::unique_ptr<IcmpSocket> open(Kind kind, int family);
    ~IcmpSocket();
    IcmpSocket(const IcmpSocket &) = delete;
    IcmpSocket &operator=(const IcmpSocket &) = delete;

    Kind kind() const { return m_kind; }
    int family() const { return m_family; }
    int descriptor() const { return m_fd; }
    // The echo identifier: on a raw socket ours, never shared with another open
    // raw socket of the program; on a datagram socket the kernel's.
    quint16 identifier() const;
    // The sequence number for the next request of this socket: each request
    // its own, so a late reply to an earlier one never counts for it.
    quint16 nextSequence();
    // The time-to-live of IPv4, the unicast hop limit of IPv6.
    bool setTtl(int ttl);

    // Sends one echo request. Returns an answer at once when the kernel refuses
    // the send (no route, prohibited, too big), nothing when it went out. The
    // destination is of the socket's family (an IPv4 one in network byte order).
    std::optional<Answer> sendEcho(quint32 destination, quint16 sequence, const QByteArray &payload);
    std::optional<Answer> sendEcho(const QHostAddress &destination, quint16 sequence,
                                   const QByteArray &payload);

    // Reads every message waiting (never blocks) and returns the answer to the
    // request (destination, sequence) if one was among them. Anything else (other
    // programs' echoes, late replies to earlier requests, messages corrupted on
    // the way) is dropped.
    std::optional<Answer> readAnswer(quint32 destination, quint16 sequence);
    std::optional<Answer> readAnswer(const QHostAddress &destination, quint16 sequence);

    // Status code of an ICMP error message (family AF_INET) or an ICMPv6 one
    // (AF_INET6), and of a refused send.
    static quint32 statusOfIcmpError(int type, int code);
    static quint32 statusOfIcmpError(int family, int type, int code);
    static quint32 statusOfErrno(int error);

private:
    IcmpSocket(int fd, Kind kind, int family);
    std::optional<Answer> readRaw(quint32 destination, quint16 sequence);
    // The replies and the error queue of a datagram socket of either family.
    std::optional<Answer> readDatagram(const QHostAddress &destination, quint16 sequence);
    std::optional<Answer> readErrorQueue(const QHostAddress &destination, quint16 sequence);
    std::optional<Answer> readRaw6(const Q_IPV6ADDR &destination, quint16 sequence);

    int m_fd;
    Kind m_kind;
    int m_family;
    quint16 m_identifier;
    quint16 m_sequence;
};

}  // namespace kox
