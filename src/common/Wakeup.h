#pragma once

#include "common/Clock.h"

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <functional>
#include <memory>

namespace kox {

// A one-shot awaitable: the coroutine that awaits it resumes the first time one of
// its triggers is called. Triggers are safe to call after the coroutine is gone.
class Wakeup {
public:
    Wakeup() : m_state(std::make_shared<State>()) {}
    ~Wakeup() { m_state->handle = {}; }
    Wakeup(const Wakeup &) = delete;
    Wakeup &operator=(const Wakeup &) = delete;

    std::function<void()> trigger() const {
        return [weak = std::weak_ptr<State>(m_state)] {
            if (auto state = weak.lock()) {
                state->fire();
            }
        };
    }
    bool fired() const { return m_state->fired; }

private:
    struct State;

public:
    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->fired; }
        void await_suspend(std::coroutine_handle<> h) noexcept { state->handle = h; }
        void await_resume() const noexcept {}
    };
    // co_await wake.wait() suspends until a trigger has been called.
    Awaiter wait() const { return Awaiter{m_state}; }

private:
    struct State {
        std::coroutine_handle<> handle;
        bool fired = false;
        void fire() {
            if (fired) {
                return;
            }
            fired = true;
            if (auto h = std::exchange(handle, {})) {
                h.resume();
            }
        }
    };
    std::shared_ptr<State> m_state;
};

// Waits until `sender` emits `signal` or `timeout` has passed on `clock`.
// Returns true when the signal came first. A sender destroyed meanwhile ends the
// wait as a timeout does.
template <typename Sender, typename Signal>
QCoro::Task<bool> waitForSignal(Clock &clock, Sender *sender, Signal signal, Millis timeout) {
    Wakeup wake;
    bool signalled = false;
    auto trigger = wake.trigger();
    QObject guard;  // disconnects the lambdas when the wait ends
    QObject::connect(sender, signal, &guard, [&signalled, trigger](auto &&...) {
        signalled = true;
        trigger();
    });
    QObject::connect(sender, &QObject::destroyed, &guard, [trigger] { trigger(); });
    const Clock::TimerId timer = clock.callAfter(timeout, trigger);
    co_await wake.wait();
    clock.cancel(timer);
    co_return signalled;
}

// Waits until `ready()` holds, re-checking whenever `sender` emits `signal`,
// or until `timeout` has passed. Returns ready() at the end.
//
// `ready` is taken by reference and must outlive the wait. Name it before the
// co_await: GCC 12 destroys a lambda or braced aggregate temporary written
// inside a co_await expression twice (scripts/check-sources.py keeps such
// temporaries out of the tree).
template <typename Sender, typename Signal, typename Pred>
QCoro::Task<bool> waitUntil(Clock &clock, Sender *sender, Signal signal, const Pred &ready, Millis timeout) {
    const Deadline deadline(clock, timeout);
    QPointer<QObject> alive(sender);
    while (!ready() && !deadline.expired() && alive) {
        co_await waitForSignal(clock, sender, signal, deadline.remaining());
    }
    co_return ready();
}

}  // namespace kox
