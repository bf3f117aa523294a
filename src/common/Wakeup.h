#pragma once

#include "common/Clock.h"

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace kox {

// A one-shot awaitable: the coroutine that awaits it resumes the first time one of
// its triggers is called. Triggers are safe to call after the coroutine is gone.
// The building block of the clock's sleep and of waits on other threads and
// dialogs; a wait on the clock and on events within a run is an EventWait.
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

}  // namespace kox
