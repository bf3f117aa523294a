// Modem output: any bytes, arriving in pieces of any size and read at any
// moment, must be taken in without a crash; what waits never passes its bound;
// what is read is the newest of what came, all of it whenever it fitted; and
// the reader knows a line has ended exactly when its last character was a line
// end or filled a line.
//
// Input: pieces, each a control byte (its low bit: read after this piece), a
// two-byte little-endian length and that many bytes.
#include "alerts/ModemLineReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

using kox::ModemLineReader;

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    ModemLineReader reader;
    QByteArray unread;   // everything received since the last read
    qsizetype open = 0;  // characters since the last line end, however many
    bool received = false;
    qsizetype at = 0;
    while (at < input.size()) {
        const bool read = (static_cast<unsigned char>(input.at(at)) & 1) != 0;
        ++at;
        qsizetype length = input.size() - at;
        if (length >= 2) {
            const auto low = static_cast<unsigned char>(input.at(at));
            const auto high = static_cast<unsigned char>(input.at(at + 1));
            length = std::min<qsizetype>(low | high << 8, length - 2);
            at += 2;
        }
        const QByteArray piece = input.mid(at, length);
        at += length;

        reader.append(piece);
        unread += piece;
        for (const char c : piece) {
            open = c == '\r' || c == '\n' ? 0 : open + 1;
            received = true;
        }
        check(reader.pendingSize() <= ModemLineReader::MaxPending);
        check(reader.isEmpty() == unread.isEmpty());
        const bool lineEnded = received && open % ModemLineReader::MaxLine == 0;
        check(reader.atLineEnd() == lineEnded);

        if (read) {
            const QString taken = reader.take();
            check(reader.isEmpty());
            check(taken.size() <= ModemLineReader::MaxPending);
            check(QString::fromLatin1(unread).endsWith(taken));
            check(taken.isEmpty() == unread.isEmpty());
            if (unread.size() <= ModemLineReader::MaxPending) {
                check(taken == QString::fromLatin1(unread));
            }
            unread.clear();
        }
    }
    reader.clear();
    check(reader.isEmpty() && !reader.atLineEnd());
    return 0;
}
