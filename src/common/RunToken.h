#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kox {

class RunSource;

// What a running operation holds of its run: true while the run is on. The
// owner's Reset, Stop, window close or destruction ends the run (RunSource);
// a coroutine checks its token after every wait and, once it is false, returns
// without touching its owner again:
//
//     co_await WaitForConnect(clock, sock, limit, token);
//     if (!token) {
//         co_return;
//     }
//
// Tokens are cheap to copy; they stay valid objects after their source is gone.
class RunToken {
public:
    // A token of no run: always false.
    RunToken() = default;

    explicit operator bool() const { return m_state && m_state->serial == m_serial; }

    // True when both tokens were handed out by one source for one run (the
    // same command), whether or not that run is still on.
    bool sameRun(const RunToken &other) const {
        return m_state == other.m_state && m_serial == other.m_serial;
    }

    // Calls `onEnd` once when the run ends (from inside RunSource::end(), so it
    // must only post or flag). Returns an id for dropOnEnd(); 0 for a token
    // that is already false, whose callback is never called.
    quint64 onEnd(std::function<void()> onEnd) const;
    void dropOnEnd(quint64 id) const;

    // What the tokens and operations of one source share with it. It outlives
    // the source while a token or an operation holds it.
    struct State {
        quint64 serial = 0;  // bumped by every end of a run
        int inFlight = 0;    // operations begun and not yet returned
        quint64 nextId = 1;
        std::vector<std::pair<quint64, std::function<void()>>> onEnd;
        std::function<void()> onIdle;
    };

private:
    friend class RunSource;
    RunToken(std::shared_ptr<State> state, quint64 serial) : m_state(std::move(state)), m_serial(serial) {}

    std::shared_ptr<State> m_state;
    quint64 m_serial = 0;
};

}  // namespace kox
