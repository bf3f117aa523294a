#include "snmp/SnmpMessage.h"

#include "snmp/SnmpOid.h"

#include <algorithm>

namespace kox {

namespace {

constexpr quint8 kSequence = 0x30;
constexpr quint8 kInteger = 0x02;
constexpr quint8 kOctetString = 0x04;
constexpr quint8 kNull = 0x05;
constexpr quint8 kObjectIdentifier = 0x06;

// The request limits the program has always had: a PDU length that fits a
// byte, and a message that fits its 256-byte send buffer, counted on the
// content of the community and the OID.
constexpr qsizetype kMaxOidContent = 255 - 17;
constexpr qsizetype kMaxCommunityAndOid = 230;

void appendLength(QByteArray &out, qsizetype length) {
    if (length < 0x80) {
        out += static_cast<char>(length);
        return;
    }
    QByteArray digits;
    for (quint64 rest = static_cast<quint64>(length); rest != 0; rest >>= 8) {
        digits.prepend(static_cast<char>(rest & 0xFF));
    }
    out += static_cast<char>(0x80 | digits.size());
    out += digits;
}

void appendTlv(QByteArray &out, quint8 tag, const QByteArray &content) {
    out += static_cast<char>(tag);
    appendLength(out, content.size());
    out += content;
}

QByteArray integerContent(qint32 value) {
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes += static_cast<char>((static_cast<quint32>(value) >> shift) & 0xFF);
    }
    // Leading bytes that only repeat the sign of the next byte are dropped.
    while (bytes.size() > 1) {
        const auto first = static_cast<quint8>(bytes[0]);
        const auto second = static_cast<quint8>(bytes[1]);
        if ((first == 0x00 && (second & 0x80) == 0) || (first == 0xFF && (second & 0x80) != 0)) {
            bytes.remove(0, 1);
        } else {
            break;
        }
    }
    return bytes;
}

void appendSubIdentifier(QByteArray &out, quint64 value) {
    char groups[10];
    int n = 0;
    do {
        groups[n++] = static_cast<char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1) {
        out += static_cast<char>(groups[--n] | 0x80);
    }
    out += groups[0];
}

QByteArray oidContent(const QList<quint32> &oid) {
    QByteArray content;
    if (oid.size() < 2) {
        return content;
    }
    appendSubIdentifier(content, 40ULL * oid[0] + oid[1]);
    for (qsizetype i = 2; i < oid.size(); ++i) {
        appendSubIdentifier(content, oid[i]);
    }
    return content;
}

}  // namespace

QString SnmpVersionText(SnmpVersion version) {
    switch (version) {
        case SnmpVersion::V1: break;
        case SnmpVersion::V2c: return QStringLiteral("2c");
        case SnmpVersion::V3: return QStringLiteral("3");
    }
    return QStringLiteral("1");
}

SnmpVersion SnmpVersionFromText(const QString &text) {
    const QString chosen = text.trimmed();
    if (chosen == QLatin1String("2c")) {
        return SnmpVersion::V2c;
    }
    return chosen == QLatin1String("3") ? SnmpVersion::V3 : SnmpVersion::V1;
}

QStringList SnmpVersionTexts() {
    return {SnmpVersionText(SnmpVersion::V1), SnmpVersionText(SnmpVersion::V2c),
            SnmpVersionText(SnmpVersion::V3)};
}

void AppendSnmpTlv(QByteArray &out, quint8 tag, const QByteArray &content) {
    appendTlv(out, tag, content);
}

QByteArray SnmpIntegerContent(qint32 value) {
    return integerContent(value);
}

qsizetype SnmpOidContentLength(const QList<quint32> &oid) {
    return oidContent(oid).size();
}

SnmpBuildError BuildSnmpMessage(const QString &community, const QString &oid, quint8 getType,
                                qint32 requestId, SnmpMessage &message, SnmpVersion version,
                                qint32 maxRepetitions) {
    const std::optional<QList<quint32>> components = ParseSnmpOid(oid);
    if (!components) {
        return SnmpBuildError::BadMib;
    }
    const qsizetype oidLength = SnmpOidContentLength(*components);
    if (oidLength > kMaxOidContent) {
        return SnmpBuildError::BadMib;
    }
    const QByteArray communityBytes = community.trimmed().toLatin1();
    if (communityBytes.size() + oidLength > kMaxCommunityAndOid) {
        return SnmpBuildError::TooLong;
    }
    message = SnmpMessage{};
    message.Community = communityBytes;
    message.PduType = getType;
    message.RequestId = requestId;
    message.Oid = *components;
    message.Version = static_cast<qint32>(version);
    if (getType == SnmpGetBulkRequest) {
        message.ErrorIndex = std::max<qint32>(maxRepetitions, 1);
    }
    return SnmpBuildError::None;
}

QByteArray EncodeSnmpPdu(const SnmpMessage &message) {
    QByteArray bindingList;
    if (!message.Oid.isEmpty()) {
        QByteArray binding;
        appendTlv(binding, kObjectIdentifier, oidContent(message.Oid));
        appendTlv(binding, kNull, QByteArray());
        appendTlv(bindingList, kSequence, binding);
    }

    QByteArray pdu;
    appendTlv(pdu, kInteger, integerContent(message.RequestId));
    appendTlv(pdu, kInteger, integerContent(message.ErrorStatus));
    appendTlv(pdu, kInteger, integerContent(message.ErrorIndex));
    appendTlv(pdu, kSequence, bindingList);
    QByteArray out;
    appendTlv(out, message.PduType, pdu);
    return out;
}

QByteArray EncodeSnmpMessage(const SnmpMessage &message) {
    QByteArray body;
    appendTlv(body, kInteger, integerContent(message.Version));
    appendTlv(body, kOctetString, message.Community);
    body += EncodeSnmpPdu(message);

    QByteArray out;
    appendTlv(out, kSequence, body);
    return out;
}

}  // namespace kox
