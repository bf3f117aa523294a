#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace kox {

// SNMP version 1 replies: the decoder walks the BER structure of a GetResponse
// down to its variable bindings, turns each binding's name into dotted text and
// its value into display text by its type.
//
// Value types (the value's tag), the type name shown as the description and
// the value text:
//   0x43 TimeTicks          "TIMETICKS"   unsigned number (01 05 is 261); the
//                                         row adds its days and clock time:
//                                         261 (0 days 00:00:02.61)
//   0x41 Counter            "COUNTER32"   unsigned number
//   0x42 Gauge              "GAUGE32"     unsigned number
//   0x46 Counter64          "COUNTER64"   unsigned number, exact to 2^64 - 1
//   0x02 INTEGER            "INTEGER32"   signed number (FF is -1, 00 FF is 255)
//   0x03 BIT STRING         "BITS"        each byte in decimal, joined, read
//                                         as one decimal number (00 80 is 128)
//   0x40 IpAddress          "IP ADDRESS"  dotted decimal (192.168.1.1)
//   0x04 OCTET STRING       "STRING"      the bytes as characters (Latin-1);
//                                         in a physical-address column (the
//                                         interfaces', the address
//                                         translation, neighbour and bridge
//                                         tables) two upper-case hex digits a
//                                         byte (00C0F0283628)
//                           "HEX STRING"  elsewhere, when a byte is no text
//                                         character (a NUL, another control
//                                         character than TAB, CR or LF, 0x7F
//                                         to 0x9F): hex bytes (00 1A 2B)
//   0x06 OBJECT IDENTIFIER  "OBJECT ID"   dotted name (1.3.6.1.4.1.8072.3.2.10)
//   0x44 Opaque             "OPAQUE"      hex bytes (9F 78 04 3F 80 00 00)
//   0x05 NULL               "NULL: "      "NULL "
//   0x80, 0x81, 0x82        "EXCEPTION"   "noSuchObject", "noSuchInstance",
//                                         "endOfMibView" (version 2c: no
//                                         such object, instance, or nothing
//                                         after it)
//   any other tag           "UNKNOWN"     empty
// Numbers are shown in decimal without separators. An agent's error reply
// (noSuchName and the like) carries the request's NULL value, so it shows as
// "NULL " with "NULL: "; callers that need a number treat "NULL " as failure.

// The tag of a Counter64 value.
inline constexpr quint8 SnmpCounter64 = 0x46;
inline const QString SnmpNullValue = QStringLiteral("NULL ");
inline const QString SnmpNullTypeName = QStringLiteral("NULL: ");
inline const QString SnmpUnknownTypeName = QStringLiteral("UNKNOWN");
inline const QString SnmpHexStringTypeName = QStringLiteral("HEX STRING");
inline const QString SnmpExceptionTypeName = QStringLiteral("EXCEPTION");

// The interface physical-address column, whose strings show as hex digits.
inline const QString SnmpPhysAddressColumn = QStringLiteral("1.3.6.1.2.1.2.2.1.6");

// Why a decode stopped.
enum class SnmpDecodeError {
    None,
    TooShort,   // a field runs past the datagram's last byte: "reply too short"
    BadLength,  // a length field of the indefinite form (0x80) or 0x90 and above
    BadName,    // a name's sub-identifier of more than 32 significant bytes
};

// One decoded binding: one row of the SNMP value list.
struct SnmpBinding {
    QString Oid;          // the current OID when the value was decoded: the binding's name
    QString Value;        // the value text, for callers that read it (a number, "NULL ")
    QString Shown;        // the value as its row and tools-log row show it
    QString Description;  // the preset description, else the type name
    quint8 Type = 0;      // the value's tag

    // A version 2c agent's word that there is no value: no such object, no
    // such instance, or nothing after the name (the end of its view).
    bool isException() const { return Type >= 0x80 && Type <= 0x82; }
    // No value to use: an exception, or the NULL of an error reply.
    bool isMissing() const { return isException() || Value == SnmpNullValue; }
};

