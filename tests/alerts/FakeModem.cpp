#include "FakeModem.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace kox::test {

FakeModem::FakeModem(Clock &clock) : m_clock(clock) {
    termios raw{};
    cfmakeraw(&raw);
    char name[128] = {};
    if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    // The slave stays open here too, so the master never reads end-of-file
    // between the program's opens.
    m_slavePath = QString::fromLocal8Bit(name);
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { onReadable(); });
}

FakeModem::~FakeModem() {
    for (Clock::TimerId id : m_timers) {
        m_clock.cancel(id);
    }
    m_floodNotifier.reset();
    m_notifier.reset();
    if (m_master >= 0) {
        ::close(m_master);
        ::close(m_slave);
    }
}

void FakeModem::send(const QByteArray &text, Millis after) {
    const auto write = [this, text] { (void)!::write(m_master, text.constData(), text.size()); };
    if (after.count() == 0) {
        write();
    } else {
        m_timers.push_back(m_clock.callAfter(after, write));
    }
}

void FakeModem::flood(Flood when, QByteArray pattern) {
    m_flood = when;
    m_floodChunk.clear();
    while (m_floodChunk.size() < 4096) {
        m_floodChunk += pattern;
    }
}

void FakeModem::startFlood() {
    if (m_floodNotifier || m_master < 0) {
        return;
    }
    m_floodNotifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Write);
    QObject::connect(m_floodNotifier.get(), &QSocketNotifier::activated, m_floodNotifier.get(),
                     [this] { writeFlood(); });
}

void FakeModem::writeFlood() {
    // Bounded: the terminal takes at most its buffer before the write would block.
    for (int i = 0; i < 64 && flooded < FloodLimit; ++i) {
        const ssize_t n = ::write(m_master, m_floodChunk.constData(), m_floodChunk.size());
        if (n <= 0) {
            return;
        }
        flooded += n;
    }
    if (flooded >= FloodLimit) {
        m_floodNotifier->setEnabled(false);
    }
}

void FakeModem::onReadable() {
    char chunk[256];
    // Bounded: a pty never hands more than its buffer at once.
    for (int i = 0; i < 64; ++i) {
        const ssize_t n = ::read(m_master, chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        received(QByteArray(chunk, n));
    }
}

void FakeModem::received(const QByteArray &bytes) {
    m_buffer.append(bytes);
    qsizetype end;
    while ((end = m_buffer.indexOf('\r')) >= 0) {
        const QByteArray command = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        commands << command;
        const auto &replies = command == "ATV1Q0" ? initReplies : dialReplies;
        if (command == "ATV1Q0" || command.startsWith("ATDT")) {
            for (const Reply &r : replies) {
                send(r.text, r.after);
            }
            if ((m_flood == Flood::AfterInit && command == "ATV1Q0") ||
                (m_flood == Flood::AfterDial && command.startsWith("ATDT"))) {
                startFlood();
            }
        }
    }
}

}  // namespace kox::test
