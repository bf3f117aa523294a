#include "tools/snmp/SnmpTable.h"

#include "SnmpRig.h"

#include "common/SystemClock.h"
#include "support/EventLoop.h"
#include "support/NetNs.h"
#include "support/QtPrinters.h"
#include "support/SnmpAgent.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace kox::test {
namespace {

SnmpBinding binding(const QString &oid, const QString &shown, quint8 type = 0x04) {
    return SnmpBinding{oid, shown, shown, QStringLiteral("STRING"), type};
}

// Rows of a table as "index: cell|cell|...", a missing cell as "-".
QStringList gridOf(const SnmpTable &table) {
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table.columnCount(); ++c) {
            cells << table.value(r, c).value_or(QStringLiteral("-"));
        }
        rows << table.index(r) + QStringLiteral(": ") + cells.join(QLatin1Char('|'));
    }
    return rows;
}

// How a walk reads: which entry, which columns, which rows. The walk's branch
// decides between a table, an entry and a column; numbers order as numbers;
// what is outside the branch or holds no value is left out.
TEST(SnmpTable, AWalkReadsAsTheTableOfItsBranch) {
    const struct {
        const char *name;
        QString branch;
        QList<SnmpBinding> walk;
        QString entry;  // empty: no table
        QStringList columns;
        QStringList grid;
    } cases[] = {
        {"a table: its entry is <table>.1",
         "1.3.6.1.2.1.2.2",
         {binding("1.3.6.1.2.1.2.2.1.1.1", "1"), binding("1.3.6.1.2.1.2.2.1.1.2", "2"),
          binding("1.3.6.1.2.1.2.2.1.2.1", "lo"), binding("1.3.6.1.2.1.2.2.1.2.2", "eth0")},
         "1.3.6.1.2.1.2.2.1",
         {"1", "2"},
         {"1: 1|lo", "2: 2|eth0"}},
        {"a table whose OID ends in 1 (ifXTable)",
         "1.3.6.1.2.1.31.1.1",
         {binding("1.3.6.1.2.1.31.1.1.1.1.1", "lo"), binding("1.3.6.1.2.1.31.1.1.1.1.2", "eth0"),
          binding("1.3.6.1.2.1.31.1.1.1.18.2", "uplink")},
         "1.3.6.1.2.1.31.1.1.1",
         {"1", "18"},
         {"1: lo|-", "2: eth0|uplink"}},
        {"an entry, a column missing for one index",
         "1.3.6.1.2.1.31.1.1.1.",
         {binding("1.3.6.1.2.1.31.1.1.1.1.1", "lo"), binding("1.3.6.1.2.1.31.1.1.1.1.2", "eth0"),
          binding("1.3.6.1.2.1.31.1.1.1.18.2", "uplink")},
         "1.3.6.1.2.1.31.1.1.1",
         {"1", "18"},
         {"1: lo|-", "2: eth0|uplink"}},
        {"one column",
         "1.3.6.1.2.1.2.2.1.2",
         {binding("1.3.6.1.2.1.2.2.1.2.1", "lo"), binding("1.3.6.1.2.1.2.2.1.2.2", "eth0")},
         "1.3.6.1.2.1.2.2.1",
         {"2"},
         {"1: lo", "2: eth0"}},
        {"the first column, its index four parts: addresses stay whole",
         "1.3.6.1.2.1.4.20.1.1",
         {binding("1.3.6.1.2.1.4.20.1.1.10.0.0.1", "10.0.0.1"),
          binding("1.3.6.1.2.1.4.20.1.1.127.0.0.1", "127.0.0.1"),
          binding("1.3.6.1.2.1.4.20.1.1.192.168.1.5", "192.168.1.5")},
         "1.3.6.1.2.1.4.20.1",
         {"1"},
         {"10.0.0.1: 10.0.0.1", "127.0.0.1: 127.0.0.1", "192.168.1.5: 192.168.1.5"}},
        {"an entry whose rows mostly hold several columns, one ragged",
         "1.3.6.1.2.1.4.20.1",
         {binding("1.3.6.1.2.1.4.20.1.1.10.0.0.1", "10.0.0.1"),
          binding("1.3.6.1.2.1.4.20.1.1.127.0.0.1", "127.0.0.1"),
          binding("1.3.6.1.2.1.4.20.1.1.192.168.1.5", "192.168.1.5"),
          binding("1.3.6.1.2.1.4.20.1.2.10.0.0.1", "2"), binding("1.3.6.1.2.1.4.20.1.2.127.0.0.1", "1")},
         "1.3.6.1.2.1.4.20.1",
         {"1", "2"},
         {"10.0.0.1: 10.0.0.1|2", "127.0.0.1: 127.0.0.1|1", "192.168.1.5: 192.168.1.5|-"}},
        {"indexes and columns in number order, components above 2^32 too",
         "1.3.6.1.4.1.99.1",
         {binding("1.3.6.1.4.1.99.1.1.10", "j"), binding("1.3.6.1.4.1.99.1.1.9", "i"),
          binding("1.3.6.1.4.1.99.1.1.99999999999", "big"), binding("1.3.6.1.4.1.99.1.10.9", "x"),
          binding("1.3.6.1.4.1.99.1.2.9", "y")},
         "1.3.6.1.4.1.99.1",
         {"1", "2", "10"},
         {"9: i|y|x", "10: j|-|-", "99999999999: big|-|-"}},
        {"indexes of several lengths (strings with their length first)",
         "1.3.6.1.4.1.8072.1.3.2.4",
         {binding("1.3.6.1.4.1.8072.1.3.2.4.1.2.2.97.98.1", "ab 1"),
          binding("1.3.6.1.4.1.8072.1.3.2.4.1.2.2.97.98.2", "ab 2"),
          binding("1.3.6.1.4.1.8072.1.3.2.4.1.2.1.122.1", "z 1")},
         "1.3.6.1.4.1.8072.1.3.2.4.1",
         {"2"},
         {"1.122.1: z 1", "2.97.98.1: ab 1", "2.97.98.2: ab 2"}},
        {"outside the branch, exceptions, error NULLs and repeats left out",
         "1.3.6.1.2.1.2.2.1.2",
         {binding("1.3.6.1.2.1.2.2.1.2.1", "lo"), binding("1.3.6.1.2.1.2.2.1.2.1", "again"),
          binding("1.3.6.1.2.1.2.2.1.3.1", "24"), binding("1.3.6.1.2.1.2.2.1.2.2", "NULL "),
          binding("1.3.6.1.2.1.2.2.1.2.3", "endOfMibView", 0x82)},
         "1.3.6.1.2.1.2.2.1",
         {"2"},
         {"1: lo"}},
        {"a group of scalars and a table: no table",
         "1.3.6.1.2.1.2",
         {binding("1.3.6.1.2.1.2.1.0", "2"), binding("1.3.6.1.2.1.2.2.1.1.1", "1"),
          binding("1.3.6.1.2.1.2.2.1.1.2", "2")},
         "",
         {},
         {}},
        {"no object", "1.3.6.1.2.1.2.2", {}, "", {}, {}},
        {"a table with an object beside its entry: no reading fits",
         "1.3.6.1.2.1.4.20",
         {binding("1.3.6.1.2.1.4.20.1.1.10.0.0.1", "10.0.0.1"), binding("1.3.6.1.2.1.4.20.2.0", "x")},
         "",
         {},
         {}},
        {"columns that share no index are no table",
         "1.3.6.1.4.1.99.1",
         {binding("1.3.6.1.4.1.99.1.1.5", "a"), binding("1.3.6.1.4.1.99.1.2.6", "b")},
         "",
         {},
         {}},
        {"objects without an index", "1.3.6.1.2.1.2.2.1", {binding("1.3.6.1.2.1.2.2.1.5", "x")}, "", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SnmpTable> table = SnmpTable::fromWalk(c.branch, c.walk);
        if (c.entry.isEmpty()) {
            EXPECT_FALSE(table.has_value());
            continue;
        }
        ASSERT_TRUE(table.has_value());
        EXPECT_EQ(table->entryOid(), c.entry);
        QStringList columns;
        for (int i = 0; i < table->columnCount(); ++i) {
            columns << table->column(i);
        }
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(gridOf(*table), c.grid);
    }
}

TEST(SnmpTable, CsvFieldsAreQuotedWhenTheyMustBe) {
    const struct {
        QString text;
        QString field;
    } cases[] = {
        {"eth0", "eth0"},
        {"", ""},
        {" padded ", " padded "},
        {"00 1A 2B 3C 4D 5E", "00 1A 2B 3C 4D 5E"},
        {"Linux 6.1, x86_64", "\"Linux 6.1, x86_64\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"ends in CR\r", "\"ends in CR\r\""},
        {"tab\there", "tab\there"},
        {QString::fromUtf8("Caf\xc3\xa9"), QString::fromUtf8("Caf\xc3\xa9")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CsvField(c.text), c.field) << c.text.toStdString();
    }
}

// The whole grid and a choice of it; an empty value is "" and a missing one
// an empty field; a namer's titles replace the numbers where it has one.
TEST(SnmpTable, CsvHoldsTheHeadingsAndOneRecordARow) {
    const std::optional<SnmpTable> table = SnmpTable::fromWalk(
        QStringLiteral("1.3.6.1.2.1.2.2"),
        {binding("1.3.6.1.2.1.2.2.1.2.1", "lo"), binding("1.3.6.1.2.1.2.2.1.2.2", "eth0, \"up\""),
         binding("1.3.6.1.2.1.2.2.1.6.1", ""), binding("1.3.6.1.2.1.2.2.1.8.2", "1")});
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->csv(), QStringLiteral("Index,2,6,8\r\n"
                                           "1,lo,\"\",\r\n"
                                           "2,\"eth0, \"\"up\"\"\",,1\r\n"));
    const SnmpTable::ColumnNamer names = [](const QString &oid) {
        return oid == QLatin1String("1.3.6.1.2.1.2.2.1.2") ? QStringLiteral("ifDescr") : QString();
    };
    EXPECT_EQ(table->headings(names), QStringList({"Index", "ifDescr", "6", "8"}));
    EXPECT_EQ(table->csv(names, {1}, {3, 0}), QStringLiteral("Index,8\r\n2,1\r\n"));
    EXPECT_EQ(table->csv(names, {0, 1}, {1}), QStringLiteral("ifDescr\r\nlo\r\n\"eth0, \"\"up\"\"\"\r\n"));
}

