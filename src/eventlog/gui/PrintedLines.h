#pragma once

#include <QStringList>

class QPainter;
class QPrinter;

namespace kox {

// Prints text lines one below the other with the painter's font, from `top`
// (device units below the top of the printable area) down, going on to a new
// page when a line would not fit. The painter must be active on `printer`.
void printLines(QPrinter &printer, QPainter &painter, const QStringList &lines, qreal top);

// The painter's font at `points` for the printer's resolution.
void setPrintFontSize(QPainter &painter, int points);

}  // namespace kox
