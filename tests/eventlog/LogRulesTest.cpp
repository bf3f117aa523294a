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

// A column that needs more than its share gets it from the others, in
// proportion to their shares; together they stay as wide as the shares.
TEST(LogListLayoutTest, AColumnThatNeedsMoreTakesItFromTheOthers) {
    const QList<int> percents = eventLogSchema().columnPercents;
    const struct {
        const char *what;
        int width;
        QList<int> needs;
        QList<int> widths;
    } cases[] = {
        {"no needs", 1000, {}, {250, 200, 200, 100, 250}},
        {"within the share", 1000, {0, 200, 0, 0, 0}, {250, 200, 200, 100, 250}},
        // 100 more for the host, 25:20:10:25 from the others.
        {"host needs more", 1000, {0, 300, 0, 0, 0}, {219, 300, 175, 88, 218}},
        {"host needs it all", 400, {0, 500, 0, 0, 0}, {0, 400, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        const QList<int> widths = logColumnWidths(c.width, percents, c.needs);
        EXPECT_EQ(widths, c.widths) << c.what;
        int total = 0;
        for (int w : widths) {
            total += w;
        }
        EXPECT_EQ(total, c.width) << c.what;
    }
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

TEST(ResponseGraphTest, TimeAxisShowsTheTimeOfDayAndTheDateWhereItChanges) {
    const QString d1 = QStringLiteral("24/12/2025");
    const QString d2 = QStringLiteral("25/12/2025");
    const auto at = [](const QString &date, const char *time) {
        return date + QLatin1Char(' ') + QLatin1String(time);
    };
    const QStringList evening{at(d1, "23:58:00"), at(d1, "23:59:00"), at(d1, "23:59:30"),
                              at(d2, "00:00:30"), at(d2, "00:01:00"), at(d2, "00:02:00")};
    const struct {
        const char *name;
        QStringList times;
        int maxLabels;
        QList<AxisLabel> labels;
    } cases[] = {
        {"none", {}, 4, {}},
        {"no room", evening, 0, {}},
        {"one point", {at(d1, "9:30:05 AM")}, 3, {{0, "9:30:05 AM\n" + d1}}},
        {"all fit",
         evening,
         6,
         {{0, "23:58:00\n" + d1},
          {1, "23:59:00"},
          {2, "23:59:30"},
          {3, "00:00:30\n" + d2},
          {4, "00:01:00"},
          {5, "00:02:00"}}},
        // Thinned evenly from the first point; the date comes with the first label of a new day.
        {"every second", evening, 3, {{0, "23:58:00\n" + d1}, {2, "23:59:30"}, {4, "00:01:00\n" + d2}}},
        {"room for one", evening, 1, {{0, "23:58:00\n" + d1}}},
        {"same second twice",
         {at(d1, "10:00:00"), at(d1, "10:00:00"), at(d1, "10:00:01")},
         5,
         {{0, "10:00:00\n" + d1}, {1, "10:00:00"}, {2, "10:00:01"}}},
        {"same text twice",
         {at(d1, "10:00:00"), at(d1, "10:00:01"), at(d1, "10:00:01")},
         5,
         {{0, "10:00:00\n" + d1}, {1, "10:00:01"}}},
        {"not a time",
         {QStringLiteral("garbled"), at(d1, "10:00:00")},
         5,
         {{0, "garbled"}, {1, "10:00:00\n" + d1}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<AxisLabel> labels = timeAxisLabels(c.times, c.maxLabels);
        ASSERT_EQ(labels.size(), c.labels.size());
        for (qsizetype i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i].point, c.labels[i].point) << "label " << i;
            EXPECT_EQ(labels[i].text.toStdString(), c.labels[i].text.toStdString()) << "label " << i;
        }
    }
}

}  // namespace
}  // namespace kox
