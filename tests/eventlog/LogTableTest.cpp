#include "LogFixture.h"

#include "common/DateTimeText.h"
#include "eventlog/LogColumnSort.h"
#include "eventlog/LogTable.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace kox::test {
namespace {

// The same table under both schemas: the event log's five columns capped at
// 2001 rows, the tools log's six capped at 1001.
struct SchemaCase {
    const char *name;
    LogSchema (*schema)();
    QStringList headings;
    int maxRows;    // the most rows the list holds
    int afterTrim;  // rows after a row is added to a full list
};

void PrintTo(const SchemaCase &c, std::ostream *os) {
    *os << c.name;
}

const SchemaCase kSchemas[] = {
    {"EventLog", &eventLogSchema,
     QStringList{"Connection Status", "Host", "Description", "Delay ms", "Test Time"}, 2001, 2000},
    {"ToolsLog", &toolsLogSchema, QStringList{"Tool", "Status", "Info", "Host", "Delay", "Current Time"},
     1001, 1001},
};

class LogTableTest : public ::testing::TestWithParam<SchemaCase> {
protected:
    LogTableTest() {
        tester = std::make_unique<QAbstractItemModelTester>(
            &table, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    const LogSchema &schema() const { return table.schema(); }

    // A row for `host` at `time`, its other cells named after their column.
    void add(const QString &host, const QDateTime &time, const QString &delay = QStringLiteral("15")) {
        QStringList cells;
        for (int c = 0; c < schema().columnCount(); ++c) {
            cells << QStringLiteral("c%1").arg(c);
        }
        cells[schema().hostColumn] = host;
        cells[schema().timeColumn] = dateTimeText(time);
        if (schema().delayColumn >= 0) {
            cells[schema().delayColumn] = delay;
        }
        table.addRow(cells);
    }
    // Rows one second apart.
    void add(const QString &host) {
        now = now.addSecs(1);
        add(host, now);
    }

    QStringList hosts() const {
        QStringList out;
        for (int i = 0; i < table.size(); ++i) {
            out << table.cell(i, schema().hostColumn);
        }
        return out;
    }

    QDateTime now{QDate(2026, 3, 14), QTime(9, 30, 0)};
    SortSettings sort;
    LogTable table{GetParam().schema(), sort};
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_P(LogTableTest, HeadingsCellsAndIcons) {
    ASSERT_EQ(table.columnCount(), GetParam().headings.size());
    for (int c = 0; c < table.columnCount(); ++c) {
        EXPECT_EQ(table.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), GetParam().headings[c]);
    }
    table.addRow({QStringLiteral(". Successful     "), QStringLiteral("b"), QStringLiteral("c"),
                  QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"),
                  QStringLiteral("past the end")});
    const QStringList cells =
        QStringList{". Successful     ", "b", "c", "d", "e", "f"}.mid(0, table.columnCount());
    EXPECT_EQ(table.row(0).cells, cells);
    for (int c = 0; c < table.columnCount(); ++c) {
        EXPECT_EQ(table.index(0, c).data().toString(), cells[c]);
    }
    // Only the event log has icons; the success text picks the second.
    const QVariant icon = table.index(0, 0).data(LogTable::IconRole);
    EXPECT_EQ(icon.isValid(), schema().icon != nullptr);
    if (icon.isValid()) {
        EXPECT_EQ(icon.toInt(), 2);
    }
    table.addRow({QStringLiteral("short")});
    EXPECT_EQ(table.row(0).cells.size(), table.columnCount());
}

// Hosts are named by their sequence number. A text sort first puts the list out
// of time order: the cap removes the bottom rows as they stand.
TEST_P(LogTableTest, CapTrimsTheBottomRowsOfTheCurrentOrder) {
    const int full = GetParam().maxRows;
    for (int i = 1; i < full; ++i) {
        add(QString::number(i));
    }
    add(QString::number(full));
    ASSERT_EQ(table.size(), full);
    EXPECT_EQ(table.cell(0, schema().hostColumn), QString::number(full));

    table.sortByText(schema().hostColumn, Qt::AscendingOrder);
    QStringList expected = hosts();
    ASSERT_EQ(expected.constLast(), QStringLiteral("999"));
    add(QStringLiteral("new"));
    ASSERT_EQ(table.size(), GetParam().afterTrim);
    expected = expected.mid(0, GetParam().afterTrim - 1);
    expected.prepend(QStringLiteral("new"));
    EXPECT_EQ(hosts(), expected);
    EXPECT_FALSE(hosts().contains(QStringLiteral("999")));
    EXPECT_TRUE(hosts().contains(QStringLiteral("1")));  // the oldest row stays
}

// Time texts from other months and years: their text order is not their time order.
TEST_P(LogTableTest, TimeSortOrdersByTimeValueAndKeepsTies) {
    const QDateTime base(QDate(2026, 3, 14), QTime(9, 30, 0));
    const struct {
        const char *host;
        QDateTime time;
    } rows[] = {
        {"march", base},
        {"tie1", base.addMonths(-2)},
        {"next year", base.addYears(1)},
        {"tie2", base.addMonths(-2)},
        {"december", base.addMonths(-3)},
    };
    for (const auto &r : rows) {
        add(QString::fromLatin1(r.host), r.time);
    }
    sort.SortSubItem = static_cast<qint16>(schema().timeColumn);
    sort.SortAscending = SortSettings::True;
    table.sortByTime();
    EXPECT_EQ(hosts(), (QStringList{"december", "tie2", "tie1", "march", "next year"}));
    sort.SortAscending = SortSettings::False;
    table.sortByTime();
    EXPECT_EQ(hosts(), (QStringList{"next year", "march", "tie2", "tie1", "december"}));

    table.restoreNewestFirst();
    EXPECT_EQ(hosts(), (QStringList{"next year", "march", "tie2", "tie1", "december"}));
    sort.SortAscending = SortSettings::True;
    table.sortByTime();
    table.restoreNewestFirst();
    EXPECT_EQ(hosts(), (QStringList{"next year", "march", "tie2", "tie1", "december"}));
}

TEST_P(LogTableTest, SortsKeepPersistentIndexesOnTheirRows) {
    add(QStringLiteral("b"), now.addSecs(1), QStringLiteral("300"));
    add(QStringLiteral("a"), now.addSecs(2), QStringLiteral("> 2000"));
    add(QStringLiteral("C"), now.addSecs(3), QString());
    const QPersistentModelIndex hostOfB(table.index(2, schema().hostColumn));

    sort.SortAscending = SortSettings::True;
    table.sortByDelay();
    // By delay where the schema has a delay column; otherwise nothing moves.
    const bool byDelay = schema().delayColumn >= 0;
    EXPECT_EQ(hosts(), (byDelay ? QStringList{"C", "b", "a"} : QStringList{"C", "a", "b"}));
    EXPECT_EQ(hostOfB.row(), byDelay ? 1 : 2);

    table.sortByText(schema().hostColumn, Qt::AscendingOrder);
    EXPECT_EQ(hosts(), (QStringList{"a", "b", "C"}));  // case does not count
    EXPECT_EQ(hostOfB.row(), 1);
    table.sortByText(schema().hostColumn, Qt::DescendingOrder);
    EXPECT_EQ(hosts(), (QStringList{"C", "b", "a"}));
    sort.SortSubItem = static_cast<qint16>(schema().timeColumn);
    table.sortByTime();
    EXPECT_EQ(hosts(), (QStringList{"b", "a", "C"}));
    EXPECT_EQ(hostOfB.row(), 0);
    EXPECT_EQ(hostOfB.data().toString(), QStringLiteral("b"));

    table.clear();
    EXPECT_EQ(table.size(), 0);
    EXPECT_FALSE(hostOfB.isValid());
}

// Every heading click inverts the shared direction, text columns included: two
// text clicks and a time click sort by time as one time click would.
TEST_P(LogTableTest, HeadingClicksShareTheDirection) {
    add(QStringLiteral("b"));
    add(QStringLiteral("c"));
    add(QStringLiteral("a"));
    LogColumnSort columns(table, sort);
    const int timeHeading = schema().timeColumn + 1;
    const int textHeading = schema().hostColumn + 1;

    sort.SortSubItem = 0;
    columns.columnClicked(timeHeading);
    EXPECT_EQ(sort.SortSubItem, schema().timeColumn);
    EXPECT_EQ(hosts(), (QStringList{"b", "c", "a"}));  // oldest first
    EXPECT_EQ(columns.sortOrder(), Qt::AscendingOrder);

    columns.columnClicked(textHeading);
    EXPECT_EQ(hosts(), (QStringList{"a", "b", "c"}));
    columns.columnClicked(textHeading);
    EXPECT_EQ(hosts(), (QStringList{"c", "b", "a"}));
    columns.columnClicked(timeHeading);
    EXPECT_EQ(hosts(), (QStringList{"a", "c", "b"}));  // newest first, as a second time click gives
    EXPECT_EQ(columns.sortColumn(), schema().timeColumn);

    columns.columnClicked(0);
    columns.columnClicked(schema().columnCount() + 1);
    EXPECT_EQ(hosts(), (QStringList{"a", "c", "b"}));
}

INSTANTIATE_TEST_SUITE_P(Schemas, LogTableTest, ::testing::ValuesIn(kSchemas),
                         [](const ::testing::TestParamInfo<SchemaCase> &info) { return info.param.name; });

}  // namespace
}  // namespace kox::test
