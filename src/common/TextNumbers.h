#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace kox {

// The leading number of a text box's text: leading blanks are skipped, then an
// optional sign, digits with at most one decimal point and an optional exponent.
// A text without a leading number reads as 0 ("80x" is 80, "12.5" is 12.5).
double leadingNumber(const QString &text);

// The leading decimal integer of a text (optional sign, then digits), or nothing
// when the text does not start with one after leading blanks. Digits beyond the
// range of qint64 saturate.
std::optional<qint64> leadingInteger(const QString &text);

// The whole text as a number, blanks around it allowed; nothing when any other
// character is present ("80x" and "" give nothing, " 12.5 " gives 12.5).
std::optional<double> wholeNumber(const QString &text);

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
qint64 roundHalfEven(double value);

// Rounds to `decimals` places, halves to even; the decimal halves of binary
// fractions are judged on the shortest decimal text of the value.
double roundHalfEven(double value, int decimals);

}  // namespace kox
