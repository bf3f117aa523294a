#include "common/RunSource.h"

#include <utility>

namespace kox {

RunSource::RunSource() : m_state(std::make_shared<RunToken::State>()) {}

RunSource::~RunSource() {
    end();
    // Operations that outlive the source must not call back into its owner.
    m_state->onIdle = nullptr;
}

RunToken RunSource::token() const {
    return RunToken(m_state, m_state->serial);
}

void RunSource::end() {
    ++m_state->serial;
    // Callbacks only post their wake-ups, so none of them can register anew
    // while the list is walked; taking it first keeps that safe all the same.
    const auto callbacks = std::exchange(m_state->onEnd, {});
    for (const auto &entry : callbacks) {
        entry.second();
    }
}

RunSource::Operation RunSource::begin() const {
    return Operation(token());
}

void RunSource::whenIdle(std::function<void()> fn) {
    if (m_state->inFlight == 0) {
        m_state->onIdle = nullptr;
        if (fn) {
            fn();
        }
        return;
    }
    m_state->onIdle = std::move(fn);
}

RunSource::Operation::Operation(RunToken token) : m_state(token.m_state), m_token(std::move(token)) {
    ++m_state->inFlight;
}

RunSource::Operation::Operation(Operation &&other) noexcept
    : m_state(std::exchange(other.m_state, nullptr)), m_token(std::move(other.m_token)) {}

RunSource::Operation::~Operation() {
    if (!m_state) {
        return;
    }
    if (--m_state->inFlight == 0 && m_state->onIdle) {
        std::exchange(m_state->onIdle, nullptr)();
    }
}

}  // namespace kox
