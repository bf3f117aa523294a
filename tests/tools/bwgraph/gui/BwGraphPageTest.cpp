#include "tools/bwgraph/gui/BwGraphPage.h"

#include "common/SimClock.h"
#include "snmp/SnmpSession.h"
#include "store/MonitorSettings.h"
#include "support/EventLoop.h"
#include "support/NetNs.h"
#include "support/PdfText.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"
#include "support/SnmpAgent.h"
#include "tools/bwgraph/BandwidthGraph.h"

#include <QChart>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace kox::test {
namespace {

using namespace std::chrono_literals;

class BwGraphPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        net = std::make_unique<NetNs>();
        agent = std::make_unique<SnmpAgent>(*net);
    }
    static void TearDownTestSuite() {
        agent.reset();
        net.reset();
    }

    BwGraphPageTest()
        : page(std::make_unique<BwGraphPage>(ToolContext{Services{clock, dialogs}, settings, {}})) {
        page->resize(900, 500);
        page->show();
        QObject::connect(page.get(), &BwGraphPage::snmpBrowserEnabled,
                         [this](bool on) { browserEnabled << on; });
        QObject::connect(page.get(), &BwGraphPage::snmpBrowserRow,
                         [this](const QString &v) { browserRows << v; });
    }

    template <typename T>
    T *find(const char *name) const {
        T *widget = page->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    void click(const char *name) const { find<QPushButton>(name)->click(); }
    QString status() const { return find<QLabel>("txtBWStat")->text(); }
    QColor statusColour() const { return find<QLabel>("txtBWStat")->palette().color(QPalette::Window); }
    QList<QLineSeries *> series() const {
        QList<QLineSeries *> out;
        for (QAbstractSeries *s : page->chart()->series()) {
            out << qobject_cast<QLineSeries *>(s);
        }
        return out;
    }
    bool until(const std::function<bool()> &pred, Millis limit = 60s) {
        return pacedSimUntil(clock, pred, limit, 50ms);
    }

    static inline std::unique_ptr<NetNs> net;
    static inline std::unique_ptr<SnmpAgent> agent;
    SimClock clock;
    PostedEventsDrain drain;
    ScriptedDialogs dialogs;
    MonitorSettings settings;
    std::unique_ptr<BwGraphPage> page;
    QList<bool> browserEnabled;
    QStringList browserRows;
};

TEST_F(BwGraphPageTest, ShowsItsControlsWithTheirDefaults) {
    EXPECT_EQ(page->tab().caption, "Graph-OX");
    EXPECT_EQ(page->tab().key, "BW Graph");
    EXPECT_EQ(page->tab().toolTip, " SNMP CPU & Bandwidth Utilization Graph");

    const struct {
        const char *name;
        QString text;
        QString toolTip;
    } buttons[] = {
        {"cmdGETIF", "&Get IF", " Retreive SNMP Iftable "},
        {"cmdGrun", "&Run", " Run Graph "},
        {"cmdGStop", "&Stop", " Stop graph "},
        {"cmdClearG", "&Clear", " Clear all fields "},
        {"cmdGPrint", "&Print", " Print Graph "},
    };
    for (const auto &b : buttons) {
        EXPECT_EQ(find<QPushButton>(b.name)->text(), b.text) << b.name;
        EXPECT_EQ(find<QPushButton>(b.name)->toolTip(), b.toolTip) << b.name;
    }
    EXPECT_EQ(find<QComboBox>("CboGraph")->currentText(), "Host");
    EXPECT_EQ(find<QComboBox>("CboGraph")->toolTip(), " Select a Host device ");
    EXPECT_EQ(find<QLineEdit>("txtCoGraph")->text(), "public");
    EXPECT_EQ(find<QLineEdit>("txtCoGraph")->toolTip(), " Enter the SNMP Community String ");
    EXPECT_EQ(find<QComboBox>("cboIF")->currentText(), "IFTAble");
    EXPECT_EQ(find<QComboBox>("cboIF")->toolTip(), " Select an interface to view ");
    EXPECT_EQ(status(), "Stopped");
    EXPECT_EQ(statusColour(), QColor(255, 0, 0));

    const char *options[] = {"Op2", "Op10", "Op30", "Op60"};
    const QString captions[] = {"2sec", "10sec", "30sec", "60sec"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(find<QRadioButton>(options[i])->text(), captions[i]);
        EXPECT_EQ(find<QRadioButton>(options[i])->isChecked(), i == 1) << options[i];
    }
    // Each option deselects the other three.
    find<QRadioButton>("Op60")->click();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(find<QRadioButton>(options[i])->isChecked(), i == 3) << options[i];
    }

    ASSERT_TRUE(page->findChild<QWidget *>(QStringLiteral("MSChart1")));
    QStringList names;
    for (QLineSeries *s : series()) {
        names << s->name();
    }
    EXPECT_EQ(names, (QStringList{"Out", "In", "CPU"}));
}

