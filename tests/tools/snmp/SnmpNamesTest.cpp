#include "SnmpRig.h"

#include "common/SystemClock.h"
#include "snmp/SnmpMibFolder.h"
#include "snmp/SnmpNamedValues.h"
#include "store/SettingsStore.h"
#include "support/EventLoop.h"
#include "support/NetNs.h"
#include "support/SnmpAgent.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace kox::test {
namespace {

// A community of the tests' own whose view holds the standard groups the
// agent's default view holds and the agent's own objects: its memory, load
// averages and CPU figures, and the output of a command it runs.
const QString kNamesCommunity = QStringLiteral("kxnames");
const QString kExtendName = QStringLiteral("kxecho");

// Runs one of Debian's command-line tools and returns what it printed.
QString runTool(const QStringList &argv) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(argv.first(), argv.mid(1));
    if (!p.waitForStarted(10000) || !p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        throw std::runtime_error("failed: " + argv.join(' ').toStdString() + ": " +
                                 p.readAllStandardError().toStdString());
    }
    return QString::fromLatin1(p.readAllStandardOutput());
}

class SnmpNamesAgent : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        net = std::make_unique<NetNs>();
        agent = std::make_unique<SnmpAgent>(
            *net, QStringList{
                      QStringLiteral("view kxnames included .1.3.6.1.2.1.1"),
                      QStringLiteral("view kxnames included .1.3.6.1.2.1.2"),
                      QStringLiteral("view kxnames included .1.3.6.1.2.1.4.20"),
                      QStringLiteral("view kxnames included .1.3.6.1.2.1.31.1.1"),
                      QStringLiteral("view kxnames included .1.3.6.1.4.1.2021.4"),
                      QStringLiteral("view kxnames included .1.3.6.1.4.1.2021.10"),
                      QStringLiteral("view kxnames included .1.3.6.1.4.1.2021.11"),
                      QStringLiteral("view kxnames included .1.3.6.1.4.1.8072.1.3.2"),
                      QStringLiteral("rocommunity %1 default -V kxnames").arg(kNamesCommunity),
                      QStringLiteral("extend %1 /bin/echo hello").arg(kExtendName),
                  });
        // The MIB folder Debian's tools read: the agent's own modules, with
        // the modules they import, which Debian does not ship, from ours.
        mibs = std::make_unique<QTemporaryDir>();
        for (const auto &[name, text] : SnmpMibBaseModules()) {
            QFile file(mibs->filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
                throw std::runtime_error("cannot write the base modules");
            }
        }
    }
    static void TearDownTestSuite() {
        agent.reset();
        net.reset();
        mibs.reset();
    }

    SnmpNamesAgent() { rig.panel.host = agent->address(); }

    void run(QCoro::Task<> (SnmpBrowser::*command)()) {
        rig.start(command);
        ASSERT_TRUE(spinUntil([&] { return rig.done; }, 60s));
    }

    // The OIDs of the value rows, oldest first, and their names as the
    // screen's list shows them.
    QStringList walkedOids() const {
        QStringList oids;
        for (int r = rig.browser->values().size() - 1; r >= 0; --r) {
            if (!rig.browser->values().row(r).Oid.isEmpty()) {
                oids << rig.browser->values().row(r).Oid;
            }
        }
        return oids;
    }
    QStringList shownNames() {
        SnmpNamedValues &shown = rig.browser->namedValues();
        QStringList names;
        for (int r = shown.rowCount() - 1; r >= 0; --r) {
            if (!rig.browser->values().row(r).Oid.isEmpty()) {
                names << shown.index(r, SnmpNamedValues::NameColumn).data().toString();
            }
        }
        return names;
    }

    // `snmptranslate -OS -Ob`: the module, the name and the index in numbers.
    static QStringList translated(const QStringList &oids) {
        const QString out = runTool(QStringList{"snmptranslate", "-M", mibs->path() + ":/usr/share/snmp/mibs",
                                                "-m", "ALL", "-OS", "-Ob"} +
                                    oids);
        return out.split('\n', Qt::SkipEmptyParts);
    }

    static inline std::unique_ptr<NetNs> net;
    static inline std::unique_ptr<SnmpAgent> agent;
    static inline std::unique_ptr<QTemporaryDir> mibs;
    SnmpRig<SystemClock> rig;
};

