#pragma once

#include <QByteArray>
#include <QString>

namespace kox {

// Reads the server's side of the mail dialogue the way the client takes it:
// every block of data received is one reply, and its code is the block's first
// three characters. The block's text is kept for the transcript within bounds
// no server's replies come near: a line is cut after MaxLine characters (the
// rest of it, however long it goes on and over however many blocks, is dropped
// up to its line end), and the text of one block after MaxText characters. A
// server that never ends its line, or never stops talking, cannot make the
// client hold more than that per block.
class SmtpReplyReader {
public:
    static constexpr qsizetype MaxLine = 1000;
    static constexpr qsizetype MaxText = 16 * 1024;

    struct Reply {
        QString code;  // the block's first three characters, as received
        QString text;  // the block as the transcript keeps it
    };

    Reply read(const QByteArray &block);
    // Forgets a line left open by an earlier connection.
    void reset() { m_lineLength = 0; }

private:
    qsizetype m_lineLength = 0;  // characters of the open line seen so far, up to MaxLine
};

}  // namespace kox
