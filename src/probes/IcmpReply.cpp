#include "probes/IcmpReply.h"

#include <cstring>

namespace kox {

namespace {

constexpr unsigned char kProtocolIcmp = 1;
constexpr std::size_t kMinIpHeader = 20;
constexpr std::size_t kIcmpHeader = 8;
constexpr std::size_t kIpv6Header = 40;
constexpr unsigned char kProtocolIcmp6 = 58;
// The IPv6 extension headers a quoted packet may carry before its ICMPv6.
constexpr unsigned char kHopByHop = 0;
constexpr unsigned char kRouting = 43;
constexpr unsigned char kFragment = 44;
constexpr unsigned char kDestinationOptions = 60;

quint16 be16(const unsigned char *p) {
    return static_cast<quint16>(p[0] << 8 | p[1]);
}

quint32 addressAt(const unsigned char *p) {
    quint32 a;
    std::memcpy(&a, p, 4);
    return a;  // stays in network byte order
}

// The length of the IPv4 header at data, or 0 when there is no well-formed
// one carrying ICMP with at least an ICMP header behind it.
std::size_t icmpHeaderOffset(const unsigned char *data, std::size_t size) {
    if (size < kMinIpHeader || (data[0] >> 4) != 4) {
        return 0;
    }
    const std::size_t ihl = static_cast<std::size_t>(data[0] & 0x0f) * 4;
    if (ihl < kMinIpHeader || size < ihl + kIcmpHeader || data[9] != kProtocolIcmp) {
        return 0;
    }
    return ihl;
}

}  // namespace

quint16 IcmpReply::checksum(const unsigned char *data, std::size_t size) {
    quint32 sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        sum += static_cast<quint32>(data[i] << 8 | data[i + 1]);
        // Folded as it goes, so no length can overflow the sum.
        sum = (sum & 0xffff) + (sum >> 16);
    }
    if (size % 2) {
        sum += static_cast<quint32>(data[size - 1] << 8);
    }
    while (sum >> 16) {
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return static_cast<quint16>(~sum);
}

std::optional<IcmpReply> IcmpReply::fromDatagram(const unsigned char *data, std::size_t size) {
    const std::size_t ihl = icmpHeaderOffset(data, size);
    if (ihl == 0) {
        return std::nullopt;
    }
    const unsigned char *icmp = data + ihl;
    const std::size_t icmpSize = size - ihl;
    // The kernel hands a raw socket every ICMP message before it checks one:
    // a corrupted message must not pass for an answer.
    if (checksum(icmp, icmpSize) != 0) {
        return std::nullopt;
    }

    IcmpReply reply;
    reply.type = icmp[0];
    reply.code = icmp[1];
    reply.from = addressAt(data + 12);
    if (reply.type == IcmpReply::EchoReplyType) {
        reply.destination = reply.from;
        reply.identifier = be16(icmp + 4);
        reply.sequence = be16(icmp + 6);
        return reply;
    }
    if (reply.type != IcmpReply::DestUnreachableType && reply.type != IcmpReply::SourceQuenchType &&
        reply.type != IcmpReply::TimeExceededType && reply.type != IcmpReply::ParameterProblemType) {
        return std::nullopt;
    }

    // An error message quotes the IP header and the first 8 bytes of the
    // datagram that caused it: an answer only when that was an echo request.
    const unsigned char *inner = icmp + kIcmpHeader;
    const std::size_t innerIhl = icmpHeaderOffset(inner, icmpSize - kIcmpHeader);
    if (innerIhl == 0) {
        return std::nullopt;
    }
    const unsigned char *quoted = inner + innerIhl;
    if (quoted[0] != IcmpReply::EchoRequestType) {
        return std::nullopt;
    }
    reply.destination = addressAt(inner + 16);
    reply.identifier = be16(quoted + 4);
    reply.sequence = be16(quoted + 6);
    return reply;
}

std::optional<Icmp6Reply> Icmp6Reply::fromMessage(const unsigned char *data, std::size_t size) {
    if (size < kIcmpHeader) {
        return std::nullopt;
    }
    Icmp6Reply reply;
    reply.type = data[0];
    reply.code = data[1];
    if (reply.type == EchoReplyType) {
        reply.identifier = be16(data + 4);
        reply.sequence = be16(data + 6);
        return reply;
    }
    if (reply.type != DestUnreachableType && reply.type != PacketTooBigType &&
        reply.type != TimeExceededType && reply.type != ParameterProblemType) {
        return std::nullopt;
    }

    // An error message quotes as much of the packet that caused it as fits:
    // the IPv6 header, any extension headers, then the upper-layer message,
    // here an echo request.
    const unsigned char *inner = data + kIcmpHeader;
    const std::size_t innerSize = size - kIcmpHeader;
    if (innerSize < kIpv6Header || (inner[0] >> 4) != 6) {
        return std::nullopt;
    }
    unsigned char next = inner[6];
    std::size_t offset = kIpv6Header;
    // Bounded by the quoted size: each header moves on by at least 8 bytes.
    while (next == kHopByHop || next == kRouting || next == kDestinationOptions || next == kFragment) {
        if (offset + 8 > innerSize) {
            return std::nullopt;
        }
        if (next == kFragment && (be16(inner + offset + 2) >> 3) != 0) {
            return std::nullopt;  // a later fragment, without the message's header
        }
        const std::size_t length =
            next == kFragment ? 8 : (static_cast<std::size_t>(inner[offset + 1]) + 1) * 8;
        next = inner[offset];
        offset += length;
    }
    if (next != kProtocolIcmp6 || offset + kIcmpHeader > innerSize || inner[offset] != EchoRequestType) {
        return std::nullopt;
    }
    std::array<quint8, 16> destination;
    std::memcpy(destination.data(), inner + 24, destination.size());
    reply.destination = destination;
    reply.identifier = be16(inner + offset + 4);
    reply.sequence = be16(inner + offset + 6);
    return reply;
}

}  // namespace kox
