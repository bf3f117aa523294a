#pragma once

#include "common/Clock.h"

#include <map>

namespace kox {

// A clock that moves only when told to. Due calls run inside advance(), in the
// order of their due times (and of their registration for equal times), with
// monotonic() and now() showing the due time while each runs.
class SimClock final : public Clock {
public:
    explicit SimClock(QDateTime start = QDateTime(QDate(2026, 3, 14), QTime(9, 30, 0)));

    Millis monotonic() const override { return m_now; }
    QDateTime now() const override { return m_start.addMSecs(m_now.count()); }
    TimerId callAfter(Millis delay, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    // Moves time forward by d, running every call that falls due on the way.
    void advance(Millis d);
    // Moves time to the next pending call and runs it; false when none is pending.
    bool step();
    bool hasPending() const { return !m_pending.empty(); }
    Millis nextDue() const;

private:
    struct Key {
        Millis due;
        TimerId id;
        bool operator<(const Key &o) const { return due != o.due ? due < o.due : id < o.id; }
    };
    QDateTime m_start;
    Millis m_now{0};
    TimerId m_next = 1;
    std::map<Key, std::function<void()>> m_pending;
};

}  // namespace kox
