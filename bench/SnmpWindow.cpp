// The SNMP browser's Get All through the real Tools window, on the benchmark's
// display (scripts/bench.sh runs it under Xvfb): the walk of the IP branch
// (at least 200 objects) and `snmpwalk -v1` of the same branch, in turns, in
// one run, each timed on the agent's link from its first request to its last
// reply. The window walks at its first size and filling the screen; target at
// both: at most 1.5 x snmpwalk's time on the link, so that showing the rows
// costs the walk next to nothing. Needs root (the agent lives in a network
// namespace, the link is watched by a packet socket) and snmpd.

#include "BenchPanel.h"
#include "BenchReport.h"
#include "IpBranchAgent.h"
#include "LinkWatch.h"
#include "PeerCommand.h"
#include "ToolsWindowDriver.h"

#include "app/Application.h"
#include "common/Services.h"
#include "common/SystemClock.h"
#include "common/gui/TabFrame.h"
#include "tools/gui/ToolsWindowHost.h"
#include "tools/gui/frmTools.h"
#include "tools/snmp/gui/SnmpPage.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

using kox::bench::cell;
using kox::bench::child;
using kox::bench::figure;
using kox::bench::invalid;
using kox::bench::median;
using kox::bench::runFor;
using kox::bench::tableRow;

constexpr int kMinObjects = 200;
constexpr double kTargetRatio = 1.5;
constexpr int kRounds = 5;
constexpr int kWalkLimitMs = 20000;

struct Figures {
    bool ok = false;
    double walkMs = 0;    // snmpwalk on the link, median
    double getAllMs = 0;  // the window's Get All on the link, median
    double wallMs = 0;    // the Get All from the click to its end, median
};

// Rounds of snmpwalk and of the window's Get All, in turns, at the window's size now.
Figures measure(kox::bench::IpBranchAgent &lab, kox::bench::LinkWatch &watch, QWidget *tools,
                kox::SnmpPage *page, const kox::bench::NoDialogs &dialogs) {
    Figures f;
    auto *host = child<QComboBox>(tools, "CboSNMP");
    auto *oid = child<QPlainTextEdit>(tools, "TxtOID");
    auto *getAll = child<QPushButton>(tools, "cmdGetALL");
    auto *clear = child<QPushButton>(tools, "cmdSNClear");
    auto *list = child<QTreeView>(tools, "ListView2");
    const QStringList walkArgs = {QStringLiteral("-v1"), QStringLiteral("-c"), QStringLiteral("public"),
                                  QStringLiteral("-On"), lab.agent.address(),  kox::bench::kIpBranch};
    std::vector<double> walk, getAllLink, getAllWall;
    const int objects = static_cast<int>(lab.agent.walkOids(kox::bench::kIpBranch).size());
    for (int round = 0; round < kRounds; ++round) {
        watch.restart();
        if (!kox::bench::runPeer(QStringLiteral("snmpwalk"), walkArgs).ok) {
            invalid("snmpwalk failed");
            return f;
        }
        const kox::bench::LinkWatch::Span peer = watch.span();
        walk.push_back(peer.ms);

        clear->click();
        host->setEditText(lab.agent.address());
        oid->setPlainText(kox::bench::kIpBranch + QLatin1Char('.'));
        runFor(100);  // the cleared window drawn, nothing pending
        watch.restart();
        QElapsedTimer wall;
        wall.start();
        getAll->click();
        while (page->running() && wall.elapsed() < kWalkLimitMs) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        getAllWall.push_back(static_cast<double>(wall.nsecsElapsed()) / 1e6);
        const kox::bench::LinkWatch::Span ours = watch.span();
        getAllLink.push_back(ours.ms);
        // The same walk: as many requests as snmpwalk's, give or take the
        // one that finds the end of the branch, each answered.
        const int rows = list->model()->rowCount() - 1;  // without the separator
        if (page->running() || ours.requests == 0 || ours.replies != ours.requests ||
            std::abs(ours.requests - peer.requests) > 1 || rows != objects || dialogs.messages != 0) {
            invalid(
                "Get All sent %d requests for %d replies and showed %d rows, snmpwalk %d requests for %d "
                "objects, %d messages",
                ours.requests, ours.replies, rows, peer.requests, objects, dialogs.messages);
            return f;
        }
    }
    if (objects < kMinObjects) {
        invalid("the branch holds %d objects (at least %d wanted)", objects, kMinObjects);
        return f;
    }
    f.ok = true;
    f.walkMs = median(walk);
    f.getAllMs = median(getAllLink);
    f.wallMs = median(getAllWall);
    return f;
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    try {
        kox::bench::IpBranchAgent lab;
        kox::bench::LinkWatch watch(lab.agent.peer().link.nearIf, 161);
        QTemporaryDir dir;
        kox::SystemClock clock;
        kox::bench::NoDialogs dialogs;
        kox::Application program(kox::Services{clock, dialogs}, dir.path());
        program.tools().showTools();
        kox::frmTools *tools = program.tools().window();
        auto *page = tools->findChild<kox::SnmpPage *>();
        if (!page) {
            std::fprintf(stderr, "the Tools window has no SNMP page\n");
            return 2;
        }
        tools->tabStrip()->showPage(page->tab().key);
        runFor(300);

        const int objects = static_cast<int>(lab.agent.walkOids(kox::bench::kIpBranch).size());
        const QSize screen = tools->screen()->availableGeometry().size();
        const struct {
            const char *name;
            QSize size;
        } sizes[] = {{"first size", tools->size()}, {"filling the screen", screen}};
        bool ok = true;
        for (const auto &s : sizes) {
            tools->move(0, 0);
            tools->resize(s.size);
            runFor(300);
            const Figures f = measure(lab, watch, tools, page, dialogs);
            if (!f.ok) {
                return 1;
            }
            const double ratio = f.getAllMs / f.walkMs;
            std::printf(
                "snmp-window, %s (%dx%d): snmpwalk -v1 %.1f ms, Get All %.1f ms on the link (%.1f ms "
                "from the click), medians of %d\n",
                s.name, tools->width(), tools->height(), f.walkMs, f.getAllMs, f.wallMs, kRounds);
            ok &= figure(ratio <= kTargetRatio,
                         "snmp-window, %s: Get All / snmpwalk on the link: %.2f (target <= %.1f)", s.name,
                         ratio, kTargetRatio);
            tableRow(ratio <= kTargetRatio,
                     cell("SNMP Get All, real window, %s (%d objects)", s.name, objects),
                     cell("<= %.1f x snmpwalk", kTargetRatio), cell("%.1f ms on the link", f.getAllMs),
                     cell("snmpwalk -v1: %.1f ms", f.walkMs), cell("%.2f", ratio));
        }
        return ok ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot set up the agent: %s\n", e.what());
        return 2;
    }
}