// A script for the agent's extension table, whose output holds a comma, a
// quote and a line end.
const QByteArray kExtendScript = "#!/bin/sh\nprintf 'speed, duplex\\n\"full\"\\n'\n";

// Walks of the real agent's tables, as the browser makes them over both
// versions. The agent leaves out one interface's physical address and the
// other's alias, so that rows are ragged.
class SnmpTableAgent : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = std::make_unique<QTemporaryDir>();
        const QString script = dir->filePath(QStringLiteral("kox-extend.sh"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly) || file.write(kExtendScript) != kExtendScript.size()) {
            throw std::runtime_error("cannot write the extension script");
        }
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        net = std::make_unique<NetNs>();
        agent = std::make_unique<SnmpAgent>(
            *net, QStringList{QStringLiteral("view testview excluded .1.3.6.1.2.1.2.2.1.6.1"),
                              QStringLiteral("view testview excluded .1.3.6.1.2.1.31.1.1.1.18.%1")
                                  .arg(SnmpAgent::LinkIfIndex),
                              QStringLiteral("view testview included .1.3.6.1.4.1.8072.1.3.2"),
                              QStringLiteral("extend kox %1").arg(script),
                              QStringLiteral("extend kxlonger %1").arg(script)});
    }
    static void TearDownTestSuite() {
        agent.reset();
        net.reset();
        dir.reset();
    }

    // The browser's Get All of `branch` over `version`; false when it did not end.
    static bool walk(SnmpRig<SystemClock> &rig, const QString &branch, const QString &version) {
        rig.panel.host = agent->address();
        rig.panel.version = version;
        rig.panel.oid = branch;
        rig.start(&SnmpBrowser::GetAll);
        return spinUntil([&] { return rig.done; }, 60s);
    }

    // The value list's rows of a walk by OID: what the browser shows.
    static QMap<QString, QString> shown(const SnmpRig<SystemClock> &rig) {
        QMap<QString, QString> values;
        for (int r = 0; r < rig.browser->values().size(); ++r) {
            values.insert(rig.browser->values().row(r).Oid, rig.browser->values().row(r).Value);
        }
        return values;
    }

    static inline std::unique_ptr<QTemporaryDir> dir;
    static inline std::unique_ptr<NetNs> net;
    static inline std::unique_ptr<SnmpAgent> agent;
};

