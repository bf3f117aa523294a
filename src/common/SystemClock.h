#pragma once

#include "common/Clock.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

class QTimer;

namespace kox {

// The real clock: a monotonic timer and Qt timers on the current thread.
class SystemClock final : public QObject, public Clock {
    Q_OBJECT
public:
    SystemClock();
    ~SystemClock() override;

    Millis monotonic() const override;
    QDateTime now() const override;
    TimerId callAfter(Millis delay, std::function<void()> fn) override;
    void cancel(TimerId id) override;

private:
    QElapsedTimer m_elapsed;
    QHash<TimerId, QTimer *> m_timers;
    TimerId m_next = 1;
};

}  // namespace kox