// Walks of the agent name every object: the standard groups by the built-in
// table, which Debian's tools cannot name without the IETF modules it does
// not ship, and the agent's own objects as `snmptranslate` names them.
TEST_F(SnmpNamesAgent, EveryObjectOfAWalkShowsItsName) {
    rig.panel.community = kNamesCommunity;
    rig.panel.version = QStringLiteral("2c");
    rig.panel.oid = QStringLiteral("1.3.6.1.2.1.");
    run(&SnmpBrowser::GetAll);
    const QStringList standard = walkedOids();
    ASSERT_EQ(standard, agent->bulkWalkOids(QStringLiteral("1.3.6.1.2.1")));
    const QStringList standardNames = shownNames();
    ASSERT_EQ(standardNames.size(), standard.size());
    EXPECT_EQ(standardNames.mid(0, 3), QStringList({"sysDescr.0", "sysObjectID.0", "sysUpTime.0"}));
    for (qsizetype i = 0; i < standard.size(); ++i) {
        SCOPED_TRACE(standard[i].toStdString());
        const SnmpOidName name = rig.browser->names().nameOf(standard[i]);
        // An object of its own module, never a bare branch with numbers after it.
        EXPECT_NE(name.Module, QStringLiteral("SNMPv2-SMI"));
        EXPECT_EQ(name.text(), standardNames[i]);
        EXPECT_EQ(rig.browser->oidFor(name.qualifiedText()), standard[i]);
        EXPECT_EQ(rig.browser->oidFor(name.text()), standard[i]);
    }
    // Sub-identifiers above 127: the second address's entries.
    const QString second = QStringLiteral("1.3.6.1.2.1.4.20.1.1.") + agent->secondAddress();
    ASSERT_TRUE(standard.contains(second));
    EXPECT_EQ(rig.browser->names().nameOf(second).text(), "ipAdEntAddr." + agent->secondAddress());

    rig.browser->values().clear();
    rig.panel.oid = QStringLiteral("1.3.6.1.4.1.");
    run(&SnmpBrowser::GetAll);
    const QStringList own = walkedOids();
    ASSERT_GT(own.size(), 20);
    ASSERT_TRUE(std::any_of(own.cbegin(), own.cend(), [](const QString &oid) {
        return oid.startsWith(QStringLiteral("1.3.6.1.4.1.8072.1.3.2.3.1.1.") +
                              QString::number(kExtendName.size()));
    }));
    QStringList ours;
    for (const QString &oid : own) {
        ours << rig.browser->names().nameOf(oid).qualifiedText();
    }
    EXPECT_EQ(ours, translated(own));
}

// A typed name is sent as its numbers: the walk, its rows and its tools-log
// rows are those of the numbers, byte for byte.
TEST_F(SnmpNamesAgent, ATypedNameWalksWhatItsNumbersWalk) {
    for (const char *version : {"1", "2c"}) {
        SCOPED_TRACE(version);
        const auto walk = [&](const QString &oid, QCoro::Task<> (SnmpBrowser::*command)()) {
            auto walked = std::make_unique<SnmpRig<SystemClock>>();
            walked->panel.host = agent->address();
            walked->panel.version = QLatin1String(version);
            walked->panel.oid = oid;
            walked->start(command);
            EXPECT_TRUE(spinUntil([&] { return walked->done; }, 60s));
            return walked;
        };
        for (const auto command : {&SnmpBrowser::GetAll, &SnmpBrowser::GetNext10}) {
            const auto numbers = walk(QStringLiteral("1.3.6.1.2.1.2.2.1.2"), command);
            ASSERT_GT(numbers->values().size(), 2);
            for (const char *typed : {"IF-MIB::ifDescr", "ifDescr", " ifDescr. "}) {
                SCOPED_TRACE(typed);
                const auto named = walk(QLatin1String(typed), command);
                EXPECT_EQ(named->values(), numbers->values());
                EXPECT_EQ(named->oids(), numbers->oids());
                ASSERT_EQ(named->log.size(), numbers->log.size());
                for (qsizetype i = 0; i < numbers->log.size(); ++i) {
                    EXPECT_EQ(named->log[i].cells, numbers->log[i].cells);
                }
                EXPECT_EQ(named->requestsSent(), numbers->requestsSent());
            }
        }
    }

    // One object by its name, and the next ones after it.
    rig.browser->values().clear();
    rig.panel.oid = QStringLiteral("SNMPv2-MIB::sysDescr.0");
    run(&SnmpBrowser::GetCurrent);
    ASSERT_TRUE(spinUntil([&] { return rig.values().size() == 2; }, 10s));
    EXPECT_EQ(rig.browser->values().row(0).Value, SnmpAgent::Description);
    EXPECT_EQ(rig.browser->values().row(0).Oid, QStringLiteral("1.3.6.1.2.1.1.1.0"));
    EXPECT_EQ(rig.panel.oid, QStringLiteral("1.3.6.1.2.1.1.1.0"));
    rig.browser->values().clear();
    rig.panel.oid = QStringLiteral("ifDescr.1");
    run(&SnmpBrowser::GetNext10);
    EXPECT_EQ(rig.oids().mid(rig.oids().size() - 3),
              QStringList({"1.3.6.1.2.1.2.2.1.2.2", "1.3.6.1.2.1.2.2.1.2.1", ""}));

    // A name no module has goes the way of any text that is no OID.
    rig.browser->values().clear();
    rig.panel.oid = QStringLiteral("noSuchObjectName.0");
    EXPECT_EQ(rig.browser->oidNote(rig.panel.oid), QStringLiteral("(no such name in the MIBs)"));
    run(&SnmpBrowser::GetCurrent);
    EXPECT_EQ(rig.values(), QStringList({"Bad MIB", "***"}));
}

