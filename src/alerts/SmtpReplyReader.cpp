#include "alerts/SmtpReplyReader.h"

#include <algorithm>

namespace kox {

SmtpReplyReader::Reply SmtpReplyReader::read(const QByteArray &block) {
    Reply reply;
    reply.code = QString::fromLatin1(block.left(3));
    QByteArray kept;
    kept.reserve(std::min(block.size(), MaxText));
    for (const char c : block) {
        const bool lineEnd = c == '\r' || c == '\n';
        const bool withinLine = lineEnd || m_lineLength < MaxLine;
        m_lineLength = lineEnd ? 0 : std::min(m_lineLength + 1, MaxLine);
        if (withinLine && kept.size() < MaxText) {
            kept.append(c);
        }
    }
    reply.text = QString::fromLatin1(kept);
    return reply;
}

}  // namespace kox