// Version 3's boxes show for "3" in place of the community, each with its
// accessible name, and stay off with the other inputs while the graph runs.
TEST_F(BwGraphPageTest, VersionThreeShowsTheUsersBoxes) {
    auto *box = find<QWidget>("GraphSnmpV3Controls");
    EXPECT_FALSE(box->isVisible());
    find<QComboBox>("cboGraphVer")->setCurrentText(QStringLiteral("3"));
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(find<QLineEdit>("txtCoGraph")->isEnabled());
    for (const char *name : {"txtGraphV3User", "cboGraphV3Level", "cboGraphV3Auth", "txtGraphV3AuthPass",
                             "cboGraphV3Priv", "txtGraphV3PrivPass"}) {
        EXPECT_FALSE(find<QWidget>(name)->accessibleName().isEmpty()) << name;
    }
    page->setInputsEnabled(false);
    EXPECT_FALSE(box->isEnabled());
    page->setInputsEnabled(true);
    EXPECT_TRUE(box->isEnabled());
    EXPECT_FALSE(find<QLineEdit>("txtCoGraph")->isEnabled());
    find<QComboBox>("cboGraphVer")->setCurrentText(QStringLiteral("2c"));
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(find<QLineEdit>("txtCoGraph")->isEnabled());
}

TEST_F(BwGraphPageTest, GetIFThenRunDrawsTheAgentsValuesAndStopGivesTheTabsBack) {
    auto *host = find<QComboBox>("CboGraph");
    auto *interfaces = find<QComboBox>("cboIF");
    host->setEditText(agent->address());
    click("cmdGETIF");
    ASSERT_TRUE(until([&] { return interfaces->currentText() == " Select below"; }));
    EXPECT_EQ(interfaces->count(), 2);
    EXPECT_EQ(interfaces->itemText(0), "1) lo");
    EXPECT_EQ(browserRows, QStringList{"***"});

    find<QRadioButton>("Op2")->click();
    interfaces->setCurrentIndex(1);
    click("cmdGrun");
    EXPECT_EQ(status(), "Loading");
    EXPECT_EQ(statusColour(), QColor(255, 255, 0));
    EXPECT_EQ(browserEnabled, QList<bool>{false});
    for (const char *name : {"cmdGETIF", "cmdGrun"}) {
        EXPECT_FALSE(find<QPushButton>(name)->isEnabled()) << name;
    }
    EXPECT_FALSE(host->isEnabled());
    EXPECT_FALSE(interfaces->isEnabled());
    EXPECT_FALSE(find<QLineEdit>("txtCoGraph")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("cmdGStop")->isEnabled());

    ASSERT_TRUE(until([&] { return series().at(2)->count() == 2; }));
    EXPECT_EQ(status(), "Running");
    EXPECT_EQ(statusColour(), QColor(0, 255, 0));
    EXPECT_EQ(page->chart()->title(), "Total bandwidth = 100000000bps");
    EXPECT_EQ(series().at(2)->at(1), QPointF(2, SnmpAgent::CpuValue));
    EXPECT_EQ(series().at(0)->count(), 2);

    click("cmdGStop");
    EXPECT_EQ(status(), "Stopped");
    EXPECT_EQ(browserEnabled, (QList<bool>{false, true}));
    EXPECT_TRUE(find<QPushButton>("cmdGrun")->isEnabled());
    EXPECT_TRUE(host->isEnabled());
    EXPECT_EQ(series().at(2)->count(), 2) << "the chart keeps its points";
    EXPECT_FALSE(page->running());
}

// Each interval option sets the timer of the graph it runs, from Run to its
// first tick and on.
TEST_F(BwGraphPageTest, EachIntervalOptionSpacesTheTicks) {
    const struct {
        const char *option;
        Millis interval;
    } cases[] = {{"Op2", 2s}, {"Op10", 10s}, {"Op30", 30s}, {"Op60", 60s}};
    find<QComboBox>("CboGraph")->setEditText(agent->address());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.option);
        find<QRadioButton>(c.option)->click();
        find<QComboBox>("cboIF")->setEditText(QStringLiteral("%1) link").arg(SnmpAgent::LinkIfIndex));
        const Millis start = clock.monotonic();
        click("cmdGrun");
        ASSERT_TRUE(until([&] { return page->graph().timerActive(); }, 10s));
        EXPECT_EQ(page->graph().timerInterval(), c.interval);
        ASSERT_TRUE(until([&] { return page->graph().outSamples().Sample1.complete(); }, 2 * c.interval));
        const Millis firstTick = clock.monotonic() - start;
        EXPECT_GE(firstTick, c.interval);
        EXPECT_LT(firstTick, c.interval + 1s);
        EXPECT_EQ(page->graph().timerInterval(), c.interval);
        click("cmdGStop");
    }
}

TEST_F(BwGraphPageTest, ClearLeavesOneRowOfZeros) {
    find<QComboBox>("CboGraph")->setEditText(QStringLiteral("10.77.0.9"));
    find<QLineEdit>("txtCoGraph")->setText(QStringLiteral("private"));
    click("cmdClearG");
    EXPECT_EQ(find<QComboBox>("CboGraph")->currentText(), "");
    EXPECT_EQ(find<QLineEdit>("txtCoGraph")->text(), "public");
    EXPECT_EQ(page->chart()->title(), "Total bandwidth = 0");
    for (QLineSeries *s : series()) {
        ASSERT_EQ(s->count(), 1) << s->name().toStdString();
        EXPECT_EQ(s->at(0), QPointF(1, 0));
    }
}

