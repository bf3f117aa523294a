#include "probes/NeighbourTable.h"

#include "probes/HostAddress.h"

#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <functional>

namespace kox {

namespace {

// The kernel answers at once; the bound only keeps a wedged socket from
// holding the window.
constexpr int kAnswerWaitMs = 1000;
// A dump of a large neighbour table comes in many datagrams; each holds many
// entries, so this bounds the read, not the table.
constexpr int kMaxAnswerDatagrams = 4096;

// One message of an answer: its type and its payload after the header.
struct NetlinkMessage {
    quint16 type;
    const unsigned char *data;
    std::size_t size;
};

// Sends one rtnetlink request and hands every message of the answer to
// `take`, until the kernel says the answer is complete. False when the kernel
// could not be asked or refused the request.
bool askKernel(const void *request, std::size_t requestSize,
               const std::function<void(const NetlinkMessage &)> &take) {
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        return false;
    }
    timeval wait{0, kAnswerWaitMs * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd, request, requestSize, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel) < 0) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    bool complete = false;
    alignas(nlmsghdr) unsigned char buf[32768];
    for (int i = 0; i < kMaxAnswerDatagrams && !complete; ++i) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            ok = false;
            break;
        }
        const auto size = static_cast<std::size_t>(n);
        std::size_t offset = 0;
        while (!complete && offset + sizeof(nlmsghdr) <= size) {
            nlmsghdr header;
            std::memcpy(&header, buf + offset, sizeof header);
            if (header.nlmsg_len < sizeof header || offset + header.nlmsg_len > size) {
                break;
            }
            const unsigned char *payload = buf + offset + NLMSG_HDRLEN;
            const std::size_t payloadSize = header.nlmsg_len - NLMSG_HDRLEN;
            if (header.nlmsg_type == NLMSG_DONE) {
                complete = true;
            } else if (header.nlmsg_type == NLMSG_ERROR) {
                nlmsgerr error{};
                std::memcpy(&error, payload, std::min(payloadSize, sizeof error));
                ok = error.error == 0;
                complete = true;
            } else {
                take(NetlinkMessage{header.nlmsg_type, payload, payloadSize});
                // A single answer (not a dump) ends with its one message.
                complete = !(header.nlmsg_flags & NLM_F_MULTI);
            }
            offset += NLMSG_ALIGN(header.nlmsg_len);
        }
    }
    ::close(fd);
    return ok;
}

// Calls `each` with the type and value of every attribute behind a message's
// fixed part of `fixedSize` bytes.
void forEachAttribute(const NetlinkMessage &message, std::size_t fixedSize,
                      const std::function<void(quint16, const unsigned char *, std::size_t)> &each) {
    std::size_t offset = NLMSG_ALIGN(fixedSize);
    while (offset + sizeof(rtattr) <= message.size) {
        rtattr attribute;
        std::memcpy(&attribute, message.data + offset, sizeof attribute);
        if (attribute.rta_len < sizeof attribute || offset + attribute.rta_len > message.size) {
            return;
        }
        each(attribute.rta_type, message.data + offset + RTA_LENGTH(0), attribute.rta_len - RTA_LENGTH(0));
        offset += RTA_ALIGN(attribute.rta_len);
    }
}

// One request: the header, the message's fixed part, its attributes.
class Request {
public:
    Request(quint16 type, quint16 flags, const void *fixed, std::size_t fixedSize) {
        m_header.nlmsg_type = type;
        m_header.nlmsg_flags = flags;
        std::memcpy(m_bytes + NLMSG_HDRLEN, fixed, fixedSize);
        m_size = NLMSG_LENGTH(fixedSize);
    }
    void addAttribute(quint16 type, const void *value, std::size_t size) {
        const std::size_t at = NLMSG_ALIGN(m_size);
        if (at + RTA_SPACE(size) > sizeof m_bytes) {
            return;
        }
        const rtattr attribute{static_cast<unsigned short>(RTA_LENGTH(size)), type};
        std::memcpy(m_bytes + at, &attribute, sizeof attribute);
        std::memcpy(m_bytes + at + RTA_LENGTH(0), value, size);
        m_size = at + RTA_SPACE(size);
    }
    // The request as it goes out.
    const unsigned char *data() {
        m_header.nlmsg_len = static_cast<quint32>(m_size);
        std::memcpy(m_bytes, &m_header, sizeof m_header);
        return m_bytes;
    }
    std::size_t size() const { return m_size; }

private:
    nlmsghdr m_header{};
    alignas(nlmsghdr) unsigned char m_bytes[256]{};
    std::size_t m_size = 0;
};

