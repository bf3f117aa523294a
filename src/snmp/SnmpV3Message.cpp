#include "snmp/SnmpV3Message.h"

#include "snmp/SnmpMessage.h"

#include <algorithm>

namespace kox {

namespace {

constexpr quint8 kSequence = 0x30;
constexpr quint8 kInteger = 0x02;
constexpr quint8 kOctetString = 0x04;

QByteArray tlv(quint8 tag, const QByteArray &content) {
    QByteArray out;
    AppendSnmpTlv(out, tag, content);
    return out;
}

QByteArray integer(qint64 value) {
    return tlv(kInteger, SnmpIntegerContent(static_cast<qint32>(std::clamp<qint64>(value, 0, 0x7FFFFFFF))));
}

// A bounded BER reader: each read that would pass the end fails.
class BerReader {
public:
    explicit BerReader(const QByteArray &bytes) : m_bytes(bytes) {}

    // The TLV at pos, moving past it; `at` and `len` give its content.
    bool next(qsizetype &pos, quint8 &tag, qsizetype &at, qsizetype &len) const {
        if (pos >= m_bytes.size()) {
            return false;
        }
        tag = static_cast<quint8>(m_bytes[pos++]);
        if (pos >= m_bytes.size()) {
            return false;
        }
        const auto first = static_cast<quint8>(m_bytes[pos++]);
        quint64 length = first;
        if (first >= 0x80) {
            const int count = first - 0x80;
            if (count == 0 || count > 4 || pos + count > m_bytes.size()) {
                return false;
            }
            length = 0;
            for (int i = 0; i < count; ++i) {
                length = (length << 8) | static_cast<quint8>(m_bytes[pos++]);
            }
        }
        if (length > static_cast<quint64>(m_bytes.size() - pos)) {
            return false;
        }
        at = pos;
        len = static_cast<qsizetype>(length);
        pos += len;
        return true;
    }

    // Into a constructed TLV of `tag`: pos moves to its content.
    bool enter(qsizetype &pos, quint8 wanted, qsizetype *end = nullptr) const {
        quint8 tag = 0;
        qsizetype at = 0;
        qsizetype len = 0;
        if (!next(pos, tag, at, len) || tag != wanted) {
            return false;
        }
        pos = at;
        if (end) {
            *end = at + len;
        }
        return true;
    }

    bool integer(qsizetype &pos, qint64 &out) const {
        quint8 tag = 0;
        qsizetype at = 0;
        qsizetype len = 0;
        if (!next(pos, tag, at, len) || tag != kInteger || len < 1 || len > 8) {
            return false;
        }
        quint64 value = (static_cast<quint8>(m_bytes[at]) & 0x80) != 0 ? ~quint64(0) : 0;
        for (qsizetype i = at; i < at + len; ++i) {
            value = (value << 8) | static_cast<quint8>(m_bytes[i]);
        }
        out = static_cast<qint64>(value);
        return true;
    }

    bool octets(qsizetype &pos, QByteArray &out, qsizetype *contentAt = nullptr) const {
        quint8 tag = 0;
        qsizetype at = 0;
        qsizetype len = 0;
        if (!next(pos, tag, at, len) || tag != kOctetString) {
            return false;
        }
        out = m_bytes.mid(at, len);
        if (contentAt) {
            *contentAt = at;
        }
        return true;
    }

private:
    const QByteArray &m_bytes;
};

}  // namespace

QByteArray EncodeSnmpScopedPdu(const QByteArray &contextEngineId, const QByteArray &contextName,
                               const QByteArray &pdu) {
    return tlv(kSequence, tlv(kOctetString, contextEngineId) + tlv(kOctetString, contextName) + pdu);
}

QByteArray EncodeSnmpV3Message(const SnmpV3Message &message, qsizetype *authAt) {
    const QByteArray global =
        tlv(kSequence, integer(message.MsgId) + integer(message.MaxSize) +
                           tlv(kOctetString, QByteArray(1, static_cast<char>(message.Flags))) +
                           integer(message.SecurityModel));
    const QByteArray beforeAuth = tlv(kOctetString, message.EngineId) + integer(message.Boots) +
                                  integer(message.Time) + tlv(kOctetString, message.User);
    const QByteArray authField = tlv(kOctetString, message.AuthParams);
    const QByteArray params = tlv(kSequence, beforeAuth + authField + tlv(kOctetString, message.PrivParams));
    const QByteArray paramsField = tlv(kOctetString, params);
    const QByteArray scoped =
        (message.Flags & SnmpV3FlagPriv) != 0 ? tlv(kOctetString, message.ScopedPdu) : message.ScopedPdu;
    const QByteArray body = integer(3) + global + paramsField + scoped;
    const QByteArray out = tlv(kSequence, body);
    if (authAt) {
        // From the end of the parameters field back: the privacy field, then
        // the digest's content at the end of its own field.
        const qsizetype paramsEnd =
            (out.size() - body.size()) + integer(3).size() + global.size() + paramsField.size();
        const qsizetype privField = tlv(kOctetString, message.PrivParams).size();
        *authAt = paramsEnd - privField - message.AuthParams.size();
    }
    return out;
}

std::optional<SnmpV3Message> DecodeSnmpV3Message(const QByteArray &datagram, qsizetype *authAt) {
    const BerReader reader(datagram);
    SnmpV3Message m;
    qsizetype pos = 0;
    qint64 version = 0;
    if (!reader.enter(pos, kSequence) || !reader.integer(pos, version) || version != 3) {
        return std::nullopt;
    }
    QByteArray flags;
    if (!reader.enter(pos, kSequence) || !reader.integer(pos, m.MsgId) || !reader.integer(pos, m.MaxSize) ||
        !reader.octets(pos, flags) || flags.size() != 1 || !reader.integer(pos, m.SecurityModel)) {
        return std::nullopt;
    }
    m.Flags = static_cast<quint8>(flags[0]);
    // The security parameters: an OCTET STRING holding a SEQUENCE.
    qsizetype paramsAt = pos;
    QByteArray ignored;
    qsizetype paramsContent = 0;
    if (!reader.octets(pos, ignored, &paramsContent)) {
        return std::nullopt;
    }
    const qsizetype afterParams = pos;
    paramsAt = paramsContent;
    qsizetype digestAt = 0;
    if (!reader.enter(paramsAt, kSequence) || !reader.octets(paramsAt, m.EngineId) ||
        !reader.integer(paramsAt, m.Boots) || !reader.integer(paramsAt, m.Time) ||
        !reader.octets(paramsAt, m.User) || !reader.octets(paramsAt, m.AuthParams, &digestAt) ||
        !reader.octets(paramsAt, m.PrivParams) || paramsAt > afterParams) {
        return std::nullopt;
    }
    pos = afterParams;
    quint8 tag = 0;
    qsizetype at = 0;
    qsizetype len = 0;
    const qsizetype scopedAt = pos;
    if (!reader.next(pos, tag, at, len)) {
        return std::nullopt;
    }
    if (tag == kOctetString) {
        m.ScopedPdu = datagram.mid(at, len);
    } else if (tag == kSequence) {
        m.ScopedPdu = datagram.mid(scopedAt, pos - scopedAt);
    } else {
        return std::nullopt;
    }
    if (authAt) {
        *authAt = digestAt;
    }
    return m;
}

}  // namespace kox
