#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kox {

// Reads the server's replies as whole lines, the way the secure dialogue takes
// them: a reply is one or more lines "ddd-text" ended by a line "ddd text" (or
// "ddd" alone), however the data was cut into reads. The same bounds as the
// transcript's hold: a line is kept up to MaxLine characters (the rest dropped
// up to its line end), a reply up to MaxLines lines, and at most MaxPending
// whole replies wait to be taken; older ones go first.
class SmtpLineReader {
public:
    static constexpr qsizetype MaxLine = 1000;
    static constexpr qsizetype MaxLines = 100;
    static constexpr qsizetype MaxPending = 8;

    struct Reply {
        QString code;       // the three characters of the last line
        QStringList lines;  // every line as received, without its line end
    };

    void feed(const QByteArray &bytes);
    bool hasReply() const { return !m_replies.isEmpty(); }
    Reply takeReply();
    // Forgets every part read so far (an earlier connection, or what came in
    // the clear before the TLS handshake).
    void reset();

private:
    void endLine();

    QByteArray m_line;       // the open line, up to MaxLine
    bool m_lineCut = false;  // the open line went on past MaxLine
    QStringList m_lines;     // lines of the open reply, up to MaxLines
    QList<Reply> m_replies;  // whole replies not yet taken
};

}  // namespace kox
