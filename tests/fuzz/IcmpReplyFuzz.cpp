// ICMP reply reader: any bytes must be read without fault, and a message it
// accepts must be intact and well formed: flipping any one bit of its ICMP
// part breaks the checksum, so the flipped message is refused. The ICMPv6
// reader gets the same bytes.
#include "probes/IcmpReply.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::size_t headerLength(const std::vector<unsigned char> &d) {
    return static_cast<std::size_t>(d[0] & 0x0f) * 4;
}

quint16 be16(const unsigned char *p) {
    return static_cast<quint16>(p[0] << 8 | p[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte chooses whether the checksum is set right before the
    // reading, so that the fuzzer gets past it to everything behind it.
    const bool setChecksum = (data[0] & 1) != 0;
    std::vector<unsigned char> d(data + 1, data + size);
    if (setChecksum && !d.empty() && headerLength(d) + 4 <= d.size()) {
        unsigned char *icmp = d.data() + headerLength(d);
        icmp[2] = icmp[3] = 0;
        const quint16 sum = kox::IcmpReply::checksum(icmp, d.size() - headerLength(d));
        icmp[2] = static_cast<unsigned char>(sum >> 8);
        icmp[3] = static_cast<unsigned char>(sum);
    }

    // The same bytes as an ICMPv6 message (which has no IP header in front):
    // read without fault, and accepted only as a type that answers an echo.
    if (const auto reply6 = kox::Icmp6Reply::fromMessage(d.data(), d.size())) {
        if (d.size() < 8 || reply6->type != d[0] || reply6->code != d[1]) {
            std::abort();
        }
        const bool error = reply6->type >= 1 && reply6->type <= 4;
        if (reply6->isEchoReply() ? (reply6->destination || reply6->identifier != be16(d.data() + 4) ||
                                     reply6->sequence != be16(d.data() + 6))
                                  : (!error || !reply6->destination || d.size() < 8 + 40 + 8)) {
            std::abort();
        }
    }

    const std::optional<kox::IcmpReply> reply = kox::IcmpReply::fromDatagram(d.data(), d.size());
    if (!reply) {
        return 0;
    }
    const std::size_t ihl = headerLength(d);
    if (ihl < 20 || d.size() < ihl + 8) {
        std::abort();
    }
    const unsigned char *icmp = d.data() + ihl;
    if (reply->type != icmp[0] || reply->code != icmp[1]) {
        std::abort();
    }
    switch (reply->type) {
        case 0:
            if (reply->destination != reply->from || reply->identifier != be16(icmp + 4) ||
                reply->sequence != be16(icmp + 6)) {
                std::abort();
            }
            break;
        case 3:
        case 4:
        case 11:
        case 12: break;
        default: std::abort();
    }

    const std::size_t bits = (d.size() - ihl) * 8;
    const std::size_t bit = (size * 7919U) % bits;
    d[ihl + bit / 8] ^= static_cast<unsigned char>(1U << (bit % 8));
    if (kox::IcmpReply::fromDatagram(d.data(), d.size())) {
        std::abort();
    }
    return 0;
}
