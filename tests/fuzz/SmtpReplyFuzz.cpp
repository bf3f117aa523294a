// Mail server replies: any bytes, in blocks of any size, must read without a
// crash; each block's code is its first three characters; the transcript text
// stays within its bounds and is the block unchanged whenever no line ran
// long; and a well-formed reply reads as sent, with its code.
//
// Input: blocks, each a two-byte little-endian length and that many bytes (the
// last one takes what is left).
#include "alerts/SmtpReplyReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

using kox::SmtpReplyReader;

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// The longest run without a line end, counting `open` characters of a line
// already under way before the text.
qsizetype longestLine(const QByteArray &text, qsizetype open, qsizetype *openAfter) {
    qsizetype longest = 0;
    for (const char c : text) {
        open = isLineEnd(c) ? 0 : open + 1;
        longest = std::max(longest, open);
    }
    *openAfter = open;
    return longest;
}

// A reply as a server writes it, built from the input: a code of three digits,
// then lines of printable text, all but the last marked as continued.
QByteArray wellFormedReply(const QByteArray &input) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(input.at(i % input.size())); };
    QByteArray code;
    code += static_cast<char>('2' + byte(0) % 4);
    code += static_cast<char>('0' + byte(1) % 10);
    code += static_cast<char>('0' + byte(2) % 10);
    const int lines = 1 + byte(3) % 4;
    QByteArray reply;
    qsizetype next = 4;
    for (int line = 0; line < lines; ++line) {
        reply += code;
        reply += line + 1 < lines ? '-' : ' ';
        const int shortPart = byte(next++);
        const int length = shortPart + byte(next++) % 2 * 250;
        for (int i = 0; i < length; ++i) {
            reply += static_cast<char>(0x20 + byte(next++) % 0x5f);
        }
        reply += "\r\n";
    }
    return reply;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    SmtpReplyReader reader;
    qsizetype rawOpen = 0;  // characters of the received line under way, as sent
    qsizetype at = 0;
    while (at < input.size()) {
        qsizetype length = input.size() - at;
        if (length >= 2) {
            const auto low = static_cast<unsigned char>(input.at(at));
            const auto high = static_cast<unsigned char>(input.at(at + 1));
            length = std::min<qsizetype>(low | high << 8, length - 2);
            at += 2;
        }
        const QByteArray block = input.mid(at, length);
        at += length;

        const SmtpReplyReader::Reply reply = reader.read(block);
        check(reply.code == QString::fromLatin1(block.left(3)));
        check(reply.text.size() <= SmtpReplyReader::MaxText);
        const QByteArray kept = reply.text.toLatin1();
        check(QString::fromLatin1(kept) == reply.text);
        // Of the line under way, at most its first MaxLine characters were kept.
        qsizetype keptOpen = std::min(rawOpen, SmtpReplyReader::MaxLine);
        check(longestLine(kept, keptOpen, &keptOpen) <= SmtpReplyReader::MaxLine);
        const bool fits = longestLine(block, rawOpen, &rawOpen) <= SmtpReplyReader::MaxLine &&
                          block.size() <= SmtpReplyReader::MaxText;
        if (fits) {
            check(kept == block);
        }
    }

    if (!input.isEmpty()) {
        const QByteArray sent = wellFormedReply(input);
        SmtpReplyReader fresh;
        const SmtpReplyReader::Reply reply = fresh.read(sent);
        check(reply.code == QString::fromLatin1(sent.left(3)));
        check(reply.code.size() == 3 && reply.code.at(0) >= QLatin1Char('2') &&
              reply.code.at(0) <= QLatin1Char('5'));
        check(reply.text == QString::fromLatin1(sent));
    }
    return 0;
}