// What one datagram decodes to. A decode that stops with an error keeps what
// it had decoded before (bindings, the current OID).
struct SnmpResponse {
    quint8 PduType = 0;  // SnmpGetResponse from agents
    // The request-id, when it was read as a number (1 to 8 content bytes).
    std::optional<qint64> RequestId;
    qint64 ErrorStatus = 0;  // 0 none, 2 noSuchName, ... (0 when unreadable)
    qint64 ErrorIndex = 0;

    // The current OID after the decode: the name of the last binding decoded,
    // else the current OID the decode began with. The browser's current-OID
    // box shows it, which is how get-next walks advance.
    QString Oid;
    // The value text of the last binding (the shared SnmpValueText), else empty.
    QString ValueText;
    // Some binding holds an exception.
    bool hasException() const {
        for (const SnmpBinding &b : Bindings) {
            if (b.isException()) {
                return true;
            }
        }
        return false;
    }
    // The last binding's value as shown (Shown), else empty.
    QString shownText() const { return Bindings.isEmpty() ? QString() : Bindings.last().Shown; }
    QList<SnmpBinding> Bindings;
    // SnmpDescription: the preset for the next binding; the first binding
    // takes it, so it is empty after any binding.
    QString Description;
    // SnmpQuiet as the decode was asked: the bindings add no rows to the value
    // list and no tools-log rows.
    bool Quiet = false;

    SnmpDecodeError Error = SnmpDecodeError::None;

    bool ok() const { return Error == SnmpDecodeError::None; }
    // "reply too short", "unsupported length field", "name too long to show",
    // or empty.
    QString errorText() const;
    // The bindings that become rows of the value list: none when quiet.
    QList<SnmpBinding> rows() const { return Quiet ? QList<SnmpBinding>{} : Bindings; }
};

// Decodes one datagram. `currentOid` is the current OID before the reply (the
// OID asked for), `description` the preset description of its binding (empty:
// the type name), `quiet` the caller's SnmpQuiet. Lengths are read in the
// short and the long form (0x81 to 0x8F followed by that many bytes), names
// from BER sub-identifiers: the first gives the first two components (43 is
// 1.3), further ones may take several bytes (0x82 0x37 is 311). Each is shown
// exactly in decimal, above 2^64 too (such a name cannot be asked for again:
// its request is "Bad MIB"); one of more than 32 significant bytes stops the
// decode instead (BadName), so that no datagram costs more than a moment.
//
// The walk: the message SEQUENCE; version, community, the PDU tag and length;
// request-id, error-status and error-index; the binding list and the first
// binding, each skipped when its byte is a SEQUENCE tag; then the first binding
// (DecodeSnmpBinding), and every further one that follows as a SEQUENCE.
SnmpResponse DecodeSnmpResponse(const QByteArray &datagram, const QString &currentOid = {},
                                const QString &description = {}, bool quiet = false);

// The same for a version 3 scoped PDU (after its decryption): its SEQUENCE,
// context engine ID and context name, then the PDU as above. Reports
// (SnmpReport) decode as any PDU does, their counter as the binding.
SnmpResponse DecodeSnmpScopedPdu(const QByteArray &scopedPdu, const QString &currentOid = {},
                                 const QString &description = {}, bool quiet = false);

// Decodes the TLV at `pos`, advancing `pos` past it: at an OBJECT IDENTIFIER
// tag a binding's name (written to response.Oid) and the value after it (a
// value that is itself an OID is decoded as a value, never taken for the next
// name); at any other tag a value. Each value is appended to response.Bindings with the pending
// description or its type name, and sets response.ValueText. False, with
// response.Error set, when the decode must stop.
bool DecodeSnmpBinding(const QByteArray &bytes, qsizetype &pos, SnmpResponse &response);

// A text of hexadecimal digits as a number. The digits are taken from the last
// character to the first, the last with weight 1, each next with 16 times the
// weight; 0-9 and A-F (upper case only) count their value, any other character
// 0, and a "-" anywhere makes the result negative. Empty gives 0.
double HexTextToNumber(const QString &hex);

}  // namespace kox
