#include "snmp/UsmEngine.h"

#include "snmp/SnmpV3Message.h"
#include "snmp/UsmCrypto.h"

namespace kox {

namespace {

const QString kUsmStats = QStringLiteral("1.3.6.1.6.3.15.1.1.");

QByteArray beBytes(quint64 value, int count) {
    QByteArray out(count, '\0');
    for (int i = 0; i < count; ++i) {
        out[i] = static_cast<char>((value >> (8 * (count - 1 - i))) & 0xFF);
    }
    return out;
}

QString hostKey(const QString &host) {
    return host.trimmed();
}

}  // namespace

SnmpReportKind SnmpReportKindOf(const QString &oid) {
    if (!oid.startsWith(kUsmStats)) {
        return SnmpReportKind::Other;
    }
    switch (oid.mid(kUsmStats.size()).section(QLatin1Char('.'), 0, 0).toInt()) {
        case 1: return SnmpReportKind::UnsupportedSecLevel;
        case 2: return SnmpReportKind::NotInTimeWindow;
        case 3: return SnmpReportKind::UnknownUserName;
        case 4: return SnmpReportKind::UnknownEngineId;
        case 5: return SnmpReportKind::WrongDigest;
        case 6: return SnmpReportKind::DecryptionError;
        default: return SnmpReportKind::Other;
    }
}

QString SnmpReportText(SnmpReportKind kind, const QString &oid) {
    switch (kind) {
        case SnmpReportKind::UnsupportedSecLevel:
            return QStringLiteral(
                "SNMPv3 unsupported security level: the user has no keys for this level at the agent");
        case SnmpReportKind::NotInTimeWindow:
            return QStringLiteral("SNMPv3 not in time window: the agent's clock could not be followed");
        case SnmpReportKind::UnknownUserName:
            return QStringLiteral("SNMPv3 unknown user name: check the user name");
        case SnmpReportKind::UnknownEngineId:
            return QStringLiteral("SNMPv3 unknown engine ID: the agent's engine could not be found");
        case SnmpReportKind::WrongDigest:
            return QStringLiteral("SNMPv3 wrong digest: check the authentication password and protocol");
        case SnmpReportKind::DecryptionError:
            return QStringLiteral("SNMPv3 decryption error: check the privacy password and protocol");
        case SnmpReportKind::AuthorizationError:
            return QStringLiteral(
                "SNMPv3 authorization error: the user may not read this object at this security level");
        case SnmpReportKind::Other: break;
    }
    return QStringLiteral("SNMPv3 report from the agent: ") + oid;
}

const UsmEngine::Engine *UsmEngine::engine(const QString &host) const {
    const auto it = m_engines.constFind(hostKey(host));
    return it == m_engines.constEnd() ? nullptr : &*it;
}

void UsmEngine::forget(const QString &host) {
    m_engines.remove(hostKey(host));
}

void UsmEngine::learn(const QString &host, const QByteArray &id, qint64 boots, qint64 time, qint64 nowMs) {
    if (id.isEmpty()) {
        return;
    }
    m_engines.insert(hostKey(host), Engine{id, boots, time, nowMs});
}

QByteArray UsmEngine::discoveryMessage(qint32 msgId) {
    SnmpMessage probe;
    probe.PduType = SnmpGetRequest;
    probe.RequestId = msgId;
    SnmpV3Message m;
    m.MsgId = msgId;
    m.Flags = SnmpV3FlagReportable;
    m.ScopedPdu = EncodeSnmpScopedPdu({}, {}, EncodeSnmpPdu(probe));
    return EncodeSnmpV3Message(m);
}

QByteArray UsmEngine::authKey(const SnmpSecurity &security, const QByteArray &engineId) {
    const QString cacheKey = QStringLiteral("a:%1:%2:")
                                 .arg(static_cast<int>(security.Auth))
                                 .arg(QString::fromLatin1(engineId.toHex())) +
                             security.AuthPassword;
    auto it = m_keys.constFind(cacheKey);
    if (it != m_keys.constEnd()) {
        return *it;
    }
    const QByteArray key = UsmLocalizeKey(
        security.Auth, UsmPasswordToKey(security.Auth, security.AuthPassword.toUtf8()), engineId);
    m_keys.insert(cacheKey, key);
    return key;
}

QByteArray UsmEngine::privKey(const SnmpSecurity &security, const QByteArray &engineId) {
    const QString cacheKey = QStringLiteral("p:%1:%2:%3:")
                                 .arg(static_cast<int>(security.Auth))
                                 .arg(static_cast<int>(security.Priv))
                                 .arg(QString::fromLatin1(engineId.toHex())) +
                             security.PrivPassword;
    auto it = m_keys.constFind(cacheKey);
    if (it != m_keys.constEnd()) {
        return *it;
    }
    // The privacy key is made with the authentication protocol's hash.
    const QByteArray localized = UsmLocalizeKey(
        security.Auth, UsmPasswordToKey(security.Auth, security.PrivPassword.toUtf8()), engineId);
    const QByteArray key = UsmPrivKey(security.Auth, security.Priv, localized, engineId);
    m_keys.insert(cacheKey, key);
    return key;
}

UsmEngine::Outgoing UsmEngine::encode(const QString &host, const SnmpSecurity &security,
                                      const SnmpMessage &pdu, qint64 nowMs) {
    Outgoing out;
    const Engine *known = engine(host);
    if (!known) {
        out.Error = SnmpReportText(SnmpReportKind::UnknownEngineId, {});
        return out;
    }
    if (security.authenticates() && security.AuthPassword.size() < SnmpMinPasswordLength) {
        out.Error = QStringLiteral("SNMPv3: the authentication password needs at least %1 characters")
                        .arg(SnmpMinPasswordLength);
        return out;
    }
    if (security.encrypts() && security.PrivPassword.size() < SnmpMinPasswordLength) {
        out.Error = QStringLiteral("SNMPv3: the privacy password needs at least %1 characters")
                        .arg(SnmpMinPasswordLength);
        return out;
    }
    SnmpV3Message m;
    m.MsgId = pdu.RequestId;
    m.Flags = SnmpV3FlagReportable;
    m.EngineId = known->Id;
    m.Boots = known->Boots;
    m.Time = known->Time + std::max<qint64>(0, nowMs - known->LearntAtMs) / 1000;
    m.User = security.User.toUtf8();
    m.ScopedPdu = EncodeSnmpScopedPdu(known->Id, {}, EncodeSnmpPdu(pdu));
    if (security.encrypts()) {
        m.Flags |= SnmpV3FlagPriv;
        if (!m_saltSeeded) {
            m_salt = 0;
            for (const char c : UsmRandomBytes(8)) {
                m_salt = (m_salt << 8) | static_cast<quint8>(c);
            }
            m_saltSeeded = true;
        }
        ++m_salt;
        const QByteArray salt = security.Priv == SnmpPrivProtocol::Des
                                    ? beBytes(static_cast<quint64>(m.Boots), 4) + beBytes(m_salt, 4)
                                    : beBytes(m_salt, 8);
        const std::optional<QByteArray> sealed =
            UsmEncrypt(security.Priv, privKey(security, known->Id), static_cast<qint32>(m.Boots),
                       static_cast<qint32>(m.Time), salt, m.ScopedPdu);
        if (!sealed) {
            out.Error = QStringLiteral("SNMPv3: %1 encryption is not available on this system")
                            .arg(SnmpPrivProtocolText(security.Priv));
            return out;
        }
        m.ScopedPdu = *sealed;
        m.PrivParams = salt;
    }
    if (!security.authenticates()) {
        out.Datagram = EncodeSnmpV3Message(m);
        return out;
    }
    m.Flags |= SnmpV3FlagAuth;
    m.AuthParams = QByteArray(UsmDigestLength(security.Auth), '\0');
    qsizetype authAt = 0;
    QByteArray datagram = EncodeSnmpV3Message(m, &authAt);
    const QByteArray digest = UsmDigest(security.Auth, authKey(security, known->Id), datagram);
    if (digest.size() != m.AuthParams.size()) {
        out.Error = QStringLiteral("SNMPv3: %1 authentication is not available on this system")
                        .arg(SnmpAuthProtocolText(security.Auth));
        return out;
    }
    datagram.replace(authAt, digest.size(), digest);
    out.Datagram = datagram;
    return out;
}

UsmEngine::Incoming UsmEngine::decode(const QString &host, const SnmpSecurity &security,
                                      const QByteArray &datagram, const QString &currentOid,
                                      const QString &description, bool quiet, qint64 nowMs) {
    Incoming in;
    qsizetype authAt = 0;
    const std::optional<SnmpV3Message> m = DecodeSnmpV3Message(datagram, &authAt);
    if (!m) {
        return in;
    }
    in.MsgId = m->MsgId;
    if (m->SecurityModel != SnmpUsmSecurityModel) {
        return in;
    }
    const bool authenticated = (m->Flags & SnmpV3FlagAuth) != 0;
    const bool encrypted = (m->Flags & SnmpV3FlagPriv) != 0;
    if (encrypted && !authenticated) {
        return in;
    }
    if (authenticated) {
        // Only a digest made with the user's key counts; anything else is
        // no reply of this agent's.
        if (!security.authenticates() || m->AuthParams.size() != UsmDigestLength(security.Auth)) {
            return in;
        }
        QByteArray zeroed = datagram;
        zeroed.replace(authAt, m->AuthParams.size(), QByteArray(m->AuthParams.size(), '\0'));
        if (UsmDigest(security.Auth, authKey(security, m->EngineId), zeroed) != m->AuthParams) {
            return in;
        }
    }
    QByteArray scoped = m->ScopedPdu;
    if (encrypted) {
        if (!security.encrypts()) {
            return in;
        }
        const std::optional<QByteArray> plain =
            UsmDecrypt(security.Priv, privKey(security, m->EngineId), static_cast<qint32>(m->Boots),
                       static_cast<qint32>(m->Time), m->PrivParams, scoped);
        if (!plain) {
            return in;
        }
        scoped = *plain;
    }
    in.Response = DecodeSnmpScopedPdu(scoped, currentOid, description, quiet);
    if (!in.Response.ok()) {
        return in;
    }
    if (in.Response.PduType != SnmpReport) {
        if (authenticated) {
            learn(host, m->EngineId, m->Boots, m->Time, nowMs);
        }
        in.Kind = Incoming::Kind::Response;
        return in;
    }
    in.Kind = Incoming::Kind::Report;
    in.ReportOid = in.Response.Bindings.isEmpty() ? QString() : in.Response.Bindings.first().Oid;
    in.Report = SnmpReportKindOf(in.ReportOid);
    // Discovery's answer, and the agent's word that its clock has moved on,
    // carry the engine's ID, boots and time.
    if (in.Report == SnmpReportKind::UnknownEngineId || in.Report == SnmpReportKind::NotInTimeWindow) {
        learn(host, m->EngineId, m->Boots, m->Time, nowMs);
    }
    return in;
}

}  // namespace kox
