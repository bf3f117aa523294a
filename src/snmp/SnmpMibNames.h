#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kox {

// One named node of a MIB module: a module's object, table, column or branch.
struct SnmpMibEntry {
    QString Oid;     // dotted ("1.3.6.1.2.1.1.1")
    QString Name;    // its descriptor ("sysDescr")
    QString Module;  // the module that defines it ("SNMPv2-MIB")
};

// The name of an OID: the longest named prefix and the sub-identifiers after
// it, the instance's index ("sysDescr" and "0" for 1.3.6.1.2.1.1.1.0).
struct SnmpOidName {
    QString Module;
    QString Name;
    QString Index;  // dotted, without a leading "."; empty for the node itself

    bool known() const { return !Name.isEmpty(); }
    // "sysDescr.0", "ifInOctets.2", "enterprises.99999.1"; empty when unknown.
    QString text() const;
    // "SNMPv2-MIB::sysDescr.0"; empty when unknown.
    QString qualifiedText() const;
};

// Object names: a built-in table of the modules an administrator meets every
// day (SNMPv2-MIB's system and snmp groups, IF-MIB with the ifXTable, IP-MIB
// and the route tables, TCP-MIB, UDP-MIB, HOST-RESOURCES-MIB, the SNMP
// engine's own modules, and the agent objects of UCD-SNMP-MIB and NET-SNMP-*),
// and the names read from the user's MIB files beside it. For an OID the
// built-in table's name comes first; the user's files add names below and
// beside it. Lookups cost a few hash probes; the built-in table is built once,
// at its first use, from plain data.
class SnmpMibNames {
public:
    SnmpMibNames();

    // The names read from MIB files (replacing those read before).
    void setLoaded(const QList<SnmpMibEntry> &entries);
    int loadedCount() const { return static_cast<int>(m_loaded.size()); }

    // The name of a dotted OID, with or without a trailing "."; unknown when
    // no prefix of it is named or the text is no OID.
    SnmpOidName nameOf(const QString &oid) const;

    // The dotted OID of a typed name: "ifDescr", "ifDescr.2", "IF-MIB::ifDescr.2",
    // "sysDescr.0", "iso.3.6.1" (a name, optionally its module and "::" before
    // it, then sub-identifiers; a trailing "." stays). A text that is already
    // dotted numbers, and one that names nothing known, gives nothing.
    std::optional<QString> resolve(const QString &text) const;

    // The built-in table, in the order of its OIDs.
    static const QList<SnmpMibEntry> &builtIn();

private:
    struct Index {
        QHash<QString, int> byOid;        // dotted OID -> entry
        QHash<QString, int> byName;       // descriptor -> entry (the first one)
        QHash<QString, int> byQualified;  // "MODULE::descriptor" -> entry
    };
    static void addTo(Index &index, const QList<SnmpMibEntry> &entries);
    static const Index &builtInIndex();
    const SnmpMibEntry *findOid(const QString &oid) const;
    const SnmpMibEntry *findName(const QString &module, const QString &name) const;

    QList<SnmpMibEntry> m_loaded;
    Index m_loadedIndex;
};

}  // namespace kox
