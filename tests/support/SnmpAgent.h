#pragma once

// A real SNMP agent for tests: Debian's snmpd (packages snmpd and snmp) in a
// namespace of its own, joined to the test's namespace by one link, answering
// SNMP versions 1 and 2c on its address, port 161, for the community "public".
//
// The agent serves a fixed view of its objects, so that walks are short and
// the same on every machine: the system group (sysDescr.0 is Description),
// the interfaces table (lo is interface 1, the link is interface 2, with its
// speed pinned to 100000000, or the speed given), the IP address table, the interface extension
// table and the CPU object 1.3.6.1.4.1.9.2.1.57.0 (INTEGER 37, or the value
// given; none for no value). Its link also carries a second address, 10.77.k.200, whose table
// entries have a component above 127. Further lines for the agent's
// configuration (an `override`, a `pass`) may be given; they come after the
// defaults. Over Transport::Udp6 the link carries IPv6 as well and the agent
// listens on its IPv6 address alone (`udp6:[fd77:k::2]:161`), answering the
// same communities from IPv6 peers.
//
// Version 3: the agent has the users of v3Users(), created in its own
// configuration (createUser) and given read access at their level (rouser)
// to the same view; every user's passwords are V3AuthPassword and
// V3PrivPassword.
//
//     kox::test::NetNs net;
//     kox::test::SnmpAgent agent(net);
//     request.Host = agent.address();        // "10.77.k.2"
//     QStringList oids = agent.walkOids("1.3.6.1.2.1.1");  // snmpwalk's view
//
// The constructor returns once the agent answers; the destructor stops it by
// its PID. Failures throw std::runtime_error, which fails the test: a missing
// snmpd is never a silent pass. Construct it on the test's main thread.

#include "support/NetNs.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <utility>

namespace kox::test {

class SnmpAgent {
public:
    static inline const QString Description = QStringLiteral("Korvane test agent");
    static inline const QString Community = QStringLiteral("public");
    // A community the agent answers over version 2c only, so that an answer
    // shows the request went out as version 2c.
    static inline const QString V2cCommunity = QStringLiteral("only2c");
    static inline const QString CpuOid = QStringLiteral("1.3.6.1.4.1.9.2.1.57.0");
    static constexpr int CpuValue = 37;
    static constexpr int LinkIfIndex = 2;
    static constexpr quint32 LinkSpeed = 100000000;

    static inline const QString V3AuthPassword = QStringLiteral("authpass123");
    static inline const QString V3PrivPassword = QStringLiteral("privpass123");
    struct V3User {
        QString Name;
        QString Level;  // "noAuthNoPriv", "authNoPriv", "authPriv": the least it may read with
        QString Auth;   // the protocols' names as both sides spell them ("SHA-256", "AES-256-C")
        QString Priv;
    };
    // A user without keys, one with authentication keys only (SHA-224), and
    // one at authPriv for each of MD5, SHA, SHA-256, SHA-512 with each of
    // DES, AES, AES-256, AES-256-C, and SHA-384 with AES-192.
    static QList<V3User> v3Users();
    static V3User v3User(const QString &level);  // the first user of that level

    enum class Transport { Udp, Udp6 };

    explicit SnmpAgent(NetNs &net, const QStringList &extraConfig = {},
                       std::optional<qint32> cpuValue = CpuValue, quint32 linkSpeed = LinkSpeed,
                       Transport transport = Transport::Udp);
    ~SnmpAgent();
    SnmpAgent(const SnmpAgent &) = delete;
    SnmpAgent &operator=(const SnmpAgent &) = delete;

    // Where the agent answers: "10.77.k.2", or "fd77:k::2" over Transport::Udp6.
    QString address() const { return m_address; }
    // The same as the command-line tools name it ("udp6:[fd77:k::2]" over IPv6).
    QString toolTarget() const;
    QString secondAddress() const { return m_second; }  // 10.77.k.200 on the same link
    const NetNs::Peer &peer() const { return m_peer; }
    QString ns() const { return m_peer.ns; }
    qint64 pid() const { return m_pid; }

    // `snmpwalk -v1 -On` of a branch from the test's namespace: the numeric
    // OIDs of the objects, in the agent's order, without the leading ".".
    QStringList walkOids(const QString &branch) const;
    // The same walk with the tool's text of each value (`-Oq -Ot`: strings in
    // quotes, TimeTicks as a bare number): OID and value, in order.
    QList<std::pair<QString, QString>> walk(const QString &branch) const;
    // The same by `snmpbulkwalk -v2c -On`: version 2c, many objects a request.
    QStringList bulkWalkOids(const QString &branch) const;
    // The same with the values, as the tool prints them: its type word
    // ("STRING", "Hex-STRING", "Counter64", "Timeticks", ... empty for an
    // empty string) and its text ("\"Korvane test agent\"", hex bytes joined
    // by blanks even where the tool wraps them, "(261) 0:00:02.61").
    struct Walked {
        QString oid, type, text;
    };
    QList<Walked> bulkWalk(const QString &branch) const;
    // `snmpget -v1 -On -Oqv` of one object: the agent's own text of the value,
    // with further output options when given (-Ox: strings as hex bytes, -Ot:
    // TimeTicks as a bare number).
    QString get(const QString &oid, const QStringList &options = {}) const;

    // `snmpwalk -v3 -On -Oq -Ox` of a branch as `user` at `level`: each
    // object's OID (without the leading ".") and value text (strings as hex
    // bytes without blanks or quotes, OIDs without their leading ".").
    QList<QPair<QString, QString>> walkV3(const QString &branch, const V3User &user,
                                          const QString &level) const;

    // Stops the agent now (by PID); the destructor does nothing then.
    void stop();

private:
    QString tool(const QStringList &argv) const;

    NetNs &m_net;
    NetNs::Peer m_peer;
    QString m_address;
    QString m_second;
    QTemporaryDir m_dir;
    qint64 m_pid = 0;
};

}  // namespace kox::test
