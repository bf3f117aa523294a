// The Monitor window itself, on the benchmark's display (scripts/bench.sh runs
// it under Xvfb):
//
// 1. Input during a long fill: while the list is filled from a host file of
//    100 000 hosts (or the count given as the first argument), a thread hands
//    the list a key press every 10 ms, as the window system would. Each press
//    is answered when the list gets it; target: every press within 50 ms.
// 2. Run Once over 200 answering loopback hosts by ICMP, every result logged,
//    with the log window closed and then open. The pass pauses 1 ms after
//    every host, so its floor is 200 pauses; five passes each, the median
//    decides. Targets: at most 1.25 x the floor with the log window closed,
//    and the open log window adding at most 10 %. Needs ICMP sockets (root,
//    or datagram ICMP opened for the group).

#include "BenchPanel.h"
#include "BenchReport.h"

#include "app/Application.h"
#include "common/Services.h"
#include "common/SystemClock.h"
#include "monitor/gui/NetView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using kox::bench::cell;
using kox::bench::figure;
using kox::bench::invalid;
using kox::bench::tableRow;

constexpr double kTargetInputMs = 50.0;
constexpr int kPassHosts = 200;
constexpr int kPasses = 5;
constexpr double kTargetPassRatio = 1.25;
constexpr double kTargetLogShare = 0.10;

bool writeFile(const QString &path, const QByteArray &content) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// Records, for every key press handed to the list, how long it waited.
class InputProbe : public QObject {
public:
    QElapsedTimer clock;
    std::vector<double> waitsMs;

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
            const auto *press = static_cast<QKeyEvent *>(event);
            // The press carries the time it was handed over, in ms of `clock`.
            waitsMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6 -
                              static_cast<double>(press->timestamp()));
        }
        return QObject::eventFilter(watched, event);
    }
};

// The whole program, as it starts, with a clock and dialogs of its own.
struct Window {
    kox::SystemClock clock;
    kox::bench::NoDialogs dialogs;
    kox::Application program;
    kox::NetView &view;

    explicit Window(const QString &appPath)
        : program(kox::Services{clock, dialogs}, appPath), view(program.monitor()) {}
};

QCoro::Task<bool> inputDuringFill(int hosts) {
    QTemporaryDir dir;
    QByteArray hostFile;
    for (int i = 0; i < hosts; ++i) {
        hostFile += "\"10." + QByteArray::number(i / 65536 % 256) + '.' + QByteArray::number(i / 256 % 256) +
                    '.' + QByteArray::number(i % 256) + "\",\"host " + QByteArray::number(i) + "\"\r\n";
    }
    if (!writeFile(dir.filePath(QStringLiteral("Host.dat")), hostFile) ||
        !writeFile(dir.filePath(QStringLiteral("Korvane.ini")), "[Setup]\r\nSchedule=1\r\n")) {
        co_return invalid("cannot write the program directory");
    }
    Window w(dir.path());
    QTreeView *list = w.view.findChild<QTreeView *>(QStringLiteral("ListView1"));
    InputProbe probe;
    probe.clock.start();
    list->installEventFilter(&probe);

    std::atomic<bool> filling{true};
    std::thread hand([&] {
        while (filling) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            auto *press = new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            press->setTimestamp(static_cast<quint64>(probe.clock.elapsed()));
            QCoreApplication::postEvent(list, press);
        }
    });
    QElapsedTimer wall;
    wall.start();
    co_await w.program.start();
    const double fillMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    filling = false;
    hand.join();
    list->removeEventFilter(&probe);
    if (w.view.hostList().shownRows() != hosts || w.dialogs.messages != 0) {
        co_return invalid("the list holds %d of %d hosts", w.view.hostList().shownRows(), hosts);
    }
    std::vector<double> waits = probe.waitsMs;
    if (waits.size() < 10) {
        co_return invalid("only %zu key presses were handed over", waits.size());
    }
    std::sort(waits.begin(), waits.end());
    const double longest = waits.back();
    const double p99 = waits[waits.size() * 99 / 100];
    tableRow(longest <= kTargetInputMs, cell("Longest key-press wait, %d-host fill", hosts),
             cell("<= %.0f ms", kTargetInputMs), cell("%.1f ms", longest));
    co_return figure(
        longest <= kTargetInputMs,
        "input during a %d-host fill: longest wait %.1f ms, 99 %% within %.1f ms, %zu presses over "
        "%.1f s (target <= %.0f ms)",
        hosts, longest, p99, waits.size(), fillMs / 1000.0, kTargetInputMs);
}

