#include "common/SystemClock.h"

#include <QTimer>

namespace kox {

SystemClock::SystemClock() {
    m_elapsed.start();
}

SystemClock::~SystemClock() {
    qDeleteAll(m_timers);
}

Millis SystemClock::monotonic() const {
    return Millis{m_elapsed.elapsed()};
}

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

Clock::TimerId SystemClock::callAfter(Millis delay, std::function<void()> fn) {
    const TimerId id = m_next++;
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    // Timeouts must end on time: the coarse timer may fire 5 % late.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, this, [this, id, fn = std::move(fn)]() {
        if (QTimer *t = m_timers.take(id)) {
            t->deleteLater();
        }
        fn();
    });
    m_timers.insert(id, timer);
    timer->start(static_cast<int>(std::max<qint64>(0, delay.count())));
    return id;
}

void SystemClock::cancel(TimerId id) {
    if (QTimer *t = m_timers.take(id)) {
        t->stop();
        t->deleteLater();
    }
}

}  // namespace kox
