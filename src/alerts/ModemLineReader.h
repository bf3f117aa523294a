#pragma once

#include <QByteArray>
#include <QString>

namespace kox {

// What a modem has sent and the call has not read yet, kept within bounds no
// modem's reports come near, however long it talks: a line that goes on for
// MaxLine characters without its line end is ended there (the next character
// starts a new line), and at most MaxPending characters wait to be read, the
// oldest lines making room for new ones.
class ModemLineReader {
public:
    static constexpr qsizetype MaxLine = 256;
    static constexpr qsizetype MaxPending = 4096;

    // Takes in bytes as received, one character per byte.
    void append(const QByteArray &bytes);
    // Everything waiting to be read, which is then gone.
    QString take();
    bool isEmpty() const { return m_pending.isEmpty(); }
    qsizetype pendingSize() const { return m_pending.size(); }
    // True when the last character received ended a line: a CR or an LF, or
    // the MaxLine-th character of a line without its end.
    bool atLineEnd() const { return m_atLineEnd; }
    // Forgets everything, as before the first byte.
    void clear();

private:
    QString m_pending;
    qsizetype m_lineLength = 0;  // characters of the line being received
    bool m_atLineEnd = false;
};

}  // namespace kox
