// Cost of one event log row with the log window open: the Errorlog call and the
// relayout and repaint of the list it causes, timed together, at several fill
// levels from an empty log to the 2001-row cap. Target: at most 0.2 ms per row
// at every level, so that a row costs no more than the list's own paint of one
// row, however full the log is. The window shows the top of the list, where new
// rows arrive, at the size the users guide shows it.

#include "BenchPanel.h"
#include "BenchReport.h"

#include "common/Services.h"
#include "common/SimClock.h"
#include "eventlog/EventLog.h"
#include "eventlog/gui/FrmLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using kox::bench::figure;

constexpr double kTargetMs = 0.2;
constexpr int kRowsPerLevel = 400;

int painted = 0;

// Counts the list's paints, to know that each row really was drawn.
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

// The median of kRowsPerLevel rows, each the model call and the events it leaves
// (the list's relayout and repaint) handled to the end.
double msPerRow(kox::SimClock &clock, kox::EventLog &log, int &next, bool &allPainted) {
    std::vector<double> times;
    times.reserve(kRowsPerLevel);
    QElapsedTimer timer;
    for (int i = 0; i < kRowsPerLevel; ++i) {
        const int before = painted;
        timer.start();
        report(clock, log, next++);
        // A layout left for later may leave its paint to a second pass.
        for (int pass = 0; pass < 3 && painted == before; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        allPainted &= painted > before;
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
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
    } levels[] = {{"empty log", 0}, {"1000 rows", 1000}, {"at the cap", kox::EventLog::kTrimAbove}};
    for (const auto &level : levels) {
        while (log.size() < level.rowsBefore) {
            report(clock, log, next++);
        }
        QCoreApplication::processEvents();
        const double ms = msPerRow(clock, log, next, allPainted);
        ok &= figure(ms <= kTargetMs, "log-row-with-window, %s: %.4f ms per row, median (target <= %.1f ms)",
                     level.name, ms, kTargetMs);
    }
    if (!allPainted) {
        ok = kox::bench::invalid("a row was added without the list painting");
    }
    if (log.size() > kox::EventLog::kTrimAbove + 1) {
        ok = kox::bench::invalid("the log holds %d rows, past its cap", log.size());
    }
    return ok ? 0 : 1;
}
