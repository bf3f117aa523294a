#pragma once

#include "common/RunToken.h"

#include <functional>
#include <memory>

namespace kox {

// The owner's side of its runs: hands out the token of the current run, ends
// the run (Reset, Stop, a window closing) and counts the operations in flight.
//
// Ending a run makes every token handed out so far false and wakes every
// EventWait that waits with one of them, from the event loop, so that each
// suspended coroutine resumes into its `if (!token) co_return;`. A later
// token() belongs to a new run. Destroying the source ends the run as well:
// a coroutine that outlives its owner still resumes and returns, without
// touching the owner.
class RunSource {
public:
    RunSource();
    ~RunSource();
    RunSource(const RunSource &) = delete;
    RunSource &operator=(const RunSource &) = delete;

    RunToken token() const;
    // Ends the current run: every token handed out so far turns false.
    void end();

    // One operation in flight (a scan, a trace, a walk): it counts from
    // begin() until it is destroyed, normally at the end of the coroutine that
    // holds it, and carries the token of the run it began in.
    class Operation {
    public:
        Operation(Operation &&other) noexcept;
        Operation &operator=(Operation &&) = delete;
        Operation(const Operation &) = delete;
        ~Operation();

        explicit operator bool() const { return bool(m_token); }
        const RunToken &token() const { return m_token; }

    private:
        friend class RunSource;
        explicit Operation(RunToken token);
        std::shared_ptr<RunToken::State> m_state;
        RunToken m_token;
    };

    Operation begin() const;
    int inFlight() const { return m_state->inFlight; }
    // Calls `fn` once no operation is in flight: at once when none is,
    // otherwise when the last one returns. A later call replaces an earlier
    // one that has not run yet.
    void whenIdle(std::function<void()> fn);

private:
    std::shared_ptr<RunToken::State> m_state;
};

}  // namespace kox
