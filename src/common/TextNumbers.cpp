#include "common/TextNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kox {

namespace {

int skipBlanks(const QString &text, int i) {
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) {
        ++i;
    }
    return i;
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Length of the longest numeric prefix of text starting at i (sign, digits, point,
// exponent); 0 when no digit is found.
int numericPrefix(const QString &text, int i) {
    const int start = i;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        ++i;
    }
    int digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return 0;
    }
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < text.size() && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-'))) {
            ++j;
        }
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) {
                ++j;
            }
            i = j;
        }
    }
    return i - start;
}

}  // namespace

double leadingNumber(const QString &text) {
    const int start = skipBlanks(text, 0);
    const int len = numericPrefix(text, start);
    if (len == 0) {
        return 0.0;
    }
    bool ok = false;
    const double v = text.mid(start, len).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

std::optional<qint64> leadingInteger(const QString &text) {
    int i = skipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i >= text.size() || !isDigit(text[i])) {
        return std::nullopt;
    }
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const int d = text[i].unicode() - '0';
        value = value > (kMax - d) / 10 ? kMax : value * 10 + d;
    }
    return negative ? -value : value;
}

std::optional<double> wholeNumber(const QString &text) {
    const int start = skipBlanks(text, 0);
    const int len = numericPrefix(text, start);
    if (len == 0 || skipBlanks(text, start + len) != text.size()) {
        return std::nullopt;
    }
    bool ok = false;
    const double v = text.mid(start, len).toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

qint64 roundHalfEven(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    constexpr double kLimit = 9.2e18;
    if (value >= kLimit) {
        return std::numeric_limits<qint64>::max();
    }
    if (value <= -kLimit) {
        return std::numeric_limits<qint64>::min();
    }
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<qint64>(std::nearbyint(value));
}

double roundHalfEven(double value, int decimals) {
    if (!std::isfinite(value)) {
        return value;
    }
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    const double lower = std::floor(scaled);
    // 0.125 * 100 is 12.499999... in binary; a difference this small from the
    // half is a decimal half and goes to the even neighbour.
    if (std::fabs(scaled - lower - 0.5) < 1e-9 * std::max(1.0, std::fabs(scaled))) {
        return (std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0) / scale;
    }
    return std::nearbyint(scaled) / scale;
}

}  // namespace kox
