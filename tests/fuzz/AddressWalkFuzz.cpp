// Discovery ranges: any typed start and end text must be read without fault;
// an address read writes back as text that reads as the same address, and
// parts after the fourth change nothing. The walk of any range visits only
// addresses of the range, each once, in ascending order, with no address
// passed over but those ending in 0 after the first; it ends when the range
// does and stays ended.
//
// Input: the start text, a line end, the end text (UTF-8). When the first
// byte is 0 the eight bytes after it are the start and the end address
// instead (big-endian), so that every range is reached, not only those the
// texts spell. When it is 1, the 16 bytes after it are an IPv6 address and the
// four after those the first and last value of its last 16 bits: the IPv6
// walk must give exactly those addresses, in order, each reading back as
// itself.
#include "tools/discover/AddressWalk.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

using kox::AddressWalk;

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// A walk is followed this far, past at least one block end; of a longer
// range, the end is walked as a range of its own as well.
constexpr quint64 kSteps = 260;

std::optional<quint32> readBack(const QString &text) {
    const std::optional<quint32> address = AddressWalk::parse(text);
    if (address) {
        check(AddressWalk::parse(AddressWalk::text(*address)) == address);
        if (text.split(QLatin1Char('.')).size() >= 4) {
            check(AddressWalk::parse(text + QStringLiteral(".999.x")) == address);
        }
    }
    return address;
}

void walkFrom(quint32 start, quint32 end) {
    AddressWalk walk(start, end);
    quint64 expected = start;  // the next address the walk must give
    quint64 steps = 0;
    for (; steps < kSteps; ++steps) {
        if (expected != start && (expected & 0xff) == 0) {
            ++expected;
        }
        const std::optional<QString> text = walk.next();
        if (expected > end) {
            check(!text);
            check(!walk.next());
            return;
        }
        check(text.has_value());
        const auto a = static_cast<quint32>(expected);
        check(*text ==
              QString::asprintf("%u.%u.%u.%u", a >> 24, (a >> 16) & 0xff, (a >> 8) & 0xff, a & 0xff));
        ++expected;
    }
}

void walk(quint32 start, quint32 end) {
    walkFrom(start, end);
    if (start < end && end - start >= kSteps) {
        walkFrom(end - (kSteps - 1), end);
    }
}

void walk6(const AddressWalk::IPv6Bytes &prefix, quint16 first, quint16 last) {
    AddressWalk walk(prefix, first, last, QString());
    quint32 expected = first;
    for (quint64 steps = 0; steps < kSteps; ++steps) {
        const std::optional<QString> text = walk.next();
        if (expected > last) {
            check(!text);
            check(!walk.next());
            return;
        }
        check(text.has_value());
        in6_addr back{};
        check(::inet_pton(AF_INET6, text->toLatin1().constData(), &back) == 1);
        check(std::memcmp(back.s6_addr, prefix.data(), 14) == 0);
        check(((back.s6_addr[14] << 8) | back.s6_addr[15]) == static_cast<int>(expected));
        ++expected;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size >= 21 && data[0] == 1) {
        AddressWalk::IPv6Bytes prefix{};
        std::memcpy(prefix.data(), data + 1, prefix.size());
        walk6(prefix, static_cast<quint16>(data[17] << 8 | data[18]),
              static_cast<quint16>(data[19] << 8 | data[20]));
        return 0;
    }
    if (size >= 9 && data[0] == 0) {
        const auto word = [data](size_t at) {
            return static_cast<quint32>(data[at]) << 24 | static_cast<quint32>(data[at + 1]) << 16 |
                   static_cast<quint32>(data[at + 2]) << 8 | static_cast<quint32>(data[at + 3]);
        };
        walk(word(1), word(5));
        return 0;
    }
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype cut = input.indexOf('\n');
    const QString startText = QString::fromUtf8(cut < 0 ? input : input.left(cut));
    const QString endText = cut < 0 ? QString() : QString::fromUtf8(input.mid(cut + 1));
    const std::optional<quint32> start = readBack(startText);
    const std::optional<quint32> end = readBack(endText);
    if (start && end) {
        walk(*start, *end);
    }
    return 0;
}