void write(const QDir &dir, const QString &name, const QByteArray &text) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The MIB folder: read when the browser opens and when the user chooses one
// (kept in the settings then, and only then), each file that does not parse
// a row and a tools-log row that name it.
TEST(SnmpBrowserMibFolder, ReadsTheFolderAndNamesEachFileThatDoesNotParse) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir folder(dir.filePath(QStringLiteral("mibs")));
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    write(folder, QStringLiteral("GOOD-MIB.txt"), R"(GOOD-MIB DEFINITIONS ::= BEGIN
IMPORTS OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI;
goodRoot OBJECT IDENTIFIER ::= { enterprises 99999 }
goodBig OBJECT-TYPE
    SYNTAX Integer32
    MAX-ACCESS read-only
    STATUS current
    DESCRIPTION "Under a sub-identifier above 127."
    ::= { goodRoot 300 }
END
)");
    write(folder, QStringLiteral("BROKEN-MIB.txt"), R"(BROKEN-MIB DEFINITIONS ::= BEGIN
IMPORTS enterprises FROM SNMPv2-SMI;
brokenRoot OBJECT IDENTIFIER ::= { enterprises
END
)");
    const QString broken = folder.filePath(QStringLiteral("BROKEN-MIB.txt"));

    SnmpRig<SystemClock> rig;
    rig.settings.IniFile = dir.filePath(QStringLiteral("Korvane.ini"));
    // Without the setting nothing is read, and nothing is written.
    rig.build();
    rig.panel.oid = QStringLiteral("goodBig.0");
    EXPECT_EQ(rig.browser->oidFor(rig.panel.oid), rig.panel.oid);
    EXPECT_FALSE(QFile::exists(rig.settings.IniFile));

    WriteMibFolder(rig.settings, folder.path());
    rig.build();
    QSignalSpy read(rig.browser.get(), &SnmpBrowser::namesChanged);
    ASSERT_TRUE(spinUntil([&] { return read.count() == 1; }, 20s));
    EXPECT_EQ(rig.browser->oidFor(QStringLiteral("goodBig.0")), QStringLiteral("1.3.6.1.4.1.99999.300.0"));
    EXPECT_EQ(rig.browser->oidNote(QStringLiteral("1.3.6.1.4.1.99999.300.0")),
              QStringLiteral("GOOD-MIB::goodBig.0"));
    ASSERT_EQ(rig.browser->values().size(), 1);
    const SnmpRow &row = rig.browser->values().row(0);
    EXPECT_EQ(row.Value, QStringLiteral("MIB file not read"));
    EXPECT_EQ(row.Oid, broken);
    EXPECT_TRUE(row.Description.startsWith(QStringLiteral("line 4: "))) << row.Description.toStdString();
    ASSERT_EQ(rig.log.size(), 1);
    EXPECT_EQ(rig.log[0].code, QStringLiteral("SN"));
    EXPECT_EQ(rig.log[0].cells, QStringList({"MIB file not read", broken + ": " + row.Description, "", ""}));

    // The button: a folder chosen is kept and read, and says what it held; a
    // chooser cancelled changes nothing.
    const QString other = dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    write(QDir(other), QStringLiteral("GOOD-MIB.txt"), "GOOD-MIB DEFINITIONS ::= BEGIN\nEND\n");
    rig.dialogs.fileNames.enqueue(other);
    rig.start(&SnmpBrowser::chooseMibFolder);
    ASSERT_TRUE(spinUntil([&] { return rig.done && read.count() == 2; }, 20s));
    EXPECT_EQ(rig.dialogs.fileDialogTitles, QStringList{"Select the MIB Folder"});
    EXPECT_EQ(rig.dialogs.fileDialogStartPaths, QStringList{folder.path()});
    EXPECT_EQ(ReadMibFolder(rig.settings), other);
    EXPECT_EQ(rig.browser->values().row(0).Value, QStringLiteral("MIB folder read"));
    EXPECT_EQ(rig.browser->values().row(0).Oid, other);
    EXPECT_TRUE(rig.browser->values().row(0).Description.startsWith(QStringLiteral("1 module, ")));
    EXPECT_EQ(rig.browser->oidFor(QStringLiteral("goodBig.0")), QStringLiteral("goodBig.0"));
    EXPECT_EQ(rig.log.size(), 1);

    rig.start(&SnmpBrowser::chooseMibFolder);
    ASSERT_TRUE(spinUntil([&] { return rig.done; }, 5s));
    EXPECT_EQ(ReadMibFolder(rig.settings), other);

    // A folder that has gone says so.
    ASSERT_TRUE(QDir(other).removeRecursively());
    rig.build();
    QSignalSpy gone(rig.browser.get(), &SnmpBrowser::namesChanged);
    ASSERT_TRUE(spinUntil([&] { return gone.count() == 1; }, 20s));
    EXPECT_EQ(rig.browser->values().row(0).Value, QStringLiteral("MIB folder not found"));
    EXPECT_EQ(rig.browser->values().row(0).Oid, other);
}

}  // namespace
}  // namespace kox::test
