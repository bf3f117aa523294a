#include "snmp/SnmpResponse.h"

#include <algorithm>
#include <vector>

namespace kox {

namespace {

constexpr quint8 kSequence = 0x30;
constexpr quint8 kInteger = 0x02;
constexpr quint8 kBitString = 0x03;
constexpr quint8 kOctetString = 0x04;
constexpr quint8 kNull = 0x05;
constexpr quint8 kObjectIdentifier = 0x06;
constexpr quint8 kIpAddress = 0x40;
constexpr quint8 kCounter = 0x41;
constexpr quint8 kGauge = 0x42;
constexpr quint8 kTimeTicks = 0x43;
constexpr quint8 kOpaque = 0x44;
constexpr quint8 kCounter64 = SnmpCounter64;
constexpr quint8 kNoSuchObject = 0x80;
constexpr quint8 kNoSuchInstance = 0x81;
constexpr quint8 kEndOfMibView = 0x82;

// The bytes of one datagram, read with bounds: every read that would pass the
// last byte stops the decode with TooShort instead.
class Reader {
public:
    Reader(const QByteArray &bytes, SnmpResponse &response) : m_bytes(bytes), m_response(response) {}

    qsizetype size() const { return m_bytes.size(); }
    quint8 at(qsizetype pos) const { return static_cast<quint8>(m_bytes[pos]); }

    bool fail(SnmpDecodeError error) {
        m_response.Error = error;
        return false;
    }

    // The byte at pos, moving past it.
    bool tag(qsizetype &pos, quint8 &out) {
        if (pos >= size()) {
            return fail(SnmpDecodeError::TooShort);
        }
        out = at(pos++);
        return true;
    }

    // A length field at pos, moving past it; the length must fit the bytes
    // that follow.
    bool length(qsizetype &pos, qsizetype &out) {
        quint8 first = 0;
        if (!tag(pos, first)) {
            return false;
        }
        if (first < 0x80) {
            out = first;
        } else if (first >= 0x81 && first <= 0x8F) {
            const int count = first - 0x80;
            if (pos + count > size()) {
                return fail(SnmpDecodeError::TooShort);
            }
            quint64 value = 0;
            for (int i = 0; i < count; ++i) {
                // Anything longer than the datagram is too long already; the
                // cap keeps the arithmetic within range.
                value = std::min<quint64>((value << 8) | at(pos++), quint64(size()) + 1);
            }
            out = static_cast<qsizetype>(value);
        } else {
            return fail(SnmpDecodeError::BadLength);
        }
        if (out > size() - pos) {
            return fail(SnmpDecodeError::TooShort);
        }
        return true;
    }

    // A whole TLV at pos: its tag, and its content as [contentPos, contentPos + len).
    bool tlv(qsizetype &pos, quint8 &tagOut, qsizetype &contentPos, qsizetype &len) {
        if (!tag(pos, tagOut) || !length(pos, len)) {
            return false;
        }
        contentPos = pos;
        pos += len;
        return true;
    }

