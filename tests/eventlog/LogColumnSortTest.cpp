#include "LogFixture.h"

#include "eventlog/LogColumnSort.h"

#include <gtest/gtest.h>

namespace kox::test {
namespace {

class LogColumnSortTest : public LogFixture {
protected:
    LogColumnSortTest() {
        add(QStringLiteral("beta"), QStringLiteral("300"));
        add(QStringLiteral("Alpha"), QStringLiteral("> 2000"));
        add(QStringLiteral("gamma"), QString());
        add(QStringLiteral("delta"), QStringLiteral("15"));
    }
    LogColumnSort columns{log, sort};
};

TEST_F(LogColumnSortTest, DelayAndTimeClicksAlternateFromAscendingAfterANewRow) {
    const struct {
        int column;
        QStringList order;
    } clicks[] = {
        {4, {"gamma", "delta", "beta", "Alpha"}},  // smallest first; the empty delay lowest
        {4, {"Alpha", "beta", "delta", "gamma"}},
        {5, {"beta", "Alpha", "gamma", "delta"}},  // oldest first: the flag is shared
        {5, {"delta", "gamma", "Alpha", "beta"}},
    };
    for (const auto &click : clicks) {
        columns.columnClicked(click.column);
        EXPECT_EQ(hosts(), click.order) << "after a click on column " << click.column;
    }

    // A new row resets the shared direction: the next "Delay ms" click is ascending again.
    add(QStringLiteral("eps"), QStringLiteral("40"));
    columns.columnClicked(4);
    EXPECT_EQ(hosts(), (QStringList{"gamma", "delta", "eps", "beta", "Alpha"}));
    EXPECT_EQ(columns.sortOrder(), Qt::AscendingOrder);
    EXPECT_EQ(columns.sortColumn(), 3);
}

TEST_F(LogColumnSortTest, TextColumnsKeepTheirOwnDirection) {
    columns.columnClicked(2);
    EXPECT_EQ(hosts(), (QStringList{"Alpha", "beta", "delta", "gamma"}));  // case-insensitive
    columns.columnClicked(4);  // the shared flag moves, the text direction does not
    columns.columnClicked(2);
    EXPECT_EQ(hosts(), (QStringList{"gamma", "delta", "beta", "Alpha"}));
    columns.columnClicked(1);  // same status texts: the order stays as it was
    EXPECT_EQ(hosts(), (QStringList{"gamma", "delta", "beta", "Alpha"}));
    EXPECT_EQ(columns.textOrder(), Qt::AscendingOrder);

    add(QStringLiteral("eps"));
    EXPECT_EQ(hosts(), (QStringList{"eps", "delta", "gamma", "Alpha", "beta"}));
}

}  // namespace
}  // namespace kox::test
