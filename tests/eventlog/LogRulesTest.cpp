#include "eventlog/LogListLayout.h"
#include "eventlog/LogSchema.h"
#include "eventlog/ResponseGraph.h"

#include <gtest/gtest.h>

namespace kox {
namespace {

TEST(LogListLayoutTest, ListFollowsOnlyWindowsAboveTheMinimum) {
    const struct { int width, height; } untouched[] = {{4800, 6000}, {5000, 6000}, {6000, 4000}, {300, 200}};
    for (const auto &s : untouched) {
        EXPECT_FALSE(logListGeometry(s.width, s.height)) << s.width << "x" << s.height;
    }

    const auto g = logListGeometry(9000, 6000);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->width, 8700);
    EXPECT_EQ(g->height, 5200);
    EXPECT_TRUE(logListGeometry(5001, 4001));
}

TEST(LogListLayoutTest, ColumnsShareTheInsideWidth) {
    EXPECT_EQ(logColumnWidths(8700, eventLogSchema().columnPercents),
              (QList<int>{2175, 1740, 1740, 870, 2175}));
    EXPECT_EQ(logColumnWidths(1000, toolsLogSchema().columnPercents),
              (QList<int>{80, 200, 200, 200, 120, 200}));
    // Rounded down, the columns never add up to more than the width.
    EXPECT_EQ(logColumnWidths(99, eventLogSchema().columnPercents), (QList<int>{24, 19, 19, 9, 24}));
}

TEST(ResponseGraphTest, PlottedValuesAndFootnote) {
    const struct {
        const char *delay;
        double value;
    } cases[] = {{"15", 15},   {"> 2000", 2000}, {">2000", 2000}, {"0", 0},    {"", 0},
                 {"Com 1", 0}, {" 12", 12},      {">", 0},        {"3.5", 3.5}};
    for (const auto &c : cases) {
        EXPECT_EQ(graphValue(QString::fromLatin1(c.delay)), c.value) << '"' << c.delay << '"';
    }
    EXPECT_EQ(graphFootnote(QStringLiteral("2000")),
              QStringLiteral(" Reponse Time in ms    2000 ms Timeout"));
    EXPECT_EQ(graphFootnote(QStringLiteral("750ms")),
              QStringLiteral(" Reponse Time in ms    750 ms Timeout"));
}

}  // namespace
}  // namespace kox
