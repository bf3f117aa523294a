// The terminal display: whatever bytes a console sends, in pieces of any
// size, must be taken in without fault; the screen never holds more than its
// capacity, its cursor stays on one of its lines, a clear leaves it empty; a
// display that applies every change it is given shows exactly the screen's
// lines; and how the stream was cut into pieces changes nothing of what it
// shows (a sequence or a line end split between two arrivals goes on with
// the next).
//
// Input: one byte choosing the capacity, then pieces, each a control byte
// (low four bits all set: the screen is cleared after the piece; bit 4: the
// display takes the change only after a later piece), a two-byte
// little-endian length and that many bytes. The bytes reach the screen one
// character each, as the socket hands them over.
#include "tools/script/TerminalScreen.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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
    QStringList display{QString()};  // what the display shows of `bounded`
    TerminalScreen inPieces(kUnbounded);
    QByteArray compared;
    qsizetype at = 0;
    while (at < input.size()) {
        const auto control = static_cast<unsigned char>(input.at(at));
        const bool clearAfter = (control & 0x0f) == 0x0f;
        const bool drawLater = (control & 0x10) != 0;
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
        check(bounded.row() >= 0 && bounded.row() < bounded.lines().size() && bounded.column() >= 0);
        if (!drawLater) {
            if (const std::optional<TerminalScreen::Change> change = bounded.takeChange()) {
                check(change->fromLine >= 0 && change->fromLine < display.size());
                display = display.mid(0, change->fromLine) + change->text.split(QLatin1Char('\n'));
            }
            check(display == bounded.lines());
        }
        if (clearAfter) {
            bounded.clear();
            check(bounded.text().isEmpty() && bounded.row() == 0 && bounded.column() == 0);
            check(!bounded.takeChange());
            display = QStringList{QString()};
        }

        const QByteArray part = piece.left(kCompared - compared.size());
        if (!part.isEmpty()) {
            inPieces.append(QString::fromLatin1(part));
            compared += part;
        }
    }

    TerminalScreen whole(kUnbounded);
    whole.append(QString::fromLatin1(compared));
    check(whole.lines() == inPieces.lines());
    check(whole.row() == inPieces.row() && whole.column() == inPieces.column());
    return 0;
}
