#pragma once

#include "eventlog/SortSettings.h"

#include <QString>
#include <QtGlobal>

namespace kox {

// Row comparisons shared by the event log and the tools log. Each returns a
// negative number when the first row sorts before the second, zero when they rank
// equal and a positive number otherwise, under settings.SortAscending.

// Rank of a time cell: milliseconds since the epoch of the local date and time the
// text holds. An empty text, and a text that is not a date and time, rank as the
// earliest possible time (equal to each other). Only the first 31 characters are read.
qint64 timeSortKey(const QString &text);

// Rank of a delay cell: empty is 0, a timeout text (">" first) 10000, a text
// beginning with a blank 20000, a number its value rounded to a whole number.
// Any other text (the pager rows carry "Com " and the port) is not a response
// time and ranks as 0, with the other alert rows.
qint64 delaySortKey(const QString &text);

// Orders two ranks: ascending puts the smaller first, descending the larger.
int compareSortKeys(qint64 key1, qint64 key2, const SortSettings &settings);

// Compares the time texts of two rows (the cells at settings.SortSubItem).
int CompareByTime(const QString &time1, const QString &time2, const SortSettings &settings);

// Compares the delay texts of two rows (the "Delay ms" cells, whatever SortSubItem says).
int CompareByDelay(const QString &delay1, const QString &delay2, const SortSettings &settings);

// Row forms for any row type with cell(index).
template <typename Row>
int CompareByTime(const Row &row1, const Row &row2, const SortSettings &settings) {
    return CompareByTime(row1.cell(settings.SortSubItem), row2.cell(settings.SortSubItem), settings);
}

template <typename Row>
int CompareByDelay(const Row &row1, const Row &row2, const SortSettings &settings) {
    return CompareByDelay(row1.cell(3), row2.cell(3), settings);
}

}  // namespace kox