    QByteArray content(qsizetype pos, qsizetype len) const { return m_bytes.mid(pos, len); }

private:
    const QByteArray &m_bytes;
    SnmpResponse &m_response;
};

QString numberText(double value) {
    return QString::number(value, 'f', 0);
}

QString hexDigits(const QByteArray &content) {
    return QString::fromLatin1(content.toHex().toUpper());
}

// An INTEGER's content as a signed number, two's complement; nothing for no
// content or more than 8 bytes.
std::optional<qint64> signedInteger(const QByteArray &content) {
    if (content.isEmpty() || content.size() > 8) {
        return std::nullopt;
    }
    quint64 value = (static_cast<quint8>(content[0]) & 0x80) != 0 ? ~quint64(0) : 0;
    for (const char c : content) {
        value = (value << 8) | static_cast<quint8>(c);
    }
    return static_cast<qint64>(value);
}

QString integerText(const QByteArray &content) {
    if (const auto value = signedInteger(content)) {
        return QString::number(*value);
    }
    if (content.isEmpty()) {
        return QStringLiteral("0");
    }
    // Longer than any 64-bit number: held in double precision.
    double value = static_cast<qint8>(content[0]);
    for (qsizetype i = 1; i < content.size(); ++i) {
        value = value * 256.0 + static_cast<quint8>(content[i]);
    }
    return numberText(value);
}

QString bitsText(const QByteArray &content) {
    QString digits;
    for (const char c : content) {
        digits += QString::number(static_cast<quint8>(c));
    }
    // The joined digits as a decimal number: without its leading zeros.
    qsizetype first = 0;
    while (first < digits.size() - 1 && digits[first] == QLatin1Char('0')) {
        ++first;
    }
    return digits.isEmpty() ? QStringLiteral("0") : digits.mid(first);
}

QString ipAddressText(const QByteArray &content) {
    QString text;
    for (qsizetype i = 0; i < content.size(); ++i) {
        if (i > 0) {
            text += QLatin1Char('.');
        }
        text += QString::number(static_cast<quint8>(content[i]));
    }
    return text;
}

// An unsigned number of any size: exact up to 64 bits, beyond in double
// precision.
QString unsignedText(const QByteArray &content) {
    qsizetype first = 0;
    while (first < content.size() && content[first] == 0) {
        ++first;
    }
    if (content.size() - first <= 8) {
        quint64 value = 0;
        for (qsizetype i = first; i < content.size(); ++i) {
            value = (value << 8) | static_cast<quint8>(content[i]);
        }
        return QString::number(value);
    }
    return numberText(HexTextToNumber(hexDigits(content)));
}

// Bytes that are not text, two upper-case hex digits each, a blank between.
QString hexBytes(const QByteArray &content) {
    return QString::fromLatin1(content.toHex(' ').toUpper());
}

// Text when every byte is a printable character or a TAB or line end; a
// NUL, another control character or a byte of 0x80 to 0x9F makes it binary.
bool isPrintable(const QByteArray &content) {
    return std::all_of(content.begin(), content.end(), [](char c) {
        const auto b = static_cast<quint8>(c);
        return (b >= 0x20 && b < 0x7F) || b >= 0xA0 || b == '\t' || b == '\n' || b == '\r';
    });
}

// Columns whose strings are physical addresses, shown as hex digits whatever
// their bytes: the interfaces' own (matched as a text prefix), then the
// address translation, neighbour and bridge tables (matched as whole
// components).
bool isPhysAddressColumn(const QString &oid) {
    static const QStringList columns{
        QStringLiteral("1.3.6.1.2.1.4.22.1.2"),    // address translation
        QStringLiteral("1.3.6.1.2.1.4.35.1.4"),    // IP neighbours
        QStringLiteral("1.3.6.1.2.1.17.1.1"),      // the bridge's own address
        QStringLiteral("1.3.6.1.2.1.17.4.3.1.1"),  // the bridge's forwarding table
    };
    if (oid.startsWith(SnmpPhysAddressColumn)) {
        return true;
    }
    return std::any_of(columns.begin(), columns.end(), [&](const QString &column) {
        return oid.startsWith(column) &&
               (oid.size() == column.size() || oid[column.size()] == QLatin1Char('.'));
    });
}

// TimeTicks, hundredths of a second, as days and a clock: 0 days 00:00:02.61.
QString durationText(const QByteArray &content) {
    quint64 ticks = 0;
    for (const char c : content.right(8)) {
        ticks = (ticks << 8) | static_cast<quint8>(c);
    }
    const quint64 days = ticks / 8640000;
    const quint64 rest = ticks % 8640000;
    const auto two = [](quint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return QString::number(days) + (days == 1 ? QStringLiteral(" day ") : QStringLiteral(" days ")) +
           two(rest / 360000) + QLatin1Char(':') + two(rest / 6000 % 60) + QLatin1Char(':') +
           two(rest / 100 % 60) + QLatin1Char('.') + two(rest % 100);
}

// The decimal text of one BER sub-identifier, its 7-bit groups most
// significant first (high bits ignored), less `minus` (no more than its
// value). Held exactly at any size up to kMaxSubIdentifierGroups significant
// groups; nothing when it has more.
constexpr qsizetype kMaxSubIdentifierGroups = 32;

std::optional<QString> subIdentifierText(const char *groups, qsizetype count, quint64 minus) {
    while (count > 1 && (groups[0] & 0x7F) == 0) {
        ++groups;
        --count;
    }
    if (count > kMaxSubIdentifierGroups) {
        return std::nullopt;
    }
    if (count <= 9) {  // 63 bits
        quint64 value = 0;
        for (qsizetype i = 0; i < count; ++i) {
            value = (value << 7) | (static_cast<quint8>(groups[i]) & 0x7F);
        }
        return QString::number(value - minus);
    }
    // Longer than any 64-bit number: in decimal limbs of nine digits, least
    // significant first.
    constexpr quint32 kLimb = 1000000000;
    std::vector<quint32> limbs{0};
    for (qsizetype i = 0; i < count; ++i) {
        quint64 carry = static_cast<quint8>(groups[i]) & 0x7F;
        for (quint32 &limb : limbs) {
            const quint64 v = quint64(limb) * 128 + carry;
            limb = static_cast<quint32>(v % kLimb);
            carry = v / kLimb;
        }
        if (carry != 0) {
            limbs.push_back(static_cast<quint32>(carry));
        }
    }
    quint64 borrow = minus;
    for (quint32 &limb : limbs) {
        if (borrow == 0) {
            break;
        }
        const quint64 take = borrow % kLimb;
        borrow /= kLimb;
        if (limb >= take) {
            limb -= static_cast<quint32>(take);
        } else {
            limb = static_cast<quint32>(limb + kLimb - take);
            ++borrow;
        }
    }
    while (limbs.size() > 1 && limbs.back() == 0) {
        limbs.pop_back();
    }
    QString text = QString::number(limbs.back());
    for (auto it = limbs.rbegin() + 1; it != limbs.rend(); ++it) {
        text += QStringLiteral("%1").arg(*it, 9, 10, QLatin1Char('0'));
    }
    return text;
}

// The dotted name of an OBJECT IDENTIFIER's content: BER sub-identifiers, the
// first standing for the first two components, each shown exactly whatever
// its size. A last sub-identifier cut off in the middle counts what it has.
// Nothing when a sub-identifier is too long to show (see subIdentifierText).
std::optional<QString> oidName(const QByteArray &content) {
    QString text;
    qsizetype start = 0;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const bool last = (static_cast<quint8>(content[i]) & 0x80) == 0 || i + 1 == content.size();
        if (!last) {
            continue;
        }
        const char *groups = content.constData() + start;
        const qsizetype count = i + 1 - start;
        start = i + 1;
        if (!text.isEmpty()) {
            const std::optional<QString> component = subIdentifierText(groups, count, 0);
            if (!component) {
                return std::nullopt;
            }
            text += QLatin1Char('.') + *component;
            continue;
        }
        // The first: 40 x first + second, the first component 0, 1 or 2.
        const std::optional<QString> whole = subIdentifierText(groups, count, 0);
        if (!whole) {
            return std::nullopt;
        }
        const bool small = whole->size() < 3;
        const quint64 value = small ? whole->toULongLong() : 80;
        const quint64 top = value < 40 ? 0 : value < 80 ? 1 : 2;
        text = QString::number(top) + QLatin1Char('.') +
               (small ? QString::number(value - 40 * top) : *subIdentifierText(groups, count, 80));
    }
    return text;
}

void finishValue(SnmpResponse &response, quint8 type, const QString &value, const QString &typeName,
                 const QString &shown = {}) {
    response.ValueText = value;
    SnmpBinding binding;
    binding.Oid = response.Oid;
    binding.Value = value;
    binding.Shown = shown.isEmpty() ? value : shown;
    binding.Description = response.Description.isEmpty() ? typeName : response.Description;
    binding.Type = type;
    response.Bindings << binding;
    response.Description.clear();
}

bool decodeValue(Reader &reader, qsizetype &pos, SnmpResponse &response) {
    quint8 type = 0;
    qsizetype at = 0;
    qsizetype len = 0;
    if (!reader.tlv(pos, type, at, len)) {
        return false;
    }
    const QByteArray content = reader.content(at, len);
    switch (type) {
        case kTimeTicks: {
            const QString ticks = numberText(HexTextToNumber(hexDigits(content)));
            finishValue(response, type, ticks, QStringLiteral("TIMETICKS"),
                        ticks + QStringLiteral(" (") + durationText(content) + QLatin1Char(')'));
            break;
        }
        case kCounter:
            finishValue(response, type, numberText(HexTextToNumber(hexDigits(content))),
                        QStringLiteral("COUNTER32"));
            break;
        case kGauge:
            finishValue(response, type, numberText(HexTextToNumber(hexDigits(content))),
                        QStringLiteral("GAUGE32"));
            break;
        case kInteger: finishValue(response, type, integerText(content), QStringLiteral("INTEGER32")); break;
        case kBitString: finishValue(response, type, bitsText(content), QStringLiteral("BITS")); break;
        case kIpAddress:
            finishValue(response, type, ipAddressText(content), QStringLiteral("IP ADDRESS"));
            break;
        case kOctetString:
            if (isPhysAddressColumn(response.Oid)) {
                finishValue(response, type, hexDigits(content), QStringLiteral("STRING"));
            } else if (isPrintable(content)) {
                finishValue(response, type, QString::fromLatin1(content), QStringLiteral("STRING"));
            } else {
                finishValue(response, type, hexBytes(content), SnmpHexStringTypeName);
            }
            break;
        case kObjectIdentifier: {
            const std::optional<QString> oid = oidName(content);
            if (!oid) {
                return reader.fail(SnmpDecodeError::BadName);
            }
            finishValue(response, type, *oid, QStringLiteral("OBJECT ID"));
            break;
        }
        case kOpaque: finishValue(response, type, hexBytes(content), QStringLiteral("OPAQUE")); break;
        case kCounter64:
            finishValue(response, type, unsignedText(content), QStringLiteral("COUNTER64"));
            break;
        case kNull: finishValue(response, type, SnmpNullValue, SnmpNullTypeName); break;
        case kNoSuchObject:
            finishValue(response, type, QStringLiteral("noSuchObject"), SnmpExceptionTypeName);
            break;
        case kNoSuchInstance:
            finishValue(response, type, QStringLiteral("noSuchInstance"), SnmpExceptionTypeName);
            break;
        case kEndOfMibView:
            finishValue(response, type, QStringLiteral("endOfMibView"), SnmpExceptionTypeName);
            break;
        default: finishValue(response, type, QString(), SnmpUnknownTypeName); break;
    }
    return true;
}

// A field of the header: tag, length, content; the content as an INTEGER.
bool readIntegerField(Reader &reader, qsizetype &pos, std::optional<qint64> &out) {
    quint8 type = 0;
    qsizetype at = 0;
    qsizetype len = 0;
    if (!reader.tlv(pos, type, at, len)) {
        return false;
    }
    out = signedInteger(reader.content(at, len));
    return true;
}

// A SEQUENCE header where one may stand: skipped when the byte at pos is its
// tag, otherwise the position stays.
bool skipSequenceHeader(Reader &reader, qsizetype &pos) {
    if (pos < reader.size() && reader.at(pos) == kSequence) {
        quint8 type = 0;
        qsizetype len = 0;
        return reader.tag(pos, type) && reader.length(pos, len);
    }
    return true;
}

bool decodePdu(Reader &reader, qsizetype &pos, SnmpResponse &response, const QByteArray &bytes);

bool decodeBindings(Reader &reader, qsizetype &pos, SnmpResponse &response, const QByteArray &bytes) {
    quint8 type = 0;
    qsizetype len = 0;
    // The message SEQUENCE.
    if (!reader.tag(pos, type) || !reader.length(pos, len)) {
        return false;
    }
    // Version and community.
    qsizetype at = 0;
    for (int field = 0; field < 2; ++field) {
        if (!reader.tlv(pos, type, at, len)) {
            return false;
        }
    }
    return decodePdu(reader, pos, response, bytes);
}

// The PDU from its tag on: request-id, error-status, error-index, bindings.
bool decodePdu(Reader &reader, qsizetype &pos, SnmpResponse &response, const QByteArray &bytes) {
    qsizetype len = 0;
    if (!reader.tag(pos, response.PduType) || !reader.length(pos, len)) {
        return false;
    }
    if (!readIntegerField(reader, pos, response.RequestId)) {
        return false;
    }
    std::optional<qint64> number;
    if (!readIntegerField(reader, pos, number)) {
        return false;
    }
    response.ErrorStatus = number.value_or(0);
    if (!readIntegerField(reader, pos, number)) {
        return false;
    }
    response.ErrorIndex = number.value_or(0);
    // The binding list, then its first binding.
    if (!skipSequenceHeader(reader, pos) || !skipSequenceHeader(reader, pos)) {
        return false;
    }
    if (!DecodeSnmpBinding(bytes, pos, response)) {
        return false;
    }
    // Replies to this program's requests hold one binding; any further ones
    // are decoded as long as they follow as SEQUENCEs.
    while (pos < reader.size() && reader.at(pos) == kSequence) {
        if (!skipSequenceHeader(reader, pos) || !DecodeSnmpBinding(bytes, pos, response)) {
            return false;
        }
    }
    return true;
}

}  // namespace

QString SnmpResponse::errorText() const {
    switch (Error) {
        case SnmpDecodeError::None: return QString();
        case SnmpDecodeError::TooShort: return QStringLiteral("reply too short");
        case SnmpDecodeError::BadLength: return QStringLiteral("unsupported length field");
        case SnmpDecodeError::BadName: return QStringLiteral("name too long to show");
    }
    return QString();
}

double HexTextToNumber(const QString &hex) {
    double number = 0;
    double weight = 1;
    bool negative = false;
    for (qsizetype i = hex.size() - 1; i >= 0; --i) {
        const QChar c = hex[i];
        int digit = 0;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digit = c.unicode() - '0';
        } else if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) {
            digit = c.unicode() - 'A' + 10;
        } else if (c == QLatin1Char('-')) {
            negative = true;
        }
        if (digit != 0) {
            number += digit * weight;
        }
        weight *= 16;
    }
    return negative ? -number : number;
}

