#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace kox {

// Version 3 messages (RFC 3412, RFC 3414): the version, the global data
// (message ID, largest size, flags, security model), the user-based security
// parameters as one OCTET STRING, then the scoped PDU (context engine ID,
// context name, PDU), or that scoped PDU encrypted, as an OCTET STRING.

inline constexpr quint8 SnmpV3FlagAuth = 0x01;
inline constexpr quint8 SnmpV3FlagPriv = 0x02;
inline constexpr quint8 SnmpV3FlagReportable = 0x04;
inline constexpr qint32 SnmpUsmSecurityModel = 3;
// The largest message this program takes in (one UDP datagram).
inline constexpr qint32 SnmpV3MaxSize = 65507;

struct SnmpV3Message {
    qint64 MsgId = 0;
    qint64 MaxSize = SnmpV3MaxSize;
    quint8 Flags = 0;
    qint64 SecurityModel = SnmpUsmSecurityModel;
    // The security parameters: the authoritative engine, its boots and time,
    // the user, the digest and the salt.
    QByteArray EngineId;
    qint64 Boots = 0;
    qint64 Time = 0;
    QByteArray User;
    QByteArray AuthParams;
    QByteArray PrivParams;
    // The scoped PDU as encoded (SEQUENCE ...), or when Flags holds
    // SnmpV3FlagPriv the encrypted bytes.
    QByteArray ScopedPdu;
};

// The scoped PDU around an encoded PDU (EncodeSnmpPdu).
QByteArray EncodeSnmpScopedPdu(const QByteArray &contextEngineId, const QByteArray &contextName,
                               const QByteArray &pdu);

// The message as one datagram. `authAt`, when given, receives the offset of
// the digest's bytes in it, where the digest is written once computed over
// the message with AuthParams zeroed.
QByteArray EncodeSnmpV3Message(const SnmpV3Message &message, qsizetype *authAt = nullptr);

// Reads a datagram as a version 3 message: nothing when it is no such
// message (another version, a field cut off, a length of the indefinite
// form). `authAt` receives the offset of the digest's bytes.
std::optional<SnmpV3Message> DecodeSnmpV3Message(const QByteArray &datagram, qsizetype *authAt = nullptr);

}  // namespace kox
