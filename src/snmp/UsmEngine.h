#pragma once

#include "snmp/SnmpMessage.h"
#include "snmp/SnmpResponse.h"
#include "snmp/SnmpSecurity.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace kox {

// The Reports of the user-based security model, by the counter an agent
// sends in them (1.3.6.1.6.3.15.1.1.N.0).
enum class SnmpReportKind {
    Other,                // any other counter
    UnsupportedSecLevel,  // .1: the user has no keys for the level asked
    NotInTimeWindow,      // .2: the boots and time sent are out of date
    UnknownUserName,      // .3
    UnknownEngineId,      // .4: the answer to discovery
    WrongDigest,          // .5: another authentication password or protocol
    DecryptionError,      // .6: another privacy password or protocol
    // No Report but a Response whose error-status is authorizationError: the
    // user may not read the object at the level asked.
    AuthorizationError,
};
// The error-status of a Response the access control refused.
inline constexpr qint64 SnmpAuthorizationError = 16;
SnmpReportKind SnmpReportKindOf(const QString &oid);
// The message a Report shows as its row and tools-log row.
QString SnmpReportText(SnmpReportKind kind, const QString &oid);

// What the tools know of version 3 agents, per host: each agent's engine
// (its ID, boots and time, learnt by discovery and kept up to date by its
// authenticated replies), and the keys localised to it. Builds the requests
// and reads the replies; the session sends and waits.
class UsmEngine {
public:
    struct Engine {
        QByteArray Id;
        qint64 Boots = 0;
        qint64 Time = 0;
        qint64 LearntAtMs = 0;  // the clock's monotonic time when Time was learnt
    };

    // The engine known for a host (as typed, blanks dropped); null before discovery.
    const Engine *engine(const QString &host) const;
    bool knows(const QString &host) const { return engine(host) != nullptr; }
    void forget(const QString &host);

    // The discovery probe: no user, no engine, reportable, an empty Get.
    static QByteArray discoveryMessage(qint32 msgId);

    struct Outgoing {
        QByteArray Datagram;
        QString Error;  // why it could not be built (a short password, no DES)
    };
    // The request `pdu` (its request-id used as the message ID) under
    // `security` to the host's engine, signed and encrypted as its level asks.
    Outgoing encode(const QString &host, const SnmpSecurity &security, const SnmpMessage &pdu, qint64 nowMs);

    struct Incoming {
        enum class Kind { Undecodable, Report, Response } Kind = Kind::Undecodable;
        std::optional<qint64> MsgId;
        SnmpResponse Response;  // a Response's (and a Report's) decoded PDU
        SnmpReportKind Report = SnmpReportKind::Other;
        QString ReportOid;
    };
    // Reads a datagram from `host` as the reply to a request under
    // `security`: its digest checked, its PDU decrypted, its engine's boots
    // and time learnt (from a Report of discovery or of time too).
    Incoming decode(const QString &host, const SnmpSecurity &security, const QByteArray &datagram,
                    const QString &currentOid, const QString &description, bool quiet, qint64 nowMs);

private:
    QByteArray authKey(const SnmpSecurity &security, const QByteArray &engineId);
    QByteArray privKey(const SnmpSecurity &security, const QByteArray &engineId);
    void learn(const QString &host, const QByteArray &id, qint64 boots, qint64 time, qint64 nowMs);

    QHash<QString, Engine> m_engines;
    // Localised keys by protocol, password and engine: the password-to-key
    // takes a megabyte of hashing, once per walk rather than once a request.
    QHash<QString, QByteArray> m_keys;
    quint64 m_salt = 0;
    bool m_saltSeeded = false;
};

}  // namespace kox
