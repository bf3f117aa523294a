#pragma once

// Times a conversation on the wire: a packet socket on one interface notes,
// with the kernel's receive time stamps, every IPv4 UDP datagram to or from one
// port. The span from the first request to the last reply is what the two
// ends' work took on the link, whoever sent it, without a program's start-up.
// Needs root (a packet socket).

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace kox::bench {

class LinkWatch {
public:
    struct Span {
        int requests = 0;  // datagrams to the port
        int replies = 0;   // datagrams from it
        double ms = 0;     // first request to last reply
    };

    LinkWatch(const QString &interfaceName, quint16 port) : m_port(port) {
        // Every protocol: a socket for IPv4 alone sees only what comes in.
        m_fd = ::socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
        if (m_fd < 0) {
            throw std::runtime_error("cannot open a packet socket (root is needed)");
        }
        sockaddr_ll at{};
        at.sll_family = AF_PACKET;
        at.sll_protocol = htons(ETH_P_ALL);
        at.sll_ifindex = static_cast<int>(if_nametoindex(interfaceName.toLocal8Bit().constData()));
        const int on = 1;
        if (at.sll_ifindex == 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 ||
            ::setsockopt(m_fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0) {
            ::close(m_fd);
            throw std::runtime_error("cannot watch the interface " + interfaceName.toStdString());
        }
        m_thread = std::thread([this] { watch(); });
    }
    ~LinkWatch() {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    LinkWatch(const LinkWatch &) = delete;
    LinkWatch &operator=(const LinkWatch &) = delete;

    // Forgets what was seen: the next span starts with the next request.
    void restart() {
        const std::lock_guard lock(m_mutex);
        m_span = {};
        m_first = m_last = 0;
    }
    // What was seen since restart(). Datagrams still on their way a moment
    // after the conversation are given the time to arrive first.
    Span span() {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::lock_guard lock(m_mutex);
        Span s = m_span;
        s.ms = m_last > m_first ? static_cast<double>(m_last - m_first) / 1e6 : 0.0;
        return s;
    }

private:
    void watch() {
        unsigned char frame[2048];
        alignas(cmsghdr) char control[256];
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            iovec io{frame, sizeof frame};
            msghdr message{};
            message.msg_iov = &io;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(m_fd, &message, 0);
            if (n <= 0) {
                continue;
            }
            std::int64_t stamp = 0;
            for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                    timespec t{};
                    std::memcpy(&t, CMSG_DATA(c), sizeof t);
                    stamp = static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
                }
            }
            note(frame, static_cast<size_t>(n), stamp);
        }
    }
    void note(const unsigned char *frame, size_t size, std::int64_t stamp) {
        // Ethernet, then IPv4 with its header length, then UDP's ports.
        constexpr size_t kEthernet = 14;
        if (size < kEthernet + 20 || frame[12] != 0x08 || frame[13] != 0x00 || (frame[kEthernet] >> 4) != 4 ||
            frame[kEthernet + 9] != IPPROTO_UDP) {
            return;
        }
        const size_t udp = kEthernet + static_cast<size_t>(frame[kEthernet] & 0x0f) * 4;
        if (size < udp + 8) {
            return;
        }
        const auto port = [&](size_t at) { return static_cast<quint16>(frame[at] << 8 | frame[at + 1]); };
        const bool request = port(udp + 2) == m_port;
        const bool reply = port(udp) == m_port;
        const std::lock_guard lock(m_mutex);
        if (request) {
            if (m_span.requests++ == 0) {
                m_first = stamp;
            }
        } else if (reply && m_span.requests > 0) {
            ++m_span.replies;
            m_last = stamp;
        }
    }

    quint16 m_port;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    Span m_span;
    std::int64_t m_first = 0;
    std::int64_t m_last = 0;
    std::thread m_thread;
};

}  // namespace kox::bench
