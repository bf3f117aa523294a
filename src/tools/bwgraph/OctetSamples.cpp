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

std::optional<quint64> wideValue(const QString &text) {
    bool ok = false;
    const quint64 value = text.trimmed().toULongLong(&ok);
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

// The octets counted from `counter1` to `counter2`, modulo the counter's
// width; nothing when either is no number.
std::optional<quint64> octetsBetween(const QString &counter1, const QString &counter2, int counterBits) {
    if (counterBits == OctetSamples::WideBits) {
        const std::optional<quint64> first = wideValue(counter1);
        const std::optional<quint64> second = wideValue(counter2);
        if (!first || !second) {
            return std::nullopt;
        }
        return *second - *first;  // unsigned: modulo 2^64
    }
    const std::optional<qint64> first = counterValue(counter1);
    const std::optional<qint64> second = counterValue(counter2);
    if (!first || !second) {
        return std::nullopt;
    }
    return static_cast<quint64>(((*second - *first) % kCounterModulus + kCounterModulus) % kCounterModulus);
}

// True when `counter2` is below `counter1` (both numbers).
bool dropped(const QString &counter1, const QString &counter2, int counterBits) {
    if (counterBits == OctetSamples::WideBits) {
        const std::optional<quint64> first = wideValue(counter1);
        const std::optional<quint64> second = wideValue(counter2);
        return first && second && *second < *first;
    }
    const std::optional<qint64> first = counterValue(counter1);
    const std::optional<qint64> second = counterValue(counter2);
    return first && second && *second < *first;
}

}  // namespace

double OctetSamples::utilization(const QString &counter1, const QString &counter2,
                                 std::optional<qint64> seconds, const QString &speed, double previous,
                                 int counterBits) {
    // Counters count modulo their width: one that passed its top since the
    // first reading has gone on from 0.
    const std::optional<quint64> octets = octetsBetween(counter1, counter2, counterBits);
    if (!octets) {
        return previous;
    }
    const double product = 800.0 * static_cast<double>(*octets);
    bool speedOk = false;
    const double bitsPerSecond = speed.trimmed().toDouble(&speedOk);
    if (!speedOk || bitsPerSecond == 0.0 || !seconds || *seconds == 0) {
        return product;
    }
    return product / (bitsPerSecond * static_cast<double>(*seconds));
}

bool OctetSamples::counterReset(const QString &counter1, const QString &counter2,
                                std::optional<qint64> seconds, const QString &speed, int counterBits) {
    if (!dropped(counter1, counter2, counterBits)) {
        return false;
    }
    const quint64 wrapped = *octetsBetween(counter1, counter2, counterBits);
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
    Reset = counterReset(Sample1.Counter, Sample2.Counter, seconds, speed, CounterBits);
    if (!Reset) {
        Utilization = utilization(Sample1.Counter, Sample2.Counter, seconds, speed, Utilization, CounterBits);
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
