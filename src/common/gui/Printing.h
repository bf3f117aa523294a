#pragma once

#include "common/RunToken.h"

#include <QStringList>

#include <functional>

#include <qcoro/qcorotask.h>

class QPainter;
class QPrinter;
class QWidget;

namespace kox {

class Dialogs;

// The print commands of the windows: the printer set-up through the program's
// dialogs, preset to landscape, and text lines printed copy by copy.

// Presets `printer` to landscape and lets the user set it up. False when the
// user cancels, or when the caller's run (`token`) has ended by the time the
// dialog closes.
QCoro::Task<bool> setUpPrinter(Dialogs &dialogs, QWidget *parent, RunToken token, QPrinter &printer);

// Prints text lines one below the other with the painter's font, from `top`
// (device units below the top of the printable area) down, going on to a new
// page when a line would not fit. The painter must be active on `printer`.
void printLines(QPrinter &printer, QPainter &painter, const QStringList &lines, qreal top);

// The painter's font at `points` for the printer's resolution.
void setPrintFontSize(QPainter &painter, int points);

// Prints `lines` at 10 points once per copy, each copy a print job of its own;
// the first copy starts a fifteenth of the way down its page, later ones at the
// top. jobDone(copy) follows each job (copy counts from 1). Ends at a job that
// cannot start; returns the number of jobs printed.
int printLineCopies(QPrinter &printer, const QStringList &lines, int copies,
                    const std::function<void(int)> &jobDone = {});

// The whole print command of a text list: the set-up dialog, then the lines
// (read once the dialog has closed) in as many jobs as copies were chosen.
// Nothing is printed, and neither callback is called, when the user cancels or
// the caller's run has ended; returns the number of jobs printed.
QCoro::Task<int> printTextCopies(Dialogs &dialogs, QWidget *parent, RunToken token,
                                 std::function<QStringList()> lines, std::function<void(int)> jobDone = {});

}  // namespace kox
