#include "eventlog/ModSort.h"

#include "common/DateTimeText.h"
#include "common/TextNumbers.h"

#include <limits>

namespace kox {

namespace {

constexpr qint64 kTimeoutRank = 10000;
constexpr qint64 kBlankLedRank = 20000;
constexpr int kTimeTextLimit = 31;

}  // namespace

qint64 timeSortKey(const QString &text) {
    constexpr qint64 earliest = std::numeric_limits<qint64>::min();
    if (text.isEmpty()) {
        return earliest;
    }
    const QDateTime t = dateTimeFromText(text.left(kTimeTextLimit));
    return t.isValid() ? t.toMSecsSinceEpoch() : earliest;
}

qint64 delaySortKey(const QString &text) {
    if (text.isEmpty()) {
        return 0;
    }
    if (text.front() == QLatin1Char('>')) {
        return kTimeoutRank;
    }
    if (text.front() == QLatin1Char(' ')) {
        return kBlankLedRank;
    }
    const std::optional<double> number = wholeNumber(text);
    return number ? roundHalfEven(*number) : 0;
}

int compareSortKeys(qint64 key1, qint64 key2, const SortSettings &settings) {
    if (key1 == key2) {
        return 0;
    }
    const bool firstIsSmaller = key1 < key2;
    return firstIsSmaller == settings.ascending() ? -1 : 1;
}

int CompareByTime(const QString &time1, const QString &time2, const SortSettings &settings) {
    return compareSortKeys(timeSortKey(time1), timeSortKey(time2), settings);
}

int CompareByDelay(const QString &delay1, const QString &delay2, const SortSettings &settings) {
    return compareSortKeys(delaySortKey(delay1), delaySortKey(delay2), settings);
}

}  // namespace kox
