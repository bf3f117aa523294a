#include "common/RunToken.h"

#include <algorithm>

namespace kox {

quint64 RunToken::onEnd(std::function<void()> onEnd) const {
    if (!*this) {
        return 0;
    }
    const quint64 id = m_state->nextId++;
    m_state->onEnd.emplace_back(id, std::move(onEnd));
    return id;
}

void RunToken::dropOnEnd(quint64 id) const {
    if (id == 0 || !m_state) {
        return;
    }
    std::erase_if(m_state->onEnd, [id](const auto &entry) { return entry.first == id; });
}

}  // namespace kox
