#include "alerts/SmtpLineReader.h"

#include <utility>

namespace kox {

void SmtpLineReader::feed(const QByteArray &bytes) {
    for (const char c : bytes) {
        if (c == '\n') {
            endLine();
        } else if (m_line.size() < MaxLine) {
            m_line.append(c);
        } else {
            m_lineCut = true;
        }
    }
}

void SmtpLineReader::endLine() {
    if (m_line.endsWith('\r') && !m_lineCut) {
        m_line.chop(1);
    }
    const QString line = QString::fromLatin1(m_line);
    m_line.clear();
    m_lineCut = false;
    if (m_lines.size() < MaxLines) {
        m_lines << line;
    }
    // "ddd-" continues the reply; anything else ends it.
    if (line.size() >= 4 && line.at(3) == QLatin1Char('-')) {
        return;
    }
    if (m_replies.size() == MaxPending) {
        m_replies.removeFirst();
    }
    m_replies << Reply{line.left(3), std::exchange(m_lines, {})};
}

SmtpLineReader::Reply SmtpLineReader::takeReply() {
    return m_replies.isEmpty() ? Reply{} : m_replies.takeFirst();
}

void SmtpLineReader::reset() {
    m_line.clear();
    m_lineCut = false;
    m_lines.clear();
    m_replies.clear();
}

}  // namespace kox
