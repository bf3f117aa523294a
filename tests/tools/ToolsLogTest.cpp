#include "common/DateTimeText.h"
#include "common/SimClock.h"
#include "eventlog/LogColumnSort.h"
#include "eventlog/SortSettings.h"
#include "support/QtPrinters.h"
#include "tools/ToolsFrameGeometry.h"
#include "tools/ToolsLog.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace kox::test {
namespace {

using namespace std::chrono_literals;

class ToolsLogTest : public ::testing::Test {
protected:
    QStringList column(int c) const {
        QStringList out;
        for (int row = 0; row < log.size(); ++row) {
            out << log.cell(row, c);
        }
        return out;
    }

    SimClock clock;
    SortSettings sort;
    ToolsLog log{clock, sort};
    QAbstractItemModelTester tester{&log, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(ToolsLogTest, WritelOgPutsTheResultUnderItsCodeOnTop) {
    sort.SortAscending = SortSettings::True;
    log.WritelOg(QStringLiteral("PG"), {QStringLiteral(". Successful     "), QStringLiteral("10.77.0.9"),
                                        QStringLiteral("router.lan"), QStringLiteral("15")});
    log.WritelOg(QStringLiteral("DS"), {QStringLiteral("? Found"), QStringLiteral("10.77.0.20"), {}, {}});
    EXPECT_EQ(log.row(1).cells, (QStringList{"PG", ". Successful     ", "router.lan", "10.77.0.9", "15",
                                             dateTimeText(clock.now())}));
    EXPECT_EQ(column(ToolsLog::ToolColumn), (QStringList{"DS", "PG"}));
    // A tools row leaves the direction the event log's rows reset.
    EXPECT_EQ(sort.SortAscending, SortSettings::True);
}

// Rows that come many a second share the text of their second; each row
// shows the second it was written in, however little or much time passed.
TEST_F(ToolsLogTest, EachRowShowsTheSecondItWasWrittenIn) {
    const Millis pauses[] = {0ms, 998ms, 1ms, 1ms, 999ms, 60000ms, 0ms};
    for (const Millis pause : pauses) {
        clock.advance(pause);
        log.WritelOg(QStringLiteral("SN"), {QStringLiteral("1"), {}, {}, {}});
        EXPECT_EQ(log.cell(0, ToolsLog::TimeColumn), dateTimeText(clock.now())) << clock.monotonic().count();
    }
}

TEST(ToolsLogCapTest, HoldsAtMost1001RowsAndPushesOutTheBottomOne) {
    const struct {
        int before;
        int after;
        bool firstStays;
    } cases[] = {{1000, 1001, true}, {1001, 1001, false}};
    SimClock clock;
    SortSettings sort;
    ToolsLog log(clock, sort);
    for (const auto &c : cases) {
        log.clear();
        for (int i = 1; i <= c.before; ++i) {
            log.WritelOg(QStringLiteral("PS"), {{}, QString::number(i), {}, {}});
        }
        log.WritelOg(QStringLiteral("PS"), {{}, QStringLiteral("new"), {}, {}});
        ASSERT_EQ(log.size(), c.after) << c.before;
        EXPECT_EQ(log.cell(0, ToolsLog::HostColumn), QStringLiteral("new"));
        EXPECT_EQ(log.cell(log.size() - 1, ToolsLog::HostColumn), c.firstStays ? "1" : "2") << c.before;
    }
}

// Rows from other months and years, whose hosts sort in yet another order. Each
// heading click inverts the direction shared with the event log; the text
// columns keep a direction of their own that starts ascending and turns before
// each sort.
TEST_F(ToolsLogTest, HeadingClicksSortByTimeValueOrByText) {
    const QDateTime march(QDate(2026, 3, 14), QTime(9, 30, 0));
    const QStringList oldestFirst{"c", "a", "d", "b"};
    const QStringList newestFirst{"b", "d", "a", "c"};
    const struct {
        QList<int> clicks;
        QStringList hosts;
    } cases[] = {
        {{6}, oldestFirst},
        {{2, 2, 6}, oldestFirst},  // two text clicks leave the shared direction where it was
        {{4, 6}, newestFirst},
        {{6, 6}, newestFirst},
        {{4}, {"d", "c", "b", "a"}},
        {{4, 4}, {"a", "b", "c", "d"}},
    };
    for (const auto &c : cases) {
        SimClock rowsClock(march);
        SortSettings shared;
        ToolsLog rows(rowsClock, shared);
        const std::pair<const char *, QDateTime> written[] = {
            {"c", march},
            {"a", QDateTime(QDate(2026, 10, 2), QTime(8, 0, 0))},
            {"d", QDateTime(QDate(2026, 12, 25), QTime(23, 59, 59))},
            {"b", QDateTime(QDate(2027, 1, 5), QTime(7, 0, 0))},
        };
        for (const auto &[host, when] : written) {
            rowsClock.advance(Millis(rowsClock.now().msecsTo(when)));
            rows.WritelOg(QStringLiteral("PS"), {{}, QString::fromLatin1(host), {}, {}});
        }
        LogColumnSort sorter(rows, shared, Qt::AscendingOrder);
        for (int clicked : c.clicks) {
            sorter.columnClicked(clicked);
        }
        QStringList hosts;
        for (int row = 0; row < rows.size(); ++row) {
            hosts << rows.cell(row, ToolsLog::HostColumn);
        }
        EXPECT_EQ(hosts, c.hosts) << "clicks " << c.clicks.size() << " ending on " << c.clicks.last();
        EXPECT_EQ(shared.SortSubItem, c.clicks.last() == 6 ? 5 : 4);
    }
}

TEST(ToolsFrameGeometryTest, StripAndFramesFollowOnlyAWindowAboveTheLeastSize) {
    const struct {
        QSize window;
        bool follows;
    } cases[] = {
        {{7980, 4440}, true},
        {{601, 1601}, true},
        {{600, 5000}, false},
        {{5000, 1600}, false},
    };
    for (const auto &c : cases) {
        const auto g = ToolsFrameGeometry::forWindow(c.window);
        ASSERT_EQ(g.has_value(), c.follows) << c.window.width() << " x " << c.window.height();
        if (g) {
            EXPECT_EQ(g->tabStrip, c.window - QSize(350, 1000));
            EXPECT_EQ(g->frame, c.window - QSize(750, 1600));
        }
    }
}

}  // namespace
}  // namespace kox::test
