// A scan through the real Tools window, on the benchmark's display
// (scripts/bench.sh runs it under Xvfb): Discovery by ICMP over 200 answering
// loopback addresses, every address found, its counters and its "now
// scanning" label changing at every address. The figure is the program's CPU
// time per address probed, the probe, its row and its labels drawn included,
// the median of three scans. Target: at most 0.5 ms per probe. Also shown:
// how much of the window each probe repaints. Needs ICMP sockets (root, or
// datagram ICMP opened for the group).

#include "BenchPanel.h"
#include "BenchReport.h"
#include "ToolsWindowDriver.h"

#include "app/Application.h"
#include "common/Services.h"
#include "common/SystemClock.h"
#include "common/gui/TabFrame.h"
#include "tools/discover/gui/DiscoverPage.h"
#include "tools/gui/ToolsWindowHost.h"
#include "tools/gui/frmTools.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using kox::bench::cell;
using kox::bench::child;
using kox::bench::figure;
using kox::bench::invalid;
using kox::bench::runFor;
using kox::bench::tableRow;

constexpr int kAddresses = 200;
constexpr int kScans = 3;
constexpr double kTargetMs = 0.5;
constexpr int kScanLimitMs = 60000;

// The area the window's widgets repaint, in the window's pixels: what a
// label's change costs the rest of the window.
class PaintedArea final : public QObject {
public:
    explicit PaintedArea(QWidget *window) : m_window(window) {}
    double pixels = 0;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->window() == m_window) {
                // Only the widget's own pixels: a parent painted behind a
                // child counts once, for the parent.
                QRegion own = static_cast<QPaintEvent *>(event)->region();
                for (const QObject *c : widget->children()) {
                    if (c->isWidgetType() && static_cast<const QWidget *>(c)->isVisible()) {
                        own -= static_cast<const QWidget *>(c)->geometry();
                    }
                }
                for (const QRect &r : own) {
                    pixels += static_cast<double>(r.width()) * r.height();
                }
            }
        }
        return false;
    }

private:
    QWidget *m_window;
};

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    kox::SystemClock clock;
    kox::bench::NoDialogs dialogs;
    kox::Application program(kox::Services{clock, dialogs}, dir.path());
    program.tools().showTools();
    kox::frmTools *tools = program.tools().window();
    auto *page = tools->findChild<kox::DiscoverPage *>();
    if (!page) {
        std::fprintf(stderr, "the Tools window has no Discovery page\n");
        return 2;
    }
    tools->tabStrip()->showPage(page->tab().key);
    runFor(300);

    auto *start = child<QLineEdit>(tools, "txtStart");
    auto *end = child<QLineEdit>(tools, "txtEnd");
    auto *scan = child<QPushButton>(tools, "CMDRunD");
    auto *found = child<QLabel>(tools, "lbNhost");
    auto *list = child<QTreeWidget>(tools, "lstDIS");
    PaintedArea painted(tools);
    app.installEventFilter(&painted);

    std::vector<double> cpuMs;
    std::vector<double> shares;
    for (int s = 0; s < kScans; ++s) {
        start->setText(QStringLiteral("127.0.0.1"));
        end->setText(QStringLiteral("127.0.0.%1").arg(kAddresses));
        runFor(100);
        painted.pixels = 0;
        const double cpu0 = kox::bench::cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        scan->click();
        while (page->running() && wall.elapsed() < kScanLimitMs) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        runFor(2 * 16);  // the last frame drawn
        const double cpu = (kox::bench::cpuSeconds() - cpu0) * 1000.0;
        if (page->running() || found->text() != QString::number(kAddresses) ||
            list->topLevelItemCount() != kAddresses || dialogs.messages != 0) {
            invalid("the scan found %s of %d hosts (%d rows, %d messages)", qPrintable(found->text()),
                    kAddresses, list->topLevelItemCount(), dialogs.messages);
            return 1;
        }
        cpuMs.push_back(cpu / kAddresses);
        shares.push_back(painted.pixels / kAddresses / (tools->width() * tools->height()) * 100.0);
    }
    std::sort(cpuMs.begin(), cpuMs.end());
    std::sort(shares.begin(), shares.end());
    const double ms = cpuMs[kScans / 2];
    const double share = shares[kScans / 2];
    std::printf("tools-scan: each probe repaints %.1f %% of the %dx%d window (median of %d)\n", share,
                tools->width(), tools->height(), kScans);
    tableRow(ms <= kTargetMs, cell("Discovery, %d answering hosts, real window: CPU per probe", kAddresses),
             cell("<= %.1f ms", kTargetMs), cell("%.3f ms (%.0f %% of the window painted)", ms, share));
    return figure(ms <= kTargetMs,
                  "tools-scan: %.3f ms CPU per probe, Discovery of %d answering hosts, median of %d "
                  "(target <= %.1f ms)",
                  ms, kAddresses, kScans, kTargetMs)
               ? 0
               : 1;
}
