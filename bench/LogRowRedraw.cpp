// Cost of one event log row with the log window open: the Errorlog call and its
// share of the relayouts and repaints of the list (the rows of one frame are
// drawn together), as the CPU time of the program's thread while rows come one
// a millisecond, as in a pass over many hosts, at several fill levels from an
// empty log to the 2001-row cap, and at the cap with the oldest row selected
// (the rows that trim it must leave the view at its top). Target: at most
// 0.2 ms per row at every level, so that a row costs no more than the list's
// own paint of one row, however full the log is. The window shows the top of
// the list, where new rows arrive, at the size the users guide shows it.

#include "BenchPanel.h"
#include "BenchReport.h"

#include "common/Services.h"
#include "common/SimClock.h"
#include "common/gui/TopInsertListView.h"
#include "eventlog/EventLog.h"
#include "eventlog/gui/FrmLog.h"

#include <QApplication>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <ctime>

namespace {

using kox::bench::cell;
using kox::bench::figure;
using kox::bench::tableRow;

constexpr double kTargetMs = 0.2;
constexpr int kRowsPerLevel = 400;

int painted = 0;

// Counts the list's paints, to know that the rows really were drawn.
class PaintCounter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            ++painted;
        }
        return false;
    }
};

void report(kox::SimClock &clock, kox::EventLog &log, int i) {
    clock.advance(kox::Millis(i % 3 == 0 ? 1000 : 150));
    log.Errorlog({QStringLiteral("X Request Timed Out...."), QStringLiteral("10.77.0.%1").arg(i % 250),
                  QStringLiteral("host %1").arg(i), QStringLiteral("> 2000")});
}

// The CPU time of this thread, in ms.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Handles events until `ms` have passed, sleeping while there are none.
void runFor(int ms) {
    bool due = false;
    QTimer::singleShot(ms, Qt::PreciseTimer, [&due] { due = true; });
    while (!due) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// The CPU time per row of kRowsPerLevel rows coming one a millisecond, the
// drawing of the last frame's rows included.
double msPerRow(kox::SimClock &clock, kox::EventLog &log, int &next, bool &allPainted) {
    const int paintsBefore = painted;
    const double start = threadCpuMs();
    for (int i = 0; i < kRowsPerLevel; ++i) {
        report(clock, log, next++);
        runFor(1);
    }
    runFor(2 * kox::TopInsertListView::kFrameMs);
    const double ms = threadCpuMs() - start;
    // Rows over hundreds of frames: the list must have been drawn in most of them.
    allPainted &= painted - paintsBefore >= kRowsPerLevel / kox::TopInsertListView::kFrameMs / 2;
    return ms / kRowsPerLevel;
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    kox::SimClock clock;
    kox::SortSettings sort;
    kox::EventLog log(clock, sort);
    kox::bench::NoDialogs dialogs;
    kox::Services services{clock, dialogs};
    kox::FrmLog window(services, log, sort);
    PaintCounter counter;
    window.list()->viewport()->installEventFilter(&counter);
    window.resize(733, 400);
    window.show();
    QCoreApplication::processEvents();

    bool ok = true;
    bool allPainted = true;
    int next = 0;
    const struct {
        const char *name;
        int rowsBefore;
        bool oldestSelected;  // a row clicked long ago, now the oldest: the next rows trim it
    } levels[] = {{"empty log", 0, false},
                  {"1000 rows", 1000, false},
                  {"at the cap", kox::EventLog::kTrimAbove, false},
                  {"at the cap, the oldest row selected", kox::EventLog::kTrimAbove, true}};
    QTreeView *list = window.list();
    for (const auto &level : levels) {
        while (log.size() < level.rowsBefore) {
            report(clock, log, next++);
        }
        if (level.oldestSelected) {
            // Clicked, then the list scrolled back to its top, where rows come.
            list->setCurrentIndex(log.index(log.size() - 1, 0));
            list->verticalScrollBar()->setValue(0);
        }
        QCoreApplication::processEvents();
        const double ms = msPerRow(clock, log, next, allPainted);
        ok &=
            figure(ms <= kTargetMs,
                   "log-row-with-window, %s: %.4f ms CPU per row, rows one a millisecond (target <= %.1f ms)",
                   level.name, ms, kTargetMs);
        tableRow(ms <= kTargetMs, cell("Event-log row with the log window open, %s", level.name),
                 cell("<= %.1f ms CPU", kTargetMs), cell("%.4f ms", ms));
        if (list->verticalScrollBar()->value() != 0) {
            ok = kox::bench::invalid("the list left its top (%s)", level.name);
        }
    }
    if (!allPainted) {
        ok = kox::bench::invalid("rows were added without the list painting them");
    }
    if (log.size() > kox::EventLog::kTrimAbove + 1) {
        ok = kox::bench::invalid("the log holds %d rows, past its cap", log.size());
    }
    return ok ? 0 : 1;
}
