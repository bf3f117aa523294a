#pragma once

#include "common/Clock.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

namespace kox {

// The real clock: a monotonic timer and Qt timers on the current thread.
// Each call is one timer of the clock's own, stopped when it fires or is
// cancelled: nothing is left behind to be deleted later (a walk starts and
// cancels one for every request).
class SystemClock final : public QObject, public Clock {
    Q_OBJECT
public:
    SystemClock();
    ~SystemClock() override;

    Millis monotonic() const override;
    QDateTime now() const override;
    qint64 epochMSecs() const override;
    TimerId callAfter(Millis delay, std::function<void()> fn) override;
    void cancel(TimerId id) override;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    struct Call {
        TimerId id = 0;
        std::function<void()> fn;
    };

    QElapsedTimer m_elapsed;
    QHash<int, Call> m_calls;      // by the Qt timer that runs it
    QHash<TimerId, int> m_timers;  // the Qt timer of each pending call
    TimerId m_next = 1;
};

}  // namespace kox
