#include "tools/bwgraph/OctetSamples.h"

#include <algorithm>
#include <cmath>

namespace kox {

namespace {

constexpr qint64 kCounterModulus = Q_INT64_C(1) << 32;

std::optional<qint64> counterValue(const QString &text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

double OctetSamples::utilization(const QString &counter1, const QString &counter2,
                                 std::optional<qint64> seconds, const QString &speed, double previous) {
    const std::optional<qint64> first = counterValue(counter1);
    const std::optional<qint64> second = counterValue(counter2);
    if (!first || !second) {
        return previous;
    }
    // Counters count modulo 2^32: one that passed its top since the first
    // reading has gone on from 0.
    const qint64 octets = ((*second - *first) % kCounterModulus + kCounterModulus) % kCounterModulus;
    const double product = 800.0 * static_cast<double>(octets);
    bool speedOk = false;
    const double bitsPerSecond = speed.trimmed().toDouble(&speedOk);
    if (!speedOk || bitsPerSecond == 0.0 || !seconds || *seconds == 0) {
        return product;
    }
    return product / (bitsPerSecond * static_cast<double>(*seconds));
}

bool OctetSamples::counterReset(const QString &counter1, const QString &counter2,
                                std::optional<qint64> seconds, const QString &speed) {
    const std::optional<qint64> first = counterValue(counter1);
    const std::optional<qint64> second = counterValue(counter2);
    if (!first || !second || *second >= *first) {
        return false;
    }
    const qint64 wrapped = ((*second - *first) % kCounterModulus + kCounterModulus) % kCounterModulus;
    bool speedOk = false;
    const double bitsPerSecond = speed.trimmed().toDouble(&speedOk);
    if (!speedOk || bitsPerSecond <= 0.0) {
        return true;
    }
    // Two readings within one second count as one second apart.
    const double interval = static_cast<double>(std::max<qint64>(seconds.value_or(0), 1));
    return 8.0 * static_cast<double>(wrapped) > bitsPerSecond * interval;
}

void OctetSamples::record(const QString &counter, qint64 second, const QString &speed) {
    if (!Sample1.Second) {
        Sample1.Second = second;
    } else {
        Sample2.Second = second;
    }
    if (Sample1.Counter.isEmpty()) {
        Sample1.Counter = counter;
    } else {
        Sample2.Counter = counter;
    }
    std::optional<qint64> seconds;
    if (Sample1.Second && Sample2.Second) {
        seconds = *Sample2.Second - *Sample1.Second;
    }
    Reset = counterReset(Sample1.Counter, Sample2.Counter, seconds, speed);
    if (!Reset) {
        Utilization = utilization(Sample1.Counter, Sample2.Counter, seconds, speed, Utilization);
    }
}

void OctetSamples::shift() {
    Sample1 = Sample2;
    Sample2 = CounterReading{};
    Reset = false;
}

void OctetSamples::clearForStop() {
    Sample1 = CounterReading{};
    Sample2.Second.reset();
    Reset = false;
}

bool OctetSamples::needsFreshReading(double utilization) {
    return utilization < 0.0 || utilization > FreshReadingAbove;
}

std::optional<double> OctetSamples::pointValue(double utilization) {
    if (!std::isfinite(utilization) || utilization > NoPointAbove) {
        return std::nullopt;
    }
    return std::clamp(utilization, 0.0, PointCeiling);
}

}  // namespace kox
