#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kox::test {

// A FIFO at `path` for tests of code that must never wait on one. Should the
// code under test block in an open or a read of it anyway, the watch opens the
// FIFO from both ends once `patience` has passed, again and again until it is
// destroyed, so that the blocked call returns and the test fails on released()
// instead of hanging. Keep the watch's scope to the calls under test: it acts on
// whatever outlives the patience.
class FifoWatch {
public:
    explicit FifoWatch(const QString &path, std::chrono::milliseconds patience = std::chrono::seconds(10))
        : m_path(QFile::encodeName(path)) {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        m_thread = std::thread([this, patience] { watch(patience); });
    }
    ~FifoWatch() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    FifoWatch(const FifoWatch &) = delete;
    FifoWatch &operator=(const FifoWatch &) = delete;

    bool made() const { return m_made; }
    // True when the watch had to act: the FIFO was still in use past the patience.
    bool released() const { return m_released.load(); }
    // True while the FIFO is still a FIFO (nothing replaced it).
    bool intact() const {
        struct stat info {};
        return ::lstat(m_path.constData(), &info) == 0 && S_ISFIFO(info.st_mode);
    }

private:
    void watch(std::chrono::milliseconds patience) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, patience, [this] { return m_stop; })) {
            return;
        }
        while (!m_stop) {
            // Opened for reading and writing, a FIFO opens at once and
            // completes the open of a reader or writer waiting on it; closing
            // it gives a blocked reader the end of the file.
            const int fd = ::open(m_path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_released = true;
                char sink[4096];
                while (::read(fd, sink, sizeof sink) > 0) {
                }
                ::close(fd);
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stop; });
        }
    }

    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_released{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace kox::test
