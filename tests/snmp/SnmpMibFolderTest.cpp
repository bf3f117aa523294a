#include "snmp/SnmpMibFolder.h"
#include "snmp/SnmpMibNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace kox {
namespace {

// A vendor's module as they come: imports from the structure of management
// information and its conventions, objects under its enterprise number, one
// under a sub-identifier above 127.
const char kGoodMib[] = R"(GOOD-MIB DEFINITIONS ::= BEGIN
IMPORTS
    MODULE-IDENTITY, OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI
    DisplayString FROM SNMPv2-TC
    CounterBasedGauge64 FROM HCNUM-TC;

goodMib MODULE-IDENTITY
    LAST-UPDATED "202701040000Z"
    ORGANIZATION "Korvane tests"
    CONTACT-INFO "none"
    DESCRIPTION  "A module that parses."
    REVISION     "202701040000Z"
    DESCRIPTION  "The first version."
    ::= { enterprises 99999 }

goodObjects OBJECT IDENTIFIER ::= { goodMib 1 }

goodName OBJECT-TYPE
    SYNTAX      DisplayString
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "A name."
    ::= { goodObjects 1 }

goodBig OBJECT-TYPE
    SYNTAX      CounterBasedGauge64
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "A gauge under a sub-identifier above 127."
    ::= { goodObjects 300 }
END
)";

// A description whose closing quote is missing swallows the rest of the file.
const char kBrokenMib[] = R"(BROKEN-MIB DEFINITIONS ::= BEGIN
IMPORTS
    OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI;

brokenRoot OBJECT IDENTIFIER ::= { enterprises 99998 }

brokenName OBJECT-TYPE
    SYNTAX      Integer32
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "The quote that should end this is missing
    ::= { brokenRoot 1 }
END
)";

// Imports from the broken module (from the part before its fault), and is
// read before it: the broken file's fault is found while this one is read,
// and is still named as the broken file's own.
const char kUserMib[] = R"(A-USER-MIB DEFINITIONS ::= BEGIN
IMPORTS
    OBJECT-TYPE, Integer32 FROM SNMPv2-SMI
    brokenRoot FROM BROKEN-MIB;

userName OBJECT-TYPE
    SYNTAX      Integer32
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "Under the broken module's root."
    ::= { brokenRoot 2 }
END
)";

// Imports from a module that is nowhere to be found.
const char kOrphanMib[] = R"(ORPHAN-MIB DEFINITIONS ::= BEGIN
IMPORTS
    OBJECT-TYPE, Integer32 FROM SNMPv2-SMI
    vendorRoot FROM NO-SUCH-VENDOR-MIB;

orphanName OBJECT-TYPE
    SYNTAX      Integer32
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "Under a root no file defines."
    ::= { vendorRoot 1 }
END
)";

void write(const QDir &dir, const QString &name, const QByteArray &text) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

const SnmpMibEntry *find(const SnmpMibFolder &read, const QString &name) {
    const auto it = std::find_if(read.Entries.cbegin(), read.Entries.cend(),
                                 [&](const SnmpMibEntry &e) { return e.Name == name; });
    return it == read.Entries.cend() ? nullptr : &*it;
}

TEST(SnmpMibFolder, ReadsTheGoodFilesAndNamesEachFileThatDoesNotParse) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    write(dir, QStringLiteral("GOOD-MIB.txt"), kGoodMib);
    write(dir, QStringLiteral("BROKEN-MIB.my"), kBrokenMib);
    write(dir, QStringLiteral("ORPHAN-MIB"), kOrphanMib);
    write(dir, QStringLiteral("A-USER-MIB.txt"), kUserMib);
    // No module at all: passed over without a word.
    write(dir, QStringLiteral("README"), "MIBs of the lab's switches.\n");

    const SnmpMibFolder read = LoadSnmpMibFolder(folder.path());
    EXPECT_FALSE(read.Unreadable);
    EXPECT_EQ(read.Modules, QStringList({"A-USER-MIB", "GOOD-MIB"}));

    ASSERT_EQ(read.Problems.size(), 2);
    EXPECT_EQ(read.Problems[0].File, dir.filePath(QStringLiteral("BROKEN-MIB.my")));
    EXPECT_TRUE(read.Problems[0].Text.startsWith(QStringLiteral("line ")))
        << read.Problems[0].Text.toStdString();
    EXPECT_EQ(read.Problems[1].File, dir.filePath(QStringLiteral("ORPHAN-MIB")));
    EXPECT_TRUE(read.Problems[1].Text.contains(QStringLiteral("NO-SUCH-VENDOR-MIB")))
        << read.Problems[1].Text.toStdString();

    const SnmpMibEntry *big = find(read, QStringLiteral("goodBig"));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Oid, QStringLiteral("1.3.6.1.4.1.99999.1.300"));
    EXPECT_EQ(big->Module, QStringLiteral("GOOD-MIB"));
    EXPECT_EQ(find(read, QStringLiteral("brokenName")), nullptr);
    EXPECT_EQ(find(read, QStringLiteral("orphanName")), nullptr);
    const SnmpMibEntry *user = find(read, QStringLiteral("userName"));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Oid, QStringLiteral("1.3.6.1.4.1.99998.2"));
    // The modules it imports come with it.
    const SnmpMibEntry *enterprises = find(read, QStringLiteral("enterprises"));
    ASSERT_NE(enterprises, nullptr);
    EXPECT_EQ(enterprises->Oid, QStringLiteral("1.3.6.1.4.1"));

    SnmpMibNames names;
    names.setLoaded(read.Entries);
    EXPECT_EQ(names.nameOf(QStringLiteral("1.3.6.1.4.1.99999.1.300.0")).qualifiedText(),
              QStringLiteral("GOOD-MIB::goodBig.0"));
    EXPECT_EQ(names.resolve(QStringLiteral("GOOD-MIB::goodName.0")),
              QStringLiteral("1.3.6.1.4.1.99999.1.1.0"));
    EXPECT_EQ(names.nameOf(QStringLiteral("1.3.6.1.2.1.1.1.0")).qualifiedText(),
              QStringLiteral("SNMPv2-MIB::sysDescr.0"));
}

TEST(SnmpMibFolder, AFolderThatIsNotThereIsUnreadable) {
    QTemporaryDir parent;
    const SnmpMibFolder read = LoadSnmpMibFolder(parent.filePath(QStringLiteral("gone")));
    EXPECT_TRUE(read.Unreadable);
    EXPECT_TRUE(read.Entries.isEmpty());
    EXPECT_TRUE(LoadSnmpMibFolder(QString()).Unreadable);
}

// The system's own MIB folder: the agent's modules parse with the built-in
// modules they import, and name what the built-in table names.
TEST(SnmpMibFolder, TheAgentsModulesOfTheSystemParse) {
    const QString system = QStringLiteral("/usr/share/snmp/mibs");
    ASSERT_TRUE(QDir(system).exists()) << "the snmp package's MIB folder is missing";
    const SnmpMibFolder read = LoadSnmpMibFolder(system);
    EXPECT_TRUE(read.Modules.contains(QStringLiteral("UCD-SNMP-MIB")));
    EXPECT_TRUE(read.Modules.contains(QStringLiteral("NET-SNMP-AGENT-MIB")));
    const SnmpMibEntry *idle = find(read, QStringLiteral("ssCpuIdle"));
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->Oid, SnmpMibNames().resolve(QStringLiteral("ssCpuIdle")));
}

}  // namespace
}  // namespace kox
