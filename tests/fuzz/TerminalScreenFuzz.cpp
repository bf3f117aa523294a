// The terminal display: whatever bytes a console sends, in pieces of any
// size, must be taken in without fault; the display never holds more than
// its capacity, a clear leaves it empty, and how the stream was cut into
// pieces changes nothing of what it shows (a sequence or a line end split
// between two arrivals goes on with the next).
//
// Input: one byte choosing the capacity, then pieces, each a control byte
// (low four bits all set: the display is cleared after the piece), a
// two-byte little-endian length and that many bytes. The bytes reach the
// display one character each, as the socket hands them over.
#include "tools/script/TerminalScreen.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

using kox::TerminalScreen;

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// Large enough that the displays compared for their cuts never drop text;
// they are given this much of the stream.
constexpr qsizetype kUnbounded = qsizetype(1) << 40;
constexpr qsizetype kCompared = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const qsizetype capacity = qsizetype(16) << (data[0] % 14);
    const QByteArray input(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));

    TerminalScreen bounded(capacity);
    TerminalScreen inPieces(kUnbounded);
    QByteArray compared;
    qsizetype at = 0;
    while (at < input.size()) {
        const bool clearAfter = (static_cast<unsigned char>(input.at(at)) & 0x0f) == 0x0f;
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

        bounded.append(QString::fromLatin1(piece));
        check(bounded.text().size() <= capacity);
        if (clearAfter) {
            bounded.clear();
            check(bounded.text().isEmpty());
        }

        const QByteArray part = piece.left(kCompared - compared.size());
        if (!part.isEmpty()) {
            inPieces.append(QString::fromLatin1(part));
            compared += part;
        }
    }

    TerminalScreen whole(kUnbounded);
    whole.append(QString::fromLatin1(compared));
    check(whole.text() == inPieces.text());
    return 0;
}
