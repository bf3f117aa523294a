#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace kox {

// One reading of an octet counter: the counter's value text and the time it
// was read, in whole seconds of the program's clock. Either may be empty.
struct CounterReading {
    QString Counter;
    std::optional<qint64> Second;

    bool complete() const { return Second.has_value() && !Counter.isEmpty(); }
};

// The two latest readings of one octet counter of an interface (ifOutOctets
// or ifInOctets) and the utilization computed from them, in percent of the
// interface's speed: octets x 8 bits x 100 / (bits per second x seconds).
//
// A reading goes into sample 1 while sample 1 is empty, else into sample 2,
// and the utilization is computed again at each reading. Each step of the
// computation is skipped when it cannot be made: without two counters the
// utilization keeps its previous value; without a speed or an interval (two
// readings in one second) it is the plain 800 x difference. A counter that
// wrapped past 2^32 - 1 since sample 1 is counted modulo 2^32, but only when
// the interface could have sent that much in the interval: a drop that the
// interval cannot explain is a counter that started again from 0 (the agent
// restarted), and that reading is a reset, measured against nothing.
//
// The 64-bit counters (ifHCOutOctets, ifHCInOctets) are read the same way,
// counted modulo 2^64.
class OctetSamples {
public:
    // How many bits the counters hold: 32 for ifOutOctets and ifInOctets, 64
    // for their 64-bit twins.
    static constexpr int NarrowBits = 32;
    static constexpr int WideBits = 64;

    // A reading asks for a fresh one when its utilization is below 0 or above this.
    static constexpr double FreshReadingAbove = 200.0;
    // A tick whose utilization is above this draws no point.
    static constexpr double NoPointAbove = 1000.0;
    // Points are drawn at most this high.
    static constexpr double PointCeiling = 400.0;

    CounterReading Sample1;
    CounterReading Sample2;
    double Utilization = 0.0;
    // The last reading found the counter reset; the utilization kept its value.
    bool Reset = false;
    // The width of the counters recorded.
    int CounterBits = NarrowBits;

    // Records one reading and computes the utilization against `speed`, the
    // interface speed's value text in bits per second.
    void record(const QString &counter, qint64 second, const QString &speed);

    // Sample 2 becomes sample 1; sample 2 is emptied (and Reset cleared).
    void shift();
    // What Stop leaves: no times, and no counter in sample 1.
    void clearForStop();

    // The utilization of `counter2` read `seconds` after `counter1` on an
    // interface of `speed`, or what is left of it when a step cannot be made
    // (see the class comment); `previous` when the counters are not numbers.
    static double utilization(const QString &counter1, const QString &counter2, std::optional<qint64> seconds,
                              const QString &speed, double previous, int counterBits = NarrowBits);
    // True when `counter2`, read `seconds` after `counter1` (at least one), is
    // below it by more than a wrap past the counter's top could explain at `speed` bits
    // per second. Without a speed every drop is a reset; counters that are not
    // numbers are none.
    static bool counterReset(const QString &counter1, const QString &counter2, std::optional<qint64> seconds,
                             const QString &speed, int counterBits = NarrowBits);
    // A utilization that calls for one more reading before it is drawn.
    static bool needsFreshReading(double utilization);
    // The value drawn for a utilization: nothing above NoPointAbove or for no
    // number at all (not finite), at most PointCeiling, at least 0.
    static std::optional<double> pointValue(double utilization);
};

}  // namespace kox
