// Cost of one event log row at the 2001-row cap, where every report re-sorts the
// whole log newest first and trims it: target at most 0.2 ms per row, with and
// without the log window's list attached. A report after a user's column sort
// (the log then really needs sorting) is measured too, for information.

#include "common/Dialogs.h"
#include "common/Services.h"
#include "common/SimClock.h"
#include "eventlog/EventLog.h"
#include "eventlog/gui/FrmLog.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr double kTargetMs = 0.2;

// No dialog is ever shown here.
class NoDialogs final : public kox::Dialogs {
public:
    QCoro::Task<Answer> message(QWidget *, QString, QString, Icon, Buttons) override {
        co_return Answer::Cancel;
    }
    QCoro::Task<QString> openFileName(QWidget *, QString, QString, QString) override { co_return QString(); }
    QCoro::Task<QString> saveFileName(QWidget *, QString, QString, QString, bool) override { co_return QString(); }
    QCoro::Task<bool> printSetup(QWidget *, QPrinter &) override { co_return false; }
};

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

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    kox::SimClock clock;
    kox::SortSettings sort;
    kox::EventLog log(clock, sort);
    for (int i = 0; i < 2001; ++i) {
        report(clock, log, i);
    }

    const double bare = msPerRow(clock, log, 5000, false);
    NoDialogs dialogs;
    kox::Services services{clock, dialogs};
    kox::FrmLog window(services, log, sort);
    window.show();
    QCoreApplication::processEvents();
    const double shown = msPerRow(clock, log, 5000, false);
    const double afterSort = msPerRow(clock, log, 200, true);

    std::printf("Errorlog at the 2001-row cap:               %.4f ms per row (target <= %.1f ms)\n", bare,
                kTargetMs);
    std::printf("Errorlog at the cap, log window shown:      %.4f ms per row (target <= %.1f ms)\n", shown,
                kTargetMs);
    std::printf("Errorlog right after a Host column sort:    %.4f ms per row (no target)\n", afterSort);
    return bare <= kTargetMs && shown <= kTargetMs ? 0 : 1;
}