bool DecodeSnmpBinding(const QByteArray &bytes, qsizetype &pos, SnmpResponse &response) {
    Reader reader(bytes, response);
    if (pos >= reader.size()) {
        return reader.fail(SnmpDecodeError::TooShort);
    }
    if (reader.at(pos) != kObjectIdentifier) {
        return decodeValue(reader, pos, response);
    }
    quint8 type = 0;
    qsizetype at = 0;
    qsizetype len = 0;
    if (!reader.tlv(pos, type, at, len)) {
        return false;
    }
    const std::optional<QString> name = oidName(reader.content(at, len));
    if (!name) {
        return reader.fail(SnmpDecodeError::BadName);
    }
    response.Oid = *name;
    if (pos >= reader.size()) {
        return reader.fail(SnmpDecodeError::TooShort);
    }
    // A value that is itself an OID (sysObjectID) is decoded as a value, never
    // taken for the next binding's name.
    return decodeValue(reader, pos, response);
}

SnmpResponse DecodeSnmpResponse(const QByteArray &datagram, const QString &currentOid,
                                const QString &description, bool quiet) {
    SnmpResponse response;
    response.Oid = currentOid;
    response.Description = description;
    response.Quiet = quiet;
    Reader reader(datagram, response);
    qsizetype pos = 0;
    decodeBindings(reader, pos, response, datagram);
    // The preset belongs to this reply only, decoded or not.
    response.Description.clear();
    return response;
}

SnmpResponse DecodeSnmpScopedPdu(const QByteArray &scopedPdu, const QString &currentOid,
                                 const QString &description, bool quiet) {
    SnmpResponse response;
    response.Oid = currentOid;
    response.Description = description;
    response.Quiet = quiet;
    Reader reader(scopedPdu, response);
    qsizetype pos = 0;
    quint8 type = 0;
    qsizetype len = 0;
    qsizetype at = 0;
    // The scoped PDU's SEQUENCE, its context engine ID and context name.
    if (reader.tag(pos, type) && reader.length(pos, len) && reader.tlv(pos, type, at, len) &&
        reader.tlv(pos, type, at, len)) {
        decodePdu(reader, pos, response, scopedPdu);
    }
    response.Description.clear();
    return response;
}

}  // namespace kox
