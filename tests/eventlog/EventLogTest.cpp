#include "LogFixture.h"

#include "common/DateTimeText.h"

#include <gtest/gtest.h>

namespace kox::test {
namespace {

using EventLogTest = LogFixture;

TEST_F(EventLogTest, FirstReportBecomesTheTopRowWithTheClocksTime) {
    clock.advance(Millis(2500));
    log.Errorlog({QStringLiteral("X Request Timed Out...."), QStringLiteral("10.77.0.9"),
                  QStringLiteral("Router"), QStringLiteral("> 2000")});

    ASSERT_EQ(log.size(), 1);
    const EventRow &row = log.at(0);
    EXPECT_EQ(row.Status, QStringLiteral("X Request Timed Out...."));
    EXPECT_EQ(row.Host, QStringLiteral("10.77.0.9"));
    EXPECT_EQ(row.Description, QStringLiteral("Router"));
    EXPECT_EQ(row.Delay, QStringLiteral("> 2000"));
    EXPECT_EQ(row.TestTime, dateTimeText(clock.now()));
    EXPECT_EQ(dateTimeFromText(row.TestTime), QDateTime(QDate(2026, 3, 14), QTime(9, 30, 2)));

    const QStringList headings{QStringLiteral("Connection Status"), QStringLiteral("Host"),
                               QStringLiteral("Description"), QStringLiteral("Delay ms"),
                               QStringLiteral("Test Time")};
    ASSERT_EQ(log.columnCount(), headings.size());
    for (int c = 0; c < headings.size(); ++c) {
        EXPECT_EQ(log.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), headings[c]);
        EXPECT_EQ(log.index(0, c).data().toString(), row.cell(c));
    }
}

TEST_F(EventLogTest, IconComesFromTheWholeStatusText) {
    const struct {
        const char *status;
        int icon;
    } cases[] = {
        {". Successful     ", 2},
        {". Successful", 1},
        {".  Successful     ", 1},
        {"P Page Alert", 3},
        {"p page alert", 1},
        {"E Email Alert", 4},
        {"XE Email Error", 1},
        {"XP Page Error", 1},
        {"X Request Timed Out....", 1},
        {"", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        add(QStringLiteral("h"), QString(), 1000, QString::fromLatin1(c.status));
        EXPECT_EQ(log.at(0).Icon, c.icon);
        EXPECT_EQ(log.index(0, 0).data(EventLog::IconRole).toInt(), c.icon);
    }
}

// Hosts are named by their sequence number, so the oldest rows are the lowest numbers.
TEST_F(EventLogTest, CapLetsTheLogReach2001RowsThenTrimsTheTwoOldest) {
    for (int i = 1; i <= 2000; ++i) {
        add(QString::number(i));
    }
    ASSERT_EQ(log.size(), 2000);

    add(QStringLiteral("2001"));
    ASSERT_EQ(log.size(), 2001);
    EXPECT_EQ(log.at(0).Host, QStringLiteral("2001"));
    EXPECT_EQ(log.at(2000).Host, QStringLiteral("1"));

    add(QStringLiteral("2002"));
    ASSERT_EQ(log.size(), 2000);
    EXPECT_EQ(log.at(0).Host, QStringLiteral("2002"));
    EXPECT_EQ(log.at(1999).Host, QStringLiteral("3"));
}

TEST_F(EventLogTest, NextReportUndoesAUserSortBeforeTrimming) {
    for (int i = 1; i <= 2001; ++i) {
        add(QString::number(i));
    }
    log.sortByText(EventLog::HostColumn, Qt::AscendingOrder);
    ASSERT_EQ(log.at(0).Host, QStringLiteral("1"));
    ASSERT_EQ(log.at(1).Host, QStringLiteral("10"));  // text order, not numeric

    add(QStringLiteral("2002"));

    ASSERT_EQ(log.size(), 2000);
    for (int i = 0; i < log.size(); ++i) {
        ASSERT_EQ(log.at(i).Host, QString::number(2002 - i)) << "row " << i;
    }
}

TEST_F(EventLogTest, RowsOfOneSecondStayNewestFirst) {
    add(QStringLiteral("a"), QStringLiteral("15"), 1000);
    add(QStringLiteral("b"), QStringLiteral("15"), 100);
    add(QStringLiteral("c"), QStringLiteral("15"), 1000);
    EXPECT_EQ(hosts(), (QStringList{"c", "b", "a"}));

    // Many rows of one second, turned oldest first by a "Test Time" click: the
    // next report must give back exactly the order they arrived in.
    QStringList expected{"c", "b", "a"};
    for (int i = 0; i < 40; ++i) {
        add(QStringLiteral("s%1").arg(i), QStringLiteral("15"), i == 0 ? 1000 : 10);
        expected.prepend(QStringLiteral("s%1").arg(i));
    }
    sort.SortAscending = SortSettings::True;
    log.sortByTime();
    ASSERT_EQ(log.at(0).Host, QStringLiteral("b"));  // "a" and "b" share a second
    ASSERT_EQ(log.at(1).Host, QStringLiteral("a"));

    add(QStringLiteral("last"));
    expected.prepend(QStringLiteral("last"));
    EXPECT_EQ(hosts(), expected);
    EXPECT_EQ(sort.SortAscending, SortSettings::False);
    EXPECT_EQ(sort.SortSubItem, 4);
}

// A wall clock set back puts an older time on top; the next report sorts it in.
TEST(EventLogClockTest, ReportAfterTheClockWentBackIsSortedInByTheNextOne) {
    struct WallClock final : Clock {
        QDateTime t = QDateTime(QDate(2026, 3, 14), QTime(12, 0, 0));
        Millis monotonic() const override { return Millis(0); }
        QDateTime now() const override { return t; }
        TimerId callAfter(Millis, std::function<void()>) override { return 0; }
        void cancel(TimerId) override {}
    } wall;
    EventLog log(wall);
    const auto report = [&](const char *host, int minutes) {
        wall.t = QDateTime(QDate(2026, 3, 14), QTime(12, minutes, 0));
        log.Errorlog({QStringLiteral("X"), QString::fromLatin1(host), {}, {}});
    };
    report("12:10", 10);
    report("12:20", 20);
    report("12:15", 15);  // clock set back
    EXPECT_EQ(log.at(0).Host, QStringLiteral("12:15"));
    report("12:30", 30);
    QStringList hosts;
    for (int i = 0; i < log.size(); ++i) {
        hosts << log.at(i).Host;
    }
    EXPECT_EQ(hosts, (QStringList{"12:30", "12:20", "12:15", "12:10"}));
}

TEST_F(EventLogTest, SortsKeepSelectionOnTheSameRows) {
    add(QStringLiteral("b"), QStringLiteral("300"));
    add(QStringLiteral("a"), QStringLiteral("> 2000"));
    add(QStringLiteral("c"), QString());
    const QPersistentModelIndex hostOfB(log.index(2, EventLog::HostColumn));

    sort.SortAscending = SortSettings::True;
    log.sortByDelay();
    EXPECT_EQ(hosts(), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(hostOfB.data().toString(), QStringLiteral("b"));
    EXPECT_EQ(hostOfB.row(), 1);

    log.sortByText(EventLog::HostColumn, Qt::DescendingOrder);
    EXPECT_EQ(hosts(), (QStringList{"c", "b", "a"}));
    log.sortByText(EventLog::HostColumn, Qt::AscendingOrder);
    EXPECT_EQ(hosts(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(hostOfB.row(), 1);

    log.clear();
    EXPECT_EQ(log.size(), 0);
    EXPECT_FALSE(hostOfB.isValid());
}

}  // namespace
}  // namespace kox::test
