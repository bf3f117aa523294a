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
        add(QStringLiteral("Gamma"), QString());
        add(QStringLiteral("delta"), QStringLiteral("15"));
    }
    LogColumnSort columns{log, sort};
};

TEST_F(LogColumnSortTest, DelayAndTimeClicksAlternateFromAscendingAfterANewRow) {
    const struct {
        int column;
        QStringList order;
    } clicks[] = {
        {4, {"Gamma", "delta", "beta", "Alpha"}},  // smallest first; the empty delay lowest
        {4, {"Alpha", "beta", "delta", "Gamma"}},
        {5, {"beta", "Alpha", "Gamma", "delta"}},  // oldest first: the flag is shared
        {5, {"delta", "Gamma", "Alpha", "beta"}},
    };
    for (const auto &click : clicks) {
        columns.columnClicked(click.column);
        EXPECT_EQ(hosts(), click.order) << "after a click on column " << click.column;
    }

    // A new row resets the shared direction: the next "Delay ms" click is ascending again.
    add(QStringLiteral("eps"), QStringLiteral("40"));
    columns.columnClicked(4);
    EXPECT_EQ(hosts(), (QStringList{"Gamma", "delta", "eps", "beta", "Alpha"}));
    EXPECT_EQ(columns.sortOrder(), Qt::AscendingOrder);
    EXPECT_EQ(columns.sortColumn(), 3);
}

TEST_F(LogColumnSortTest, TextColumnsKeepTheirOwnDirection) {
    columns.columnClicked(2);
    EXPECT_EQ(hosts(), (QStringList{"Alpha", "beta", "delta", "Gamma"}));  // case does not count
    columns.columnClicked(4);  // the shared flag moves, the text direction does not
    columns.columnClicked(2);
    EXPECT_EQ(hosts(), (QStringList{"Gamma", "delta", "beta", "Alpha"}));
    columns.columnClicked(1);  // same status texts: the order stays as it was
    EXPECT_EQ(hosts(), (QStringList{"Gamma", "delta", "beta", "Alpha"}));
    EXPECT_EQ(columns.textOrder(), Qt::AscendingOrder);

    add(QStringLiteral("eps"));
    EXPECT_EQ(hosts(), (QStringList{"eps", "delta", "Gamma", "Alpha", "beta"}));
}

}  // namespace
}  // namespace kox::test