// Every object the agent's own walk finds (over version 2c its 64-bit
// counters too) has its cell, with the value the browser showed for it; the
// interfaces are the rows; the left-out objects are empty cells.
TEST_F(SnmpTableAgent, InterfaceTablesPivotIntoOneRowPerInterface) {
    const QString ifIndexColumn = QStringLiteral("1.3.6.1.2.1.2.2.1.1");
    QStringList interfaces;
    for (const QString &oid : agent->walkOids(ifIndexColumn)) {
        interfaces << oid.mid(ifIndexColumn.size() + 1);
    }
    ASSERT_GE(interfaces.size(), 2);
    const struct {
        QString branch;
        QString entry;
        QString missing;  // the column left out of the first row that lacks it
        int missingRow;
    } walks[] = {
        {"1.3.6.1.2.1.2.2", "1.3.6.1.2.1.2.2.1", "6", 0},
        {"1.3.6.1.2.1.31.1.1", "1.3.6.1.2.1.31.1.1.1", "18", SnmpAgent::LinkIfIndex - 1},
        {"1.3.6.1.2.1.31.1.1.1", "1.3.6.1.2.1.31.1.1.1", "18", SnmpAgent::LinkIfIndex - 1},
    };
    for (const QString version : {"1", "2c"}) {
        for (const auto &w : walks) {
            SCOPED_TRACE((version + ' ' + w.branch).toStdString());
            SnmpRig<SystemClock> rig;
            ASSERT_TRUE(walk(rig, w.branch, version));
            EXPECT_EQ(rig.browser->lastWalk().Branch, w.branch);
            const std::optional<SnmpTable> table =
                SnmpTable::fromWalk(rig.browser->lastWalk().Branch, rig.browser->lastWalk().Bindings);
            ASSERT_TRUE(table.has_value());
            EXPECT_EQ(table->entryOid(), w.entry);
            QStringList rows;
            for (int r = 0; r < table->rowCount(); ++r) {
                rows << table->index(r);
            }
            EXPECT_EQ(rows, interfaces);

            const QStringList expected =
                version == QLatin1String("1") ? agent->walkOids(w.branch) : agent->bulkWalkOids(w.branch);
            const QMap<QString, QString> values = shown(rig);
            int cells = 0;
            for (int r = 0; r < table->rowCount(); ++r) {
                for (int c = 0; c < table->columnCount(); ++c) {
                    const QString oid = table->columnOid(c) + '.' + table->index(r);
                    const std::optional<QString> &value = table->value(r, c);
                    EXPECT_EQ(value.has_value(), expected.contains(oid)) << oid.toStdString();
                    if (value) {
                        ++cells;
                        EXPECT_EQ(*value, values.value(oid)) << oid.toStdString();
                    }
                }
            }
            EXPECT_EQ(cells, expected.size());
            const int missing = static_cast<int>(table->headings().indexOf(w.missing)) - 1;
            ASSERT_GE(missing, 0);
            EXPECT_FALSE(table->value(w.missingRow, missing).has_value());
            EXPECT_TRUE(table->value(w.missingRow == 0 ? 1 : 0, missing).has_value());
        }
    }
}

