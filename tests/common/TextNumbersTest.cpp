#include "common/TextNumbers.h"

#include <gtest/gtest.h>

namespace kox {
namespace {

struct LeadingCase {
    const char *text;
    double value;
};

TEST(TextNumbers, LeadingNumberReadsThePrefix) {
    const LeadingCase cases[] = {
        {"2000", 2000}, {"80x", 80},   {"12.5", 12.5}, {"  7 apples", 7}, {"-3", -3}, {"abc", 0}, {"", 0},
        {".5", 0.5},    {"1e3", 1000}, {"1e", 1},      {"+4.25kg", 4.25}, {"- 4", 0}, {"5.", 5},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
    }
}

TEST(TextNumbers, LeadingIntegerAndWholeNumber) {
    EXPECT_EQ(leadingInteger(QStringLiteral("40000x")), 40000);
    EXPECT_EQ(leadingInteger(QStringLiteral(" -12")), -12);
    EXPECT_FALSE(leadingInteger(QStringLiteral("x1")).has_value());
    EXPECT_FALSE(leadingInteger(QStringLiteral("")).has_value());
    EXPECT_EQ(leadingInteger(QStringLiteral("99999999999999999999999")), std::numeric_limits<qint64>::max());

    EXPECT_EQ(wholeNumber(QStringLiteral(" 12.5 ")), 12.5);
    EXPECT_FALSE(wholeNumber(QStringLiteral("80x")).has_value());
    EXPECT_FALSE(wholeNumber(QStringLiteral("")).has_value());
}

TEST(TextNumbers, RoundsHalvesToEven) {
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_EQ(roundHalfEven(12.5), 12);
    EXPECT_EQ(roundHalfEven(12.51), 13);
    EXPECT_DOUBLE_EQ(roundHalfEven(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(roundHalfEven(0.135, 2), 0.14);
    EXPECT_DOUBLE_EQ(roundHalfEven(0.1234, 2), 0.12);
    EXPECT_DOUBLE_EQ(roundHalfEven(1.999, 2), 2.0);
}

}  // namespace
}  // namespace kox
