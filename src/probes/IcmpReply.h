#pragma once

#include <QtGlobal>

#include <array>

#include <cstddef>
#include <optional>

namespace kox {

// One ICMP message as a raw socket delivers it (the IP header in front), read
// for the echo request it answers: an echo reply, or an error message that
// quotes the echo request it stopped. A plain value, so the reading never
// depends on a socket.
struct IcmpReply {
    // The ICMP message types an echo meets (RFC 792).
    static constexpr int EchoReplyType = 0;
    static constexpr int DestUnreachableType = 3;
    static constexpr int SourceQuenchType = 4;
    static constexpr int EchoRequestType = 8;
    static constexpr int TimeExceededType = 11;
    static constexpr int ParameterProblemType = 12;

    int type = 0;  // 0 for an echo reply, else the error's type
    int code = 0;
    quint32 from = 0;  // the node that sent the message, network byte order
    // The echo request answered: where it was going (network byte order), its
    // identifier and its sequence number. An echo reply comes from where the
    // request went, so there `destination` is `from`.
    quint32 destination = 0;
    quint16 identifier = 0;
    quint16 sequence = 0;

    bool isEchoReply() const { return type == 0; }
    // True when this answers the echo request (destination, identifier, sequence).
    bool answers(quint32 toDestination, quint16 withIdentifier, quint16 withSequence) const {
        return destination == toDestination && identifier == withIdentifier && sequence == withSequence;
    }

    // Reads one IPv4 datagram carrying ICMP. Nothing for what cannot answer an
    // echo request: a short or malformed header, a message whose checksum is
    // wrong (corrupted on the way), a type that answers no echo, an error
    // message that quotes anything but an echo request.
    static std::optional<IcmpReply> fromDatagram(const unsigned char *data, std::size_t size);

    // The Internet checksum of `size` bytes. Over a whole ICMP message,
    // checksum field included, it is 0 when the message arrived intact.
    static quint16 checksum(const unsigned char *data, std::size_t size);
};

// One ICMPv6 message as a raw ICMPv6 socket delivers it (no IP header in
// front; the sender comes with the datagram's source address, and the kernel
// has checked the checksum over the pseudo-header), read for the echo request
// it answers, as IcmpReply reads ICMP.
struct Icmp6Reply {
    // The ICMPv6 message types an echo meets (RFC 4443).
    static constexpr int DestUnreachableType = 1;
    static constexpr int PacketTooBigType = 2;
    static constexpr int TimeExceededType = 3;
    static constexpr int ParameterProblemType = 4;
    static constexpr int EchoRequestType = 128;
    static constexpr int EchoReplyType = 129;

    int type = 0;
    int code = 0;
    // The echo request answered: where it was going (nothing for an echo
    // reply, which comes from there), its identifier and sequence number.
    std::optional<std::array<quint8, 16>> destination;
    quint16 identifier = 0;
    quint16 sequence = 0;

    bool isEchoReply() const { return type == EchoReplyType; }

    // Reads one ICMPv6 message. Nothing for what cannot answer an echo
    // request: a short message, a type that answers no echo, an error message
    // that quotes anything but an echo request.
    static std::optional<Icmp6Reply> fromMessage(const unsigned char *data, std::size_t size);
};

}  // namespace kox