// Indexes of several parts: the address table (an address, with a component
// above 127), its address column alone, and the agent's extension tables
// (a name with its length first, and a line number), whose output holds a
// comma, quotes and a line end that the CSV keeps.
TEST_F(SnmpTableAgent, TablesWithIndexesOfSeveralParts) {
    const QStringList addresses{agent->address(), agent->secondAddress(), QStringLiteral("127.0.0.1")};
    for (const QString version : {"1", "2c"}) {
        SCOPED_TRACE(version.toStdString());
        for (const QString branch : {"1.3.6.1.2.1.4.20", "1.3.6.1.2.1.4.20.1.1"}) {
            SnmpRig<SystemClock> rig;
            ASSERT_TRUE(walk(rig, branch, version));
            const std::optional<SnmpTable> table =
                SnmpTable::fromWalk(rig.browser->lastWalk().Branch, rig.browser->lastWalk().Bindings);
            ASSERT_TRUE(table.has_value()) << branch.toStdString();
            EXPECT_EQ(table->entryOid(), QStringLiteral("1.3.6.1.2.1.4.20.1"));
            QStringList rows;
            for (int r = 0; r < table->rowCount(); ++r) {
                rows << table->index(r);
                EXPECT_EQ(table->value(r, 0), table->index(r));
            }
            EXPECT_EQ(rows, addresses);
            // Every address has each column the agent serves.
            EXPECT_EQ(table->columnCount() * 3, rig.browser->lastWalk().Bindings.size());
            EXPECT_EQ(table->columnCount() == 1, branch.endsWith(QLatin1String(".1.1")));
        }

        SnmpRig<SystemClock> rig;
        ASSERT_TRUE(walk(rig, QStringLiteral("1.3.6.1.4.1.8072.1.3.2.3"), version));
        const std::optional<SnmpTable> output =
            SnmpTable::fromWalk(rig.browser->lastWalk().Branch, rig.browser->lastWalk().Bindings);
        ASSERT_TRUE(output.has_value());
        // "kox" and "kxlonger", each with its length first; the first line,
        // the whole output, the number of lines and the exit code.
        EXPECT_EQ(output->csv(),
                  QStringLiteral("Index,1,2,3,4\r\n"
                                 "3.107.111.120,\"speed, duplex\",\"speed, "
                                 "duplex\n\"\"full\"\"\",2,0\r\n"
                                 "8.107.120.108.111.110.103.101.114,\"speed, duplex\",\"speed, "
                                 "duplex\n\"\"full\"\"\",2,0\r\n"));

        ASSERT_TRUE(walk(rig, QStringLiteral("1.3.6.1.4.1.8072.1.3.2.4.1"), version));
        const std::optional<SnmpTable> lines =
            SnmpTable::fromWalk(rig.browser->lastWalk().Branch, rig.browser->lastWalk().Bindings);
        ASSERT_TRUE(lines.has_value());
        EXPECT_EQ(lines->csv(), QStringLiteral("Index,2\r\n"
                                               "3.107.111.120.1,\"speed, duplex\"\r\n"
                                               "3.107.111.120.2,\"\"\"full\"\"\"\r\n"
                                               "8.107.120.108.111.110.103.101.114.1,\"speed, duplex\"\r\n"
                                               "8.107.120.108.111.110.103.101.114.2,\"\"\"full\"\"\"\r\n"));
    }
}

// Clear forgets the walk; a walk of the interfaces group (the number of
// interfaces beside their table) is no table.
TEST_F(SnmpTableAgent, ClearAndAWalkOfAGroupLeaveNoTable) {
    SnmpRig<SystemClock> rig;
    ASSERT_TRUE(walk(rig, QStringLiteral("1.3.6.1.2.1.2.2"), QStringLiteral("2c")));
    EXPECT_TRUE(rig.browser->openTable().has_value());
    rig.browser->Clear();
    EXPECT_TRUE(rig.browser->lastWalk().Bindings.isEmpty());
    EXPECT_FALSE(rig.browser->openTable().has_value());
    ASSERT_EQ(rig.dialogs.shown.size(), 1);
    EXPECT_TRUE(rig.dialogs.shown[0].text.startsWith(QStringLiteral("The last Get All holds no table")));

    ASSERT_TRUE(walk(rig, QStringLiteral("1.3.6.1.2.1.2"), QStringLiteral("2c")));
    EXPECT_FALSE(rig.browser->lastWalk().Bindings.isEmpty());
    EXPECT_FALSE(rig.browser->openTable().has_value());
    EXPECT_EQ(rig.dialogs.shown.size(), 2);
}

}  // namespace
}  // namespace kox::test