// Points without a CPU value draw the traffic and leave the CPU line out,
// rather than drawing it at 0.
TEST_F(BwGraphPageTest, APointWithoutACpuValueDrawsNoCpuPoint) {
    page->showChart(QStringLiteral("Total bandwidth = 100000000bps - CPU not available"),
                    {{{}, 10, 5, 37}, {{}, 20, 6, 0, false}, {{}, 30, 7, 12}});
    const QList<QLineSeries *> lines = series();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0)->points(), (QList<QPointF>{{1, 10}, {2, 20}, {3, 30}}));
    EXPECT_EQ(lines.at(1)->points(), (QList<QPointF>{{1, 5}, {2, 6}, {3, 7}}));
    EXPECT_EQ(lines.at(2)->points(), (QList<QPointF>{{1, 37}, {3, 12}}));
}

TEST_F(BwGraphPageTest, PrintsTheChartOnALandscapePage) {
    click("cmdClearG");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("graph.pdf"));
    QPageLayout::Orientation preset = QPageLayout::Portrait;
    dialogs.printSetups.enqueue([&](QPrinter &printer) {
        preset = printer.pageLayout().orientation();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    });
    int printed = 0;
    QObject::connect(page.get(), &BwGraphPage::printed, [&] { ++printed; });
    click("cmdGPrint");
    ASSERT_TRUE(spinUntil([&] { return printed == 1; }));
    EXPECT_EQ(preset, QPageLayout::Landscape);
    EXPECT_EQ(pdfPages(pdf), 1);
    const QString text = pdfLines(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("Total bandwidth = 0"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("CPU"))) << text.toStdString();
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // A cancelled dialog is an error too.
    click("cmdGPrint");
    ASSERT_TRUE(spinUntil([&] { return !dialogs.texts().isEmpty(); }));
    EXPECT_EQ(dialogs.texts(), QStringList{"There was an error during printing"});
    EXPECT_EQ(printed, 1);
}

// An agent whose CPU object reads 100 000 000: that is no percentage, so the
// CPU is drawn as 0, the axis stays at its few ticks, and the window keeps
// answering while the points are drawn (a timer of the window's fires on time).
TEST(BwGraphPageCpu, AReadingBeyondAPercentageIsNoCpuValue) {
    NetNs net;
    SnmpAgent agent(net, {}, 100000000);
    ASSERT_EQ(agent.get(SnmpAgent::CpuOid), QStringLiteral("100000000"));
    SimClock clock;
    ScriptedDialogs dialogs;
    MonitorSettings settings;
    BwGraphPage page(ToolContext{Services{clock, dialogs}, settings, {}});
    page.resize(900, 500);
    page.show();

    QElapsedTimer sinceFired;
    qint64 longestGap = 0;
    std::atomic<qint64> lastBeat{QDateTime::currentMSecsSinceEpoch()};
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceFired.restart());
        lastBeat = QDateTime::currentMSecsSinceEpoch();
    });
    sinceFired.start();
    beat.start(10);
    // A window that hangs for good ends the test here rather than at the
    // test's time limit.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        while (!done) {
            if (QDateTime::currentMSecsSinceEpoch() - lastBeat > 10000) {
                std::fprintf(stderr, "the window has not answered for 10 s\n");
                std::_Exit(1);
            }
            std::this_thread::sleep_for(100ms);
        }
    });
    const auto stopWatchdog = qScopeGuard([&] {
        done = true;
        watchdog.join();
    });

    page.findChild<QComboBox *>(QStringLiteral("CboGraph"))->setEditText(agent.address());
    page.findChild<QComboBox *>(QStringLiteral("cboIF"))
        ->setEditText(QStringLiteral("%1) link").arg(SnmpAgent::LinkIfIndex));
    page.findChild<QRadioButton *>(QStringLiteral("Op2"))->click();
    page.findChild<QPushButton *>(QStringLiteral("cmdGrun"))->click();
    auto *cpu = qobject_cast<QLineSeries *>(page.chart()->series().at(2));
    ASSERT_TRUE(pacedSimUntil(
        clock, [&] { return cpu->count() >= 3; }, 60s, 50ms));
    page.graph().Stop();
    spinUntil([] { return false; }, 200ms);  // the chart laid out and painted
    beat.stop();

    for (int i = 0; i < cpu->count(); ++i) {
        EXPECT_EQ(cpu->at(i).y(), 0.0) << i;
    }
    auto *axis = qobject_cast<QValueAxis *>(page.chart()->axes(Qt::Vertical).value(0));
    ASSERT_TRUE(axis);
    EXPECT_EQ(axis->max(), 100.0);
    EXPECT_LE(axis->tickCount(), 9);
    EXPECT_LT(longestGap, 1000) << "ms without the window's timer";
}

}  // namespace
}  // namespace kox::test