quint32 interfaceOf(const QHostAddress &address) {
    sockaddr_storage sa{};
    if (toSockaddr(address, 0, sa) != sizeof(sockaddr_in6)) {
        return 0;
    }
    return reinterpret_cast<const sockaddr_in6 *>(&sa)->sin6_scope_id;
}

}  // namespace

bool ipv6RoutedOnLink(const QHostAddress &address) {
    if (address.protocol() != QAbstractSocket::IPv6Protocol) {
        return false;
    }
    rtmsg route{};
    route.rtm_family = AF_INET6;
    route.rtm_dst_len = 128;
    Request request(RTM_GETROUTE, NLM_F_REQUEST, &route, sizeof route);
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    request.addAttribute(RTA_DST, bytes.c, sizeof bytes.c);
    if (const quint32 index = interfaceOf(address)) {
        request.addAttribute(RTA_OIF, &index, sizeof index);
    }

    bool unicast = false;
    bool viaGateway = false;
    const bool asked = askKernel(request.data(), request.size(), [&](const NetlinkMessage &m) {
        if (m.type != RTM_NEWROUTE || m.size < sizeof(rtmsg)) {
            return;
        }
        rtmsg route;
        std::memcpy(&route, m.data, sizeof route);
        unicast = route.rtm_type == RTN_UNICAST;
        forEachAttribute(m, sizeof(rtmsg), [&](quint16 type, const unsigned char *, std::size_t) {
            viaGateway = viaGateway || type == RTA_GATEWAY || type == RTA_VIA || type == RTA_MULTIPATH;
        });
    });
    return asked && unicast && !viaGateway;
}

std::optional<QByteArray> ipv6NeighbourMac(const QHostAddress &address) {
    if (address.protocol() != QAbstractSocket::IPv6Protocol) {
        return std::nullopt;
    }
    ndmsg neighbours{};
    neighbours.ndm_family = AF_INET6;
    Request request(RTM_GETNEIGH, NLM_F_REQUEST | NLM_F_DUMP, &neighbours, sizeof neighbours);

    const Q_IPV6ADDR wanted = address.toIPv6Address();
    const quint32 index = interfaceOf(address);
    std::optional<QByteArray> found;
    askKernel(request.data(), request.size(), [&](const NetlinkMessage &m) {
        if (found || m.type != RTM_NEWNEIGH || m.size < sizeof(ndmsg)) {
            return;
        }
        ndmsg entry;
        std::memcpy(&entry, m.data, sizeof entry);
        // Complete: the neighbour has answered (reachable, or stale or being
        // checked since), or the entry was set by hand.
        constexpr int kComplete = NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT;
        if (entry.ndm_family != AF_INET6 || !(entry.ndm_state & kComplete) ||
            (index != 0 && static_cast<quint32>(entry.ndm_ifindex) != index)) {
            return;
        }
        bool isWanted = false;
        QByteArray mac;
        forEachAttribute(m, sizeof(ndmsg), [&](quint16 type, const unsigned char *value, std::size_t size) {
            if (type == NDA_DST && size == sizeof wanted.c) {
                isWanted = std::memcmp(value, wanted.c, size) == 0;
            } else if (type == NDA_LLADDR) {
                mac = QByteArray(reinterpret_cast<const char *>(value), static_cast<qsizetype>(size));
            }
        });
        if (isWanted && mac.size() == 6 && mac != QByteArray(6, '\0')) {
            found = mac;
        }
    });
    return found;
}

}  // namespace kox
