#pragma once

#include "common/Clock.h"
#include "common/RunToken.h"

#include <QObject>

#include <coroutine>
#include <functional>

#include <qcoro/qcorotask.h>

namespace kox {

// The one way a coroutine waits: on the program's clock and on events (socket
// and port signals, a Cancel), for as long as its run is on. Each co_await of
// next() resumes exactly once, on the first of: a wake-up, the end of its time
// limit, or the end of the run (its token turning false, which resumes the
// coroutine from the event loop). Nothing is left suspended for good: a wait
// whose owner is destroyed resumes with its token false.
//
// The wait lives on the waiting coroutine's frame, so that it outlives every
// event source it listens to; its connections end with it.
//
//     EventWait wait(clock, token);
//     wait.wakeOn(&sock, &SocketControl::stateChanged);
//     while (token && sock.State() != SocketControl::StateConnected && !deadline.expired()) {
//         co_await wait.next(deadline.remaining());
//     }
class EventWait {
public:
    EventWait(Clock &clock, RunToken token);
    ~EventWait();
    EventWait(const EventWait &) = delete;
    EventWait &operator=(const EventWait &) = delete;

    const RunToken &token() const { return m_token; }

    // Every emission of `signal` wakes the wait, from inside the emission.
    template <typename Sender, typename Signal>
    void wakeOn(const Sender *sender, Signal signal) {
        QObject::connect(sender, signal, &m_guard, [this](auto &&...) { wake(); });
    }
    // Every emission of `signal` wakes the wait from the event loop, after the
    // emitter has returned (for waiters that go on to call the emitter).
    template <typename Sender, typename Signal>
    void postOn(const Sender *sender, Signal signal) {
        QObject::connect(sender, signal, &m_guard, [this](auto &&...) { post(); });
    }

    // Resumes the waiting coroutine now; nothing when it is not waiting.
    void wake();
    // Resumes the waiting coroutine from the event loop.
    void post();

    struct Awaiter {
        EventWait &wait;
        Millis limit;
        bool await_ready() const noexcept { return !wait.m_token; }
        void await_suspend(std::coroutine_handle<> h) { wait.suspend(h, limit); }
        void await_resume() const noexcept {}
    };
    // co_await wait.next(limit): until a wake-up, `limit` or the end of the run.
    // Returns at once when the run has already ended.
    Awaiter next(Millis limit) { return Awaiter{*this, limit}; }

    // Waits until done() holds, re-checking it after every wake-up, for at most
    // `limit`. True when it held; false when the limit or the run ended first
    // (done() is not called again once the run has ended). With `tick`,
    // onTick() is called every tick meanwhile (progress displays).
    //
    // `done` and `onTick` are taken by reference and must outlive the wait:
    // name them before the co_await (GCC 12 destroys a lambda temporary written
    // inside a co_await expression twice).
    QCoro::Task<bool> until(const std::function<bool()> &done, Millis limit, Millis tick = Millis{0},
                            const std::function<void()> &onTick = {});

private:
    void suspend(std::coroutine_handle<> h, Millis limit);

    Clock &m_clock;
    RunToken m_token;
    QObject m_guard;  // context of the connections and posted wake-ups
    std::coroutine_handle<> m_handle;
    Clock::TimerId m_timer = 0;
    quint64 m_endId = 0;
};

}  // namespace kox