// The median of five Run Once passes, in ms; a negative value when a pass went wrong.
QCoro::Task<double> medianPass(Window &w) {
    std::vector<double> wallMs;
    for (int p = 0; p < kPasses; ++p) {
        QElapsedTimer wall;
        wall.start();
        co_await w.view.RunOnce();
        wallMs.push_back(static_cast<double>(wall.nsecsElapsed()) / 1e6);
        const kox::HostListModel &rows = w.view.hostList();
        for (int r = 0; r < rows.size(); ++r) {
            if (rows.at(r).colour != kox::RowColour::Green) {
                invalid("%s did not answer (delay \"%s\")", qPrintable(rows.at(r).Host),
                        qPrintable(rows.at(r).Delay));
                co_return -1.0;
            }
        }
    }
    std::sort(wallMs.begin(), wallMs.end());
    co_return wallMs[kPasses / 2];
}

QCoro::Task<bool> passWithLogWindow(double pauseMs) {
    QTemporaryDir dir;
    QByteArray hostFile;
    for (int i = 1; i <= kPassHosts; ++i) {
        hostFile +=
            "\"127.0.0." + QByteArray::number(i) + "\",\"loopback " + QByteArray::number(i) + "\"\r\n";
    }
    if (!writeFile(dir.filePath(QStringLiteral("Host.dat")), hostFile) ||
        !writeFile(dir.filePath(QStringLiteral("Korvane.ini")),
                   "[Setup]\r\nPing=True\r\nLog=True\r\nSchedule=1\r\nEmail=0\r\nPage=0\r\n")) {
        co_return invalid("cannot write the program directory");
    }
    Window w(dir.path());
    co_await w.program.start();
    const double floorMs = kPassHosts * pauseMs;
    const double closed = co_await medianPass(w);
    w.view.ViewLog();
    const double open = co_await medianPass(w);
    if (closed < 0 || open < 0) {
        co_return false;
    }
    bool ok =
        figure(closed <= kTargetPassRatio * floorMs,
               "window-pass %d hosts, log window closed: %.0f ms = %.2f x the %.0f ms floor, median of %d "
               "(target <= %.2f x)",
               kPassHosts, closed, closed / floorMs, floorMs, kPasses, kTargetPassRatio);
    ok &= figure(open <= (1 + kTargetLogShare) * closed,
                 "window-pass %d hosts, log window open: %.0f ms = %.2f x the floor, %+.1f %% over closed "
                 "(target <= +%.0f %%)",
                 kPassHosts, open, open / floorMs, (open / closed - 1) * 100, kTargetLogShare * 100);
    tableRow(closed <= kTargetPassRatio * floorMs,
             cell("Run Once, %d hosts, real window, log closed", kPassHosts),
             cell("<= %.2f x floor", kTargetPassRatio), cell("%.2f x (%.0f ms)", closed / floorMs, closed));
    tableRow(open <= (1 + kTargetLogShare) * closed, "The same, log window open",
             cell("<= +%.0f %%", kTargetLogShare * 100), cell("%+.1f %%", (open / closed - 1) * 100));
    co_return ok;
}

// The mean length of a 1 ms pause of the program's clock, here, idle.
QCoro::Task<double> pauseMs() {
    kox::SystemClock clock;
    constexpr int kPauses = 500;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < kPauses; ++i) {
        co_await clock.sleep(kox::Millis(1));
    }
    co_return static_cast<double>(wall.nsecsElapsed()) / 1e6 / kPauses;
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const int fillHosts = args.isEmpty() ? 100000 : args.first().toInt();
    bool ok = false;
    auto body = [&]() -> QCoro::Task<> {
        const double pause = co_await pauseMs();
        ok = co_await inputDuringFill(fillHosts);
        ok &= co_await passWithLogWindow(pause);
        QCoreApplication::exit(0);
    };
    auto task = body();
    QApplication::exec();
    return ok ? 0 : 1;
}
