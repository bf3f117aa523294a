#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace kox {

// SNMP requests: one GetRequest, GetNextRequest or (version 2c) GetBulkRequest
// with exactly one variable binding (the OID asked for, with a NULL value),
// sent as one UDP datagram to port 161 of the device. Version 1 is the
// default; version 2c differs in the version number sent (1) and in the bulk
// request; version 3 carries the same PDU in a message of its own
// (SnmpV3Message.h).

// Request type codes, the PDU tag of a message.
inline constexpr quint8 SnmpGetRequest = 0xA0;      // the value of the OID given
inline constexpr quint8 SnmpGetNextRequest = 0xA1;  // the value of the OID that follows it
inline constexpr quint8 SnmpGetResponse = 0xA2;     // what agents answer with
// Version 2c: the values of up to max-repetitions objects that follow the OID.
inline constexpr quint8 SnmpGetBulkRequest = 0xA5;
// Version 3: the agent's word on a message it would not answer (an unknown
// user, a wrong digest, ...), one counter of its security model as the binding.
inline constexpr quint8 SnmpReport = 0xA8;

// The protocol version a request is sent with (its number in the message), and
// its choice text ("1", "2c", "3").
enum class SnmpVersion { V1 = 0, V2c = 1, V3 = 3 };
QString SnmpVersionText(SnmpVersion version);
// "2c" is version 2c, "3" version 3; any other text (empty, "1", unknown)
// version 1.
SnmpVersion SnmpVersionFromText(const QString &text);
// The choice texts in the order offered.
QStringList SnmpVersionTexts();

// The error-status an agent sets when the reply would not fit its message size.
inline constexpr qint64 SnmpTooBig = 1;

inline constexpr int SnmpPort = 161;

// The texts of a request that cannot be sent, shown as a row of the SNMP
// value list whichever tool made the request.
inline const QString SnmpBadMibText = QStringLiteral("Bad MIB");
inline const QString SnmpConnectionErrorText = QStringLiteral("Connection Error: Unable to Connect");

// One request, as EncodeSnmpMessage lays it out.
struct SnmpMessage {
    qint32 Version = 0;    // 0: SNMP version 1, 1: version 2c
    QByteArray Community;  // one byte per character (Latin-1)
    quint8 PduType = SnmpGetRequest;
    qint32 RequestId = 1;    // each request its own; replies are matched by it
    qint32 ErrorStatus = 0;  // a bulk request's non-repeaters (0)
    qint32 ErrorIndex = 0;   // a bulk request's max-repetitions
    QList<quint32> Oid;      // the binding's name, at least two components; none: no binding
};

// Why BuildSnmpMessage refused a request.
enum class SnmpBuildError {
    None,
    // An OID piece that is empty, not a decimal number, negative or above
    // 4294967295; fewer than two pieces; first components that are no OID's
    // root (a first above 2, a second of 40 or more under 0 and 1); or an OID
    // whose encoded content is longer than 238 bytes. Shown as SnmpBadMibText.
    BadMib,
    // Community and encoded OID content together longer than 230 bytes: the
    // largest request the program sends. Shown as SnmpConnectionErrorText.
    TooLong,
};

// Fills `message` for a request from the caller's texts: the community and
// the OID without their leading and trailing blanks (a community of only
// blanks is sent empty), the OID read by ParseSnmpOid. Checks the OID first
// (BadMib), then the size (TooLong); `message` is complete only on None. A
// GetBulkRequest is sent with non-repeaters 0 and `maxRepetitions` (at least 1).
SnmpBuildError BuildSnmpMessage(const QString &community, const QString &oid, quint8 getType,
                                qint32 requestId, SnmpMessage &message, SnmpVersion version = SnmpVersion::V1,
                                qint32 maxRepetitions = 0);

// The number of bytes the OID's components take as the content of an OBJECT
// IDENTIFIER: the first two as one sub-identifier (40 x first + second), every
// further one in base 128, seven bits a byte, most significant first, the high
// bit set on all bytes but the last (311 is 0x82 0x37).
qsizetype SnmpOidContentLength(const QList<quint32> &oid);

// One BER TLV appended to `out`, and an INTEGER's content, as the message
// below lays them out.
void AppendSnmpTlv(QByteArray &out, quint8 tag, const QByteArray &content);
QByteArray SnmpIntegerContent(qint32 value);

// The message as one datagram, in BER: lengths up to 127 in one byte, longer
// ones in the long form (0x81 n, 0x82 n n); INTEGERs in their fewest bytes,
// two's complement (request-id 1 is 02 01 01, 128 is 02 02 00 80). A
// GetRequest for 1.3.6.1.2.1.1.1.0 with community "public" and request-id 1 is
// 40 bytes:
//   30 26 02 01 00 04 06 70 75 62 6C 69 63 A0 19 02 01 01 02 01 00 02 01 00
//   30 0E 30 0C 06 08 2B 06 01 02 01 01 01 00 05 00
QByteArray EncodeSnmpMessage(const SnmpMessage &message);
// The PDU alone (tag, request-id, error-status, error-index, bindings), as it
// stands in EncodeSnmpMessage's message and in a version 3 scoped PDU. An
// empty OID gives an empty binding list (a version 3 discovery).
QByteArray EncodeSnmpPdu(const SnmpMessage &message);

}  // namespace kox
