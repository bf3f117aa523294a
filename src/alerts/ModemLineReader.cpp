#include "alerts/ModemLineReader.h"

#include "alerts/BoundedText.h"

#include <utility>

namespace kox {

void ModemLineReader::append(const QByteArray &bytes) {
    if (bytes.isEmpty()) {
        return;
    }
    for (const char c : bytes) {
        const bool lineEnd = c == '\r' || c == '\n';
        m_lineLength = lineEnd || m_lineLength + 1 >= MaxLine ? 0 : m_lineLength + 1;
    }
    m_atLineEnd = m_lineLength == 0;
    // Only the newest characters can stay; older ones would go at once.
    const QString text = QString::fromLatin1(bytes.right(MaxPending));
    appendNewest(m_pending, text, MaxPending, MaxLine);
}

QString ModemLineReader::take() {
    return std::exchange(m_pending, {});
}

void ModemLineReader::clear() {
    m_pending.clear();
    m_lineLength = 0;
    m_atLineEnd = false;
}

}  // namespace kox
