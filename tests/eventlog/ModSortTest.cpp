#include "common/DateTimeText.h"
#include "eventlog/ModSort.h"

#include <gtest/gtest.h>

namespace kox {
namespace {

int sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(ModSortTest, DelayRanks) {
    const struct {
        const char *delay;
        qint64 rank;
    } cases[] = {
        {"", 0},      {">2000", 10000}, {"> 2000", 10000}, {"> 50", 10000}, {">", 10000}, {" 15", 20000},
        {" ", 20000}, {"1500", 1500},   {"0", 0},          {"12.5", 12},    {"13.5", 14}, {"15 ", 15},
        {"-3", -3},   {"Com 1", 0},     {"abc", 0},        {"80x", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(delaySortKey(QString::fromLatin1(c.delay)), c.rank) << '"' << c.delay << '"';
    }
}

TEST(ModSortTest, CompareByDelayFollowsTheSharedDirection) {
    const struct {
        const char *first;
        const char *second;
        int ascending;  // sign of the result while sorting ascending
    } cases[] = {
        {"> 2000", "1500", 1},  // a timeout ranks above any answer below 10000
        {"", "15", -1},         // an e-mail alert row sorts first ascending
        {"> 50", "9999", 1},   {"> 50", "10000", 0}, {" 7", "> 2000", 1},
        {"15", "15", 0},       {"Com 1", "", 0},     {"2", "10", -1},
    };
    SortSettings up{SortSettings::True, 4};
    SortSettings down{SortSettings::False, 4};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " vs " + c.second);
        const QString a = QString::fromLatin1(c.first);
        const QString b = QString::fromLatin1(c.second);
        EXPECT_EQ(sign(CompareByDelay(a, b, up)), c.ascending);
        EXPECT_EQ(sign(CompareByDelay(a, b, down)), -c.ascending);
    }
}

TEST(ModSortTest, CompareByTimeParsesTheTimeTexts) {
    const QDateTime base(QDate(2026, 3, 14), QTime(9, 30, 0));
    const QString t0 = dateTimeText(base);
    const QString t1 = dateTimeText(base.addSecs(1));
    const QString nextYear = dateTimeText(base.addYears(1).addMonths(-2));
    // Past the first 31 characters nothing counts.
    const QString padded = t1 + QString(31 - t1.size(), QLatin1Char(' ')) + QStringLiteral("1999");
    const struct {
        QString first;
        QString second;
        int ascending;
    } cases[] = {
        {t0, t1, -1},
        {t1, t0, 1},
        {t0, t0, 0},
        {t0, nextYear, -1},  // dates compare as dates, not as texts
        {QString(), t0, -1},
        {QStringLiteral("not a time"), t0, -1},
        {QStringLiteral("not a time"), QString(), 0},
        {padded, t1, 0},
    };
    SortSettings up{SortSettings::True, 4};
    SortSettings down{SortSettings::False, 4};
    for (const auto &c : cases) {
        SCOPED_TRACE((c.first + QStringLiteral(" vs ") + c.second).toStdString());
        EXPECT_EQ(sign(CompareByTime(c.first, c.second, up)), c.ascending);
        EXPECT_EQ(sign(CompareByTime(c.first, c.second, down)), -c.ascending);
    }
}

TEST(ModSortTest, RowFormsReadTheConfiguredCells) {
    struct Row {
        QStringList cells;
        QString cell(int i) const { return cells.value(i); }
    };
    const QDateTime base(QDate(2026, 3, 14), QTime(9, 30, 0));
    // Time in cell 5 (as in the tools log), delays in cell 3.
    const Row older{{"a", "b", "c", "300", "x", dateTimeText(base)}};
    const Row newer{{"a", "b", "c", "20", "x", dateTimeText(base.addSecs(60))}};
    SortSettings settings{SortSettings::True, 5};
    EXPECT_LT(CompareByTime(older, newer, settings), 0);
    EXPECT_GT(CompareByDelay(older, newer, settings), 0);
    settings.invertAscending();
    EXPECT_EQ(settings.SortAscending, SortSettings::False);
    EXPECT_GT(CompareByTime(older, newer, settings), 0);
    settings.invertAscending();
    EXPECT_EQ(settings.SortAscending, SortSettings::True);
}

}  // namespace
}  // namespace kox
