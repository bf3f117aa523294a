#pragma once

#include "common/Clock.h"

#include <QByteArray>
#include <QList>
#include <QSocketNotifier>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace kox::test {

// A modem played by the test on a pseudo-terminal: the program opens slavePath()
// as its serial port, the test reads the commands from the master side and
// answers, now or after a delay on the given clock. This one is a Hayes modem
// dialling a pager; a modem of another kind reads what arrives its own way
// (received()).
class FakeModem {
public:
    struct Reply {
        Millis after;
        QByteArray text;
    };

    explicit FakeModem(Clock &clock);
    virtual ~FakeModem();
    FakeModem(const FakeModem &) = delete;
    FakeModem &operator=(const FakeModem &) = delete;

    bool isOpen() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }

    // The answers to "ATV1Q0" and to the dial command; the default modem
    // answers neither.
    std::vector<Reply> initReplies;
    std::vector<Reply> dialReplies;

    // Every command received, without its CR.
    QList<QByteArray> commands;

    void send(const QByteArray &text, Millis after = Millis{0});

    // After its replies to "ATV1Q0" or to the dial command, the modem sends
    // `pattern` over and over, as fast as the terminal takes it, up to
    // FloodLimit bytes in all.
    enum class Flood { Never, AfterInit, AfterDial };
    static constexpr qint64 FloodLimit = qint64{1} << 30;
    void flood(Flood when, QByteArray pattern);
    qint64 flooded = 0;  // bytes of flood written

protected:
    // Bytes the program has written, as they arrive.
    virtual void received(const QByteArray &bytes);

private:
    void onReadable();
    void startFlood();
    void writeFlood();

    Clock &m_clock;
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QSocketNotifier> m_floodNotifier;
    Flood m_flood = Flood::Never;
    QByteArray m_floodChunk;
    QByteArray m_buffer;
    std::vector<Clock::TimerId> m_timers;
};

}  // namespace kox::test
