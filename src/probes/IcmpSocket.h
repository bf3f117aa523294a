#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace kox {

// One ICMP endpoint for echo requests. The rest of the program never learns
// which kind of socket carries the echo:
//  - datagram ICMP sockets, where net.ipv4.ping_group_range admits our group;
//    the kernel owns the identifier and hands errors over the error queue;
//  - raw sockets (root or CAP_NET_RAW), which see every ICMP message of the host
//    and must pick out our own by identifier, sequence and addresses.
class IcmpSocket {
public:
    enum class Kind { Datagram, Raw };

    // What came back for one request: the echo status code and the node that
    // sent it (network byte order).
    struct Answer {
        quint32 status = 0;
        quint32 from = 0;
    };

    // The datagram kind where allowed, else raw; nullptr when neither can be had.
    static std::unique_ptr<IcmpSocket> open();
    static std::unique_ptr<IcmpSocket> open(Kind kind);
    ~IcmpSocket();
    IcmpSocket(const IcmpSocket &) = delete;
    IcmpSocket &operator=(const IcmpSocket &) = delete;

    Kind kind() const { return m_kind; }
    int descriptor() const { return m_fd; }
    // The echo identifier: on a raw socket ours, never shared with another open
    // raw socket of the program; on a datagram socket the kernel's.
    quint16 identifier() const;
    // The sequence number for the next request of this socket: each request
    // its own, so a late reply to an earlier one never counts for it.
    quint16 nextSequence();
    bool setTtl(int ttl);

    // Sends one echo request. Returns an answer at once when the kernel refuses
    // the send (no route, prohibited, too big), nothing when it went out.
    std::optional<Answer> sendEcho(quint32 destination, quint16 sequence, const QByteArray &payload);

    // Reads every message waiting (never blocks) and returns the answer to the
    // request (destination, sequence) if one was among them. Anything else (other
    // programs' echoes, late replies to earlier requests, messages corrupted on
    // the way) is dropped.
    std::optional<Answer> readAnswer(quint32 destination, quint16 sequence);

    // Status code of an ICMP error message, and of a refused send.
    static quint32 statusOfIcmpError(int type, int code);
    static quint32 statusOfErrno(int error);

private:
    IcmpSocket(int fd, Kind kind);
    std::optional<Answer> readRaw(quint32 destination, quint16 sequence);
    std::optional<Answer> readDatagram(quint32 destination, quint16 sequence);
    std::optional<Answer> readErrorQueue(quint32 destination, quint16 sequence);

    int m_fd;
    Kind m_kind;
    quint16 m_identifier;
    quint16 m_sequence;
};

}  // namespace kox
