#include "tools/bwgraph/OctetSamples.h"

#include <gtest/gtest.h>

#include <optional>

namespace kox {
namespace {

const QString kFastEthernet = QStringLiteral("100000000");

TEST(OctetSamplesTest, UtilizationOfTwoCounterReadings) {
    const struct {
        const char *name;
        QString counter1, counter2;
        std::optional<qint64> seconds;
        QString speed;
        double expected;
        int bits = OctetSamples::NarrowBits;
    } cases[] = {
        // 800 x 12,500,000 / (100,000,000 x 10)
        {"12,500,000 octets in 10 s on 100 Mbit/s", "0", "12500000", 10, kFastEthernet, 10.0},
        {"the same on later counters", "4000000000", "4012500000", 10, kFastEthernet, 10.0},
        {"nothing sent", "777", "777", 10, kFastEthernet, 0.0},
        {"312,500,000 octets: 250 %", "0", "312500000", 10, kFastEthernet, 250.0},
        {"1 octet in 2 s on 10 Mbit/s", "5", "6", 2, "10000000", 0.00004},
        // The counter passed 4294967295 and went on from 0: 2,500,000 octets
        // before the top and 10,000,000 after it.
        {"a wrapped counter", "4292467296", "10000000", 10, kFastEthernet, 10.0},
        {"a counter that wrapped to just 0", "4294967295", "0", 1, "800", 1.0},
        // Steps that cannot be made leave what the last one made.
        {"no speed: the plain product", "0", "10", 10, "", 8000.0},
        {"a zero speed: the plain product", "0", "10", 10, "0", 8000.0},
        {"two readings in one second: the plain product", "0", "10", 0, kFastEthernet, 8000.0},
        {"no second time: the plain product", "0", "10", std::nullopt, kFastEthernet, 8000.0},
        {"an agent's error value: the previous utilization", "0", "NULL ", 10, kFastEthernet, 42.0},
        {"no second counter: the previous utilization", "0", "", 10, kFastEthernet, 42.0},
        // 64-bit counters: 5,000,000,000 octets in 10 s on 10 Gbit/s is 40 %,
        // also across 2^32 and near the top, where a 32-bit count would be far off.
        {"64 bits: past 2^32", "1000", "5000001000", 10, "10000000000", 40.0, OctetSamples::WideBits},
        {"64 bits: above 2^63", "18000000000000000000", "18000000005000000000", 10, "10000000000", 40.0,
         OctetSamples::WideBits},
        {"64 bits: wrapped past 2^64 - 1", "18446744073709551615", "4999999999", 10, "10000000000", 40.0,
         OctetSamples::WideBits},
        {"64 bits: an agent's error value", "0", "NULL ", 10, kFastEthernet, 42.0, OctetSamples::WideBits},
        {"32 bits: the same move counted modulo 2^32", "1000", "5000001000", 10, "10000000000",
         800.0 * (5000000000.0 - 4294967296.0) / 1e11},
    };
    for (const auto &c : cases) {
        EXPECT_NEAR(OctetSamples::utilization(c.counter1, c.counter2, c.seconds, c.speed, 42.0, c.bits),
                    c.expected, 1e-9)
            << c.name;
    }
}

TEST(OctetSamplesTest, ADropTheIntervalCannotExplainIsAReset) {
    const struct {
        const char *name;
        QString counter1, counter2;
        std::optional<qint64> seconds;
        QString speed;
        bool reset;
        int bits = OctetSamples::NarrowBits;
    } cases[] = {
        {"a wrap at 10 % of the link", "4292467296", "10000000", 10, kFastEthernet, false},
        // 125,000,000 octets across the top in 10 s: the link's full speed.
        {"a wrap at the link's full speed", "4194967296", "25000000", 10, kFastEthernet, false},
        // 128,750,000 octets: 103 % of what the link carries in 10 s.
        {"a drop that would read as 103 %", "4166217296", "0", 10, kFastEthernet, true},
        {"an agent restart", "4000000000", "1000", 10, kFastEthernet, true},
        {"a small drop", "5000", "4000", 10, kFastEthernet, true},
        {"two readings in one second count as one second", "4294967000", "12499704", 0, kFastEthernet, false},
        {"no speed: any drop", "4294967295", "0", 10, "", true},
        {"a rise", "5", "6", 10, kFastEthernet, false},
        {"the same counter", "5", "5", 10, kFastEthernet, false},
        {"an agent's error value", "5", "NULL ", 10, kFastEthernet, false},
        {"64 bits: a rise past 2^32", "1000", "5000001000", 10, kFastEthernet, false, OctetSamples::WideBits},
        {"64 bits: an agent restart", "5000001000", "1000", 10, kFastEthernet, true, OctetSamples::WideBits},
        {"64 bits: a wrap the link explains", "18446744073709551000", "1000", 10, kFastEthernet, false,
         OctetSamples::WideBits},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(OctetSamples::counterReset(c.counter1, c.counter2, c.seconds, c.speed, c.bits), c.reset)
            << c.name;
    }

    // A reset reading keeps the utilization and is what the next is measured from.
    OctetSamples s;
    s.record(QStringLiteral("4000000000"), 100, kFastEthernet);
    s.record(QStringLiteral("4012500000"), 110, kFastEthernet);
    ASSERT_DOUBLE_EQ(s.Utilization, 10.0);
    s.shift();
    s.record(QStringLiteral("1000"), 120, kFastEthernet);
    EXPECT_TRUE(s.Reset);
    EXPECT_DOUBLE_EQ(s.Utilization, 10.0);
    s.shift();
    EXPECT_FALSE(s.Reset);
    s.record(QStringLiteral("6251000"), 130, kFastEthernet);
    EXPECT_FALSE(s.Reset);
    EXPECT_DOUBLE_EQ(s.Utilization, 5.0);
}

TEST(OctetSamplesTest, WhatATickDrawsOfAUtilization) {
    const struct {
        double utilization;
        bool freshReading;
        std::optional<double> point;
    } cases[] = {
        {10.0, false, 10.0},          {0.0, false, 0.0},
        {200.0, false, 200.0},        {250.0, true, 250.0},
        {400.0, true, 400.0},         {450.0, true, 400.0},
        {1000.0, true, 400.0},        {1000.5, true, std::nullopt},
        {8000.0, true, std::nullopt}, {-5.0, true, 0.0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(OctetSamples::needsFreshReading(c.utilization), c.freshReading) << c.utilization;
        EXPECT_EQ(OctetSamples::pointValue(c.utilization), c.point) << c.utilization;
    }
}

TEST(OctetSamplesTest, ReadingsFillSampleOneThenSampleTwo) {
    OctetSamples s;
    s.record(QStringLiteral("1000"), 100, kFastEthernet);
    EXPECT_TRUE(s.Sample1.complete());
    EXPECT_FALSE(s.Sample2.complete());
    EXPECT_EQ(s.Utilization, 0.0);

    s.record(QStringLiteral("12501000"), 110, kFastEthernet);
    EXPECT_EQ(s.Sample2.Counter, "12501000");
    EXPECT_EQ(s.Sample2.Second, 110);
    EXPECT_DOUBLE_EQ(s.Utilization, 10.0);
    // A fresh reading replaces sample 2 and is measured against sample 1 again.
    s.record(QStringLiteral("25001000"), 120, kFastEthernet);
    EXPECT_DOUBLE_EQ(s.Utilization, 10.0);

    s.shift();
    EXPECT_EQ(s.Sample1.Counter, "25001000");
    EXPECT_EQ(s.Sample1.Second, 120);
    EXPECT_FALSE(s.Sample2.Second.has_value());
    EXPECT_TRUE(s.Sample2.Counter.isEmpty());

    // After Stop the next reading starts sample 1 afresh.
    s.record(QStringLiteral("30001000"), 130, kFastEthernet);
    s.clearForStop();
    s.record(QStringLiteral("5"), 500, kFastEthernet);
    EXPECT_EQ(s.Sample1.Counter, "5");
    EXPECT_EQ(s.Sample1.Second, 500);
    EXPECT_FALSE(s.Sample2.Second.has_value());
}

}  // namespace
}  // namespace kox
