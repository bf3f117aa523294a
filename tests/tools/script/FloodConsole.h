#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kox::test {

// A console on a loopback port that floods the first connection: it sends
// `pattern` over and over, `total` bytes in all, as fast as the reader takes
// them, then closes. It runs on a thread of its own, so the flood goes on
// while the window under test is busy, and it stops at `limit` of real time
// whatever the reader does.
class FloodConsole {
public:
    FloodConsole(QByteArray pattern, qint64 total, std::chrono::milliseconds limit)
        : m_pattern(std::move(pattern)), m_total(total), m_limit(limit) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            return;
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~FloodConsole() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_listener >= 0) {
            ::close(m_listener);
        }
    }
    FloodConsole(const FloodConsole &) = delete;
    FloodConsole &operator=(const FloodConsole &) = delete;

    bool ready() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // The bytes the reader has taken so far, and whether the flood is over.
    qint64 sent() const { return m_sent; }
    bool done() const { return m_done; }

private:
    void run() {
        const auto end = std::chrono::steady_clock::now() + m_limit;
        const auto timeLeft = [&] { return !m_stop && std::chrono::steady_clock::now() < end; };
        int connection = -1;
        while (connection < 0 && timeLeft()) {
            pollfd waiting{m_listener, POLLIN, 0};
            if (::poll(&waiting, 1, 20) > 0) {
                connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            }
        }
        if (connection >= 0) {
            // The pattern repeated to a block of about 64 KiB.
            QByteArray block;
            while (block.size() < 65536) {
                block += m_pattern;
            }
            qint64 offset = 0;  // where the next byte falls in the pattern
            while (m_sent < m_total && timeLeft()) {
                pollfd writable{connection, POLLOUT, 0};
                if (::poll(&writable, 1, 20) <= 0) {
                    continue;
                }
                const qint64 from = offset % m_pattern.size();
                const qint64 size = std::min<qint64>(block.size() - from, m_total - m_sent);
                const ssize_t n =
                    ::send(connection, block.constData() + from, size, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    break;
                }
                if (n > 0) {
                    m_sent += n;
                    offset += n;
                }
            }
            ::close(connection);
        }
        m_done = true;
    }

    QByteArray m_pattern;
    qint64 m_total;
    std::chrono::milliseconds m_limit;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<qint64> m_sent{0};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace kox::test
