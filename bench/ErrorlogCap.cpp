// Cost of one event log row at the 2001-row cap, where every report restores
// newest-first order and trims the oldest rows: target at most 0.2 ms per row,
// with and without the log window's list attached. A report right after a
// user's column sort (the log then really needs re-sorting) is measured too,
// for information.

#include "BenchPanel.h"
#include "BenchReport.h"

#include "common/Services.h"
#include "common/SimClock.h"
#include "eventlog/EventLog.h"
#include "eventlog/gui/FrmLog.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

using kox::bench::cell;
using kox::bench::figure;
using kox::bench::tableRow;

constexpr double kTargetMs = 0.2;
constexpr int kRows = 5000;

void report(kox::SimClock &clock, kox::EventLog &log, int i) {
    // Some rows share a second, as the checks of a fast pass do.
    clock.advance(kox::Millis(i % 3 == 0 ? 1000 : 150));
    log.Errorlog({QStringLiteral("X Request Timed Out...."), QStringLiteral("10.77.0.%1").arg(i % 250),
                  QStringLiteral("host %1").arg(i), QStringLiteral("> 2000")});
}

double msPerRow(kox::SimClock &clock, kox::EventLog &log, int rows, bool userSortFirst) {
    QElapsedTimer timer;
    qint64 spent = 0;
    for (int i = 0; i < rows; ++i) {
        if (userSortFirst) {
            log.sortByText(kox::EventLog::HostColumn, Qt::AscendingOrder);
        }
        timer.start();
        report(clock, log, i);
        spent += timer.nsecsElapsed();
        if (i % 50 == 0) {
            QCoreApplication::processEvents();
        }
    }
    return static_cast<double>(spent) / 1e6 / rows;
}

// The figures only count if the log kept its cap and its order meanwhile.
bool capAndOrderKept(const kox::EventLog &log) {
    if (log.size() < kox::EventLog::kTrimAbove || log.size() > kox::EventLog::kTrimAbove + 1) {
        return kox::bench::invalid("the log holds %d rows (expected 2000 or 2001)", log.size());
    }
    for (int r = 1; r < log.size(); ++r) {
        if (log.at(r - 1).TimeKey < log.at(r).TimeKey) {
            return kox::bench::invalid("row %d is newer than row %d", r, r - 1);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    kox::SimClock clock;
    kox::SortSettings sort;
    kox::EventLog log(clock, sort);
    for (int i = 0; i < kox::EventLog::kTrimAbove; ++i) {
        report(clock, log, i);
    }

    bool ok = true;
    const double bare = msPerRow(clock, log, kRows, false);
    ok &= capAndOrderKept(log);
    kox::bench::NoDialogs dialogs;
    kox::Services services{clock, dialogs};
    kox::FrmLog window(services, log, sort);
    window.show();
    QCoreApplication::processEvents();
    const double shown = msPerRow(clock, log, kRows, false);
    ok &= capAndOrderKept(log);
    const double afterSort = msPerRow(clock, log, 200, true);
    ok &= capAndOrderKept(log);

    ok &= figure(bare <= kTargetMs, "errorlog-at-cap: %.4f ms per row (target <= %.1f ms)", bare, kTargetMs);
    ok &= figure(shown <= kTargetMs, "errorlog-at-cap, log window shown: %.4f ms per row (target <= %.1f ms)",
                 shown, kTargetMs);
    figure(true, "errorlog-after-host-column-sort: %.4f ms per row (no target)", afterSort);
    const std::string target = cell("<= %.1f ms per row", kTargetMs);
    tableRow(bare <= kTargetMs, "Event-log row at the cap", target, cell("%.4f ms", bare));
    tableRow(shown <= kTargetMs, "Event-log row at the cap, log window shown", target,
             cell("%.4f ms", shown));
    return ok ? 0 : 1;
}
