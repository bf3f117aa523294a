#include "snmp/SnmpMibNames.h"
#include "snmp/SnmpOid.h"

#include <QHash>

#include <gtest/gtest.h>

#include <optional>

namespace kox {
namespace {

TEST(SnmpMibNames, NamesAnOidByItsLongestNamedPrefixWithTheRestAsItsIndex) {
    const SnmpMibNames names;
    const struct {
        const char *oid;
        const char *name;  // qualified; empty: no name
    } cases[] = {
        {"1.3.6.1.2.1.1.1.0", "SNMPv2-MIB::sysDescr.0"},
        {"1.3.6.1.2.1.1.1.0.", "SNMPv2-MIB::sysDescr.0"},
        {" 1.3.6.1.2.1.1.3.0 ", "SNMPv2-MIB::sysUpTime.0"},
        {"1.3.6.1.2.1.2.2.1.10.2", "IF-MIB::ifInOctets.2"},
        {"1.3.6.1.2.1.31.1.1.1.6.3", "IF-MIB::ifHCInOctets.3"},
        {"1.3.6.1.2.1.31.1.1.1.18.1", "IF-MIB::ifAlias.1"},
        {"1.3.6.1.2.1.2.2", "IF-MIB::ifTable"},
        {"1.3.6.1.2.1.11.30.0", "SNMPv2-MIB::snmpEnableAuthenTraps.0"},
        // Sub-identifiers above 127 (two bytes on the wire), in the index
        // and in the name itself.
        {"1.3.6.1.2.1.4.20.1.1.10.77.3.200", "IP-MIB::ipAdEntAddr.10.77.3.200"},
        {"1.3.6.1.2.1.4.24.7.1.7.1.4.0.0.0.0.0.2.0.0.1.4.10.0.0.1",
         "IP-FORWARD-MIB::inetCidrRouteIfIndex.1.4.0.0.0.0.0.2.0.0.1.4.10.0.0.1"},
        {"1.3.6.1.2.1.25.3.3.1.2.196608", "HOST-RESOURCES-MIB::hrProcessorLoad.196608"},
        {"1.3.6.1.2.1.25.2.1.4", "HOST-RESOURCES-TYPES::hrStorageFixedDisk"},
        {"1.3.6.1.4.1.2021.11.11.0", "UCD-SNMP-MIB::ssCpuIdle.0"},
        {"1.3.6.1.4.1.2021.13.15.1.1.2.300", "UCD-DISKIO-MIB::diskIODevice.300"},
        {"1.3.6.1.4.1.8072.3.2.10", "NET-SNMP-TC::linux"},
        {"1.3.6.1.6.3.15.1.1.4.0", "SNMP-USER-BASED-SM-MIB::usmStatsUnknownEngineIDs.0"},
        // Nothing below the last name known: the numbers go on as the index.
        {"1.3.6.1.4.1.99999.1.300", "SNMPv2-SMI::enterprises.99999.1.300"},
        {"1.3.6.1.2.1.1.1.4294967296", "SNMPv2-MIB::sysDescr.4294967296"},
        {"1.3", "SNMPv2-SMI::org"},
        {"2.5.4.3", ""},
        {"0.0", ""},
        {"ifDescr.2", ""},
        {"", ""},
        {"1.3..6", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.oid);
        EXPECT_EQ(names.nameOf(QLatin1String(c.oid)).qualifiedText(), QLatin1String(c.name));
    }
    const SnmpOidName name = names.nameOf(QStringLiteral("1.3.6.1.2.1.2.2.1.2.2"));
    EXPECT_EQ(name.Module, QStringLiteral("IF-MIB"));
    EXPECT_EQ(name.Name, QStringLiteral("ifDescr"));
    EXPECT_EQ(name.Index, QStringLiteral("2"));
    EXPECT_EQ(name.text(), QStringLiteral("ifDescr.2"));
}

TEST(SnmpMibNames, ResolvesTypedNamesToTheirNumbers) {
    const SnmpMibNames names;
    const struct {
        const char *typed;
        std::optional<const char *> oid;
    } cases[] = {
        {"ifDescr", "1.3.6.1.2.1.2.2.1.2"},
        {"ifDescr.2", "1.3.6.1.2.1.2.2.1.2.2"},
        {"IF-MIB::ifDescr.2", "1.3.6.1.2.1.2.2.1.2.2"},
        {"sysDescr.0", "1.3.6.1.2.1.1.1.0"},
        {"  sysName.0  ", "1.3.6.1.2.1.1.5.0"},
        {"ifTable.", "1.3.6.1.2.1.2.2."},
        {"ifDescr.2.", "1.3.6.1.2.1.2.2.1.2.2."},
        {"iso.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.1.0"},
        {"mib-2", "1.3.6.1.2.1"},
        {"ipAdEntAddr.10.77.3.200", "1.3.6.1.2.1.4.20.1.1.10.77.3.200"},
        {"ssCpuIdle.0", "1.3.6.1.4.1.2021.11.11.0"},
        {"UCD-SNMP-MIB::memTotalReal.0", "1.3.6.1.4.1.2021.4.5.0"},
        // Numbers stay as they are typed; what names nothing known is left
        // for the request to refuse.
        {"1.3.6.1.2.1.1.1.0", std::nullopt},
        {"SNMPv2-MIB::ifDescr", std::nullopt},
        {"NO-SUCH-MIB::ifDescr", std::nullopt},
        {"::ifDescr", std::nullopt},
        {"noSuchObject.0", std::nullopt},
        {"ifdescr", std::nullopt},
        {"ifDescr.x", std::nullopt},
        {"ifDescr..2", std::nullopt},
        {"ifDescr.-1", std::nullopt},
        {"ifDescr 2", std::nullopt},
        {"2ifDescr", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<QString> oid = names.resolve(QLatin1String(c.typed));
        ASSERT_EQ(oid.has_value(), c.oid.has_value());
        if (oid) {
            EXPECT_EQ(*oid, QLatin1String(*c.oid));
        }
    }
}

// The table is plain data typed in by hand: every row an OID of its own, in
// order, whose name and module lead back to it.
TEST(SnmpMibNames, EveryBuiltInNameLeadsBackToItsOid) {
    const SnmpMibNames names;
    const QList<SnmpMibEntry> &table = SnmpMibNames::builtIn();
    ASSERT_FALSE(table.isEmpty());
    QString previous = QStringLiteral("0.0");
    QHash<QString, QString> firstOf;
    for (const SnmpMibEntry &entry : table) {
        SCOPED_TRACE(entry.Oid.toStdString() + " " + entry.Name.toStdString());
        ASSERT_TRUE(ParseSnmpOid(entry.Oid) || entry.Oid == QStringLiteral("1"));
        // The root ("iso", a single component) comes first.
        EXPECT_TRUE(previous == QStringLiteral("1") || entry.Oid == QStringLiteral("1") ||
                    SnmpOidFollows(entry.Oid, previous));
        previous = entry.Oid;
        // The root alone is no OID an agent could send; its children show it.
        const QString oid = entry.Oid == QStringLiteral("1") ? QStringLiteral("1.0") : entry.Oid;
        const QString index = entry.Oid == QStringLiteral("1") ? QStringLiteral(".0") : QString();
        EXPECT_EQ(names.nameOf(oid).qualifiedText(), entry.Module + "::" + entry.Name + index);
        EXPECT_EQ(names.resolve(entry.Module + "::" + entry.Name + ".7"), entry.Oid + ".7");
        // A descriptor alone stands for the first object of that name (the
        // agent's own modules name their systems twice).
        if (!firstOf.contains(entry.Name)) {
            firstOf.insert(entry.Name, entry.Oid);
        }
        EXPECT_EQ(names.resolve(entry.Name), firstOf.value(entry.Name));
    }
}

TEST(SnmpMibNames, NamesFromMibFilesComeBesideTheBuiltInOnes) {
    SnmpMibNames names;
    names.setLoaded({
        {QStringLiteral("1.3.6.1.4.1.99999"), QStringLiteral("goodMib"), QStringLiteral("GOOD-MIB")},
        {QStringLiteral("1.3.6.1.4.1.99999.1.300"), QStringLiteral("goodBig"), QStringLiteral("GOOD-MIB")},
        // A file's own copy of a built-in object under another name: the
        // built-in name stays.
        {QStringLiteral("1.3.6.1.2.1.1.1"), QStringLiteral("otherDescr"), QStringLiteral("OTHER-MIB")},
        // The same name again, further on: the first file read keeps it.
        {QStringLiteral("1.3.6.1.4.1.99998"), QStringLiteral("goodMib"), QStringLiteral("LATER-MIB")},
    });
    EXPECT_EQ(names.loadedCount(), 4);
    EXPECT_EQ(names.nameOf(QStringLiteral("1.3.6.1.4.1.99999.1.300.0")).qualifiedText(),
              QStringLiteral("GOOD-MIB::goodBig.0"));
    EXPECT_EQ(names.nameOf(QStringLiteral("1.3.6.1.4.1.99999.2")).qualifiedText(),
              QStringLiteral("GOOD-MIB::goodMib.2"));
    EXPECT_EQ(names.nameOf(QStringLiteral("1.3.6.1.2.1.1.1.0")).qualifiedText(),
              QStringLiteral("SNMPv2-MIB::sysDescr.0"));
    EXPECT_EQ(names.resolve(QStringLiteral("goodBig.0")), QStringLiteral("1.3.6.1.4.1.99999.1.300.0"));
    EXPECT_EQ(names.resolve(QStringLiteral("goodMib")), QStringLiteral("1.3.6.1.4.1.99999"));
    EXPECT_EQ(names.resolve(QStringLiteral("LATER-MIB::goodMib")), QStringLiteral("1.3.6.1.4.1.99998"));
    EXPECT_EQ(names.resolve(QStringLiteral("OTHER-MIB::otherDescr.0")), QStringLiteral("1.3.6.1.2.1.1.1.0"));

    names.setLoaded({});
    EXPECT_EQ(names.nameOf(QStringLiteral("1.3.6.1.4.1.99999.1.300.0")).qualifiedText(),
              QStringLiteral("SNMPv2-SMI::enterprises.99999.1.300.0"));
    EXPECT_EQ(names.resolve(QStringLiteral("goodBig.0")), std::nullopt);
}

}  // namespace
}  // namespace kox
