#include "eventlog/AxisLabelSpacing.h"

#include <gtest/gtest.h>

namespace kox::test {
namespace {

// The room along the axis decides how many labels there are, and the labels
// then stand evenly apart from the first point on.
TEST(AxisLabelSpacing, LabelsWhatFitsEvenlyApart) {
    const struct {
        const char *name;
        qreal axisWidth;
        int labelWidth;
        int gap;
        int points;
        QList<int> labelled;
    } cases[] = {
        {"room for all", 500, 40, 10, 6, {0, 1, 2, 3, 4, 5}},
        {"the gap counts", 300, 40, 10, 6, {0, 1, 2, 3, 4, 5}},
        {"one short of six", 299, 40, 10, 6, {0, 2, 4}},
        {"every third", 100, 40, 10, 6, {0, 3}},
        {"no room still labels the first", 0, 40, 10, 6, {0}},
        {"a label without width", 5, 0, 0, 3, {0, 1, 2}},
        {"no points", 500, 40, 10, 0, {}},
        {"more room than points", 5000, 40, 10, 2, {0, 1}},
        {"many points", 250, 40, 10, 23, {0, 5, 10, 15, 20}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labelledPoints(c.points, labelsThatFit(c.axisWidth, c.labelWidth, c.gap)), c.labelled);
    }
    EXPECT_EQ(labelledPoints(5, 0), QList<int>{});
}

}  // namespace
}  // namespace kox::test
