#include "../LogFixture.h"
#include "support/PdfText.h"

#include "common/Services.h"
#include "eventlog/gui/FrmLog.h"
#include "eventlog/gui/GraphWindows.h"
#include "eventlog/gui/frmGraph_ox.h"
#include "support/EventLoop.h"
#include "support/ScriptedDialogs.h"

#include <QCategoryAxis>
#include <QChart>
#include <QFile>
#include <QFontMetrics>
#include <QLineSeries>
#include <QMenuBar>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kox::test {
namespace {

class GraphTest : public LogFixture {
protected:
    GraphTest() {
        add(QStringLiteral("web1"), QStringLiteral("15"));
        add(QStringLiteral("Web1"), QStringLiteral("99"));  // another host by case
        add(QStringLiteral("web1"), QStringLiteral("> 2000"));
        add(QStringLiteral("5551234"), QStringLiteral("Com 1"), 1000, QStringLiteral("XP Page Error"));
        add(QStringLiteral("web1"), QStringLiteral("0"));
        add(QStringLiteral("5551234"), QStringLiteral("Com 1"), 1000, QStringLiteral("P Page Alert"));
        logWindow.setTimeoutSource([this] { return timeoutBox; });
        // As the program wires it.
        logWindow.links().openGraph = [this](QWidget *parent, QString host, QString timeoutText) {
            return graphs.open(parent, std::move(host), std::move(timeoutText));
        };
    }

    // Opens the graph from the log window as the row menu does, and lets it build.
    frmGraph_ox *graphOf(const QString &host) {
        logWindow.openGraph(host);
        frmGraph_ox *graph = graphs.current();
        EXPECT_TRUE(graph);
        if (graph) {
            EXPECT_TRUE(fastForwardUntil(
                clock, [graph] { return graph->isBuilt(); }, Millis(1000)));
        }
        return graph;
    }

    static QList<double> values(const frmGraph_ox &graph) {
        QList<double> out;
        for (const GraphPoint &p : graph.points()) {
            out << p.value;
        }
        return out;
    }

    QString timeoutBox = QStringLiteral("2000");
    ScriptedDialogs dialogs;
    Services services{clock, dialogs};
    GraphWindows graphs{services, log};
    FrmLog logWindow{services, log, sort};
};

TEST_F(GraphTest, PlotsTheHostsDelaysOldestFirst) {
    frmGraph_ox *graph = graphOf(QStringLiteral("web1"));
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->windowTitle(), QStringLiteral("Graph-ox"));
    // A window of its own that belongs to the log window and goes with it.
    EXPECT_TRUE(graph->isWindow());
    EXPECT_EQ(graph->parentWidget(), &logWindow);
    EXPECT_EQ(graph->titleText(), QStringLiteral("web1"));
    EXPECT_EQ(graph->footnoteText(), QStringLiteral(" Reponse Time in ms    2000 ms Timeout"));
    EXPECT_EQ(values(*graph), (QList<double>{15, 2000, 0}));
    ASSERT_EQ(graph->points().size(), 3);
    EXPECT_EQ(graph->points()[0].label, log.at(5).TestTime);
    EXPECT_EQ(graph->points()[1].label, log.at(3).TestTime);
    EXPECT_EQ(graph->points()[2].label, log.at(1).TestTime);

    // The chart shows the same points.
    auto *series = qobject_cast<QLineSeries *>(graph->chart()->series().value(0));
    ASSERT_TRUE(series);
    EXPECT_EQ(series->points(), (QList<QPointF>{{1, 15}, {2, 2000}, {3, 0}}));
    EXPECT_EQ(logWindow.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(GraphTest, OtherHostsCaseAndPagerRows) {
    EXPECT_EQ(values(*graphOf(QStringLiteral("Web1"))), (QList<double>{99}));
    EXPECT_EQ(values(*graphOf(QStringLiteral("5551234"))), (QList<double>{0, 0}));
    timeoutBox = QStringLiteral("750");
    frmGraph_ox *empty = graphOf(QStringLiteral("WEB1"));
    EXPECT_TRUE(empty->points().isEmpty());
    EXPECT_EQ(empty->titleText(), QStringLiteral("WEB1"));
    EXPECT_EQ(empty->footnoteText(), QStringLiteral(" Reponse Time in ms    750 ms Timeout"));
}

TEST_F(GraphTest, GrowsOnePointPerEventStepAndANewGraphReplacesTheOld) {
    logWindow.openGraph(QStringLiteral("web1"));
    QPointer<frmGraph_ox> first = graphs.current();
    ASSERT_TRUE(first);
    EXPECT_EQ(logWindow.cursor().shape(), Qt::WaitCursor);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(first->points().size(), n);
        ASSERT_TRUE(clock.step());
    }
    EXPECT_TRUE(first->isBuilt());
    EXPECT_EQ(logWindow.cursor().shape(), Qt::ArrowCursor);

    // A second "Graph" closes the first; one closed half-way stops building.
    logWindow.openGraph(QStringLiteral("web1"));
    EXPECT_FALSE(first);
    QPointer<frmGraph_ox> second = graphs.current();
    ASSERT_TRUE(clock.step());
    for (QAction *a : second->menuBar()->actions()) {
        if (a->text() == QStringLiteral("&Exit")) {
            a->trigger();
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(second);
    while (clock.step()) {
    }
    EXPECT_EQ(logWindow.cursor().shape(), Qt::ArrowCursor);
}

// Rows may arrive or go between two points: the build reads each position as
// it is at that moment and never reads past the end of the log.
TEST_F(GraphTest, RowsClearedOrAddedDuringTheBuildAreSafe) {
    logWindow.openGraph(QStringLiteral("web1"));
    QPointer<frmGraph_ox> graph = graphs.current();
    ASSERT_TRUE(graph);
    ASSERT_TRUE(clock.step());
    ASSERT_EQ(graph->points().size(), 1);
    log.clear();
    while (clock.step()) {
    }
    ASSERT_TRUE(graph);
    EXPECT_TRUE(graph->isBuilt());
    // The second point had been read before the pause in which the log was cleared.
    EXPECT_EQ(values(*graph), (QList<double>{15, 2000}));

    frmGraph_ox *again = graphOf(QStringLiteral("web1"));  // an empty log: title and footnote only
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->points().isEmpty());
    add(QStringLiteral("web1"), QStringLiteral("7"));
    add(QStringLiteral("web1"), QStringLiteral("8"));
    logWindow.openGraph(QStringLiteral("web1"));
    graph = graphs.current();
    // A row arriving before the first point pushes the rows down under the build.
    log.Errorlog({QStringLiteral("X"), QStringLiteral("web1"), QStringLiteral("desc"), QStringLiteral("9")});
    while (clock.step()) {
    }
    ASSERT_TRUE(graph);
    EXPECT_TRUE(graph->isBuilt());
    // The next position read then holds the newcomer; the row it pushed down is passed over.
    EXPECT_EQ(values(*graph), (QList<double>{7, 9}));
}

// Many points over midnight: the axis labels the first point and as many more
// as fit, with their time of day, never cut short.
TEST_F(GraphTest, TimeAxisLabelsWhatFitsWithTheTimeOfDay) {
    for (int i = 0; i < 400; ++i) {
        add(QStringLiteral("many"), QString::number(20 + i % 37), 180 * 1000);
    }
    frmGraph_ox *graph = graphOf(QStringLiteral("many"));
    ASSERT_TRUE(graph);
    graph->resize(667, 433);
    graph->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(graph));
    const auto labelsFit = [graph] {
        QCoreApplication::processEvents();
        const QStringList labels = graph->timeAxis()->categoriesLabels();
        if (labels.isEmpty()) {
            return false;
        }
        const QFontMetrics metrics(graph->timeAxis()->labelsFont());
        const qreal room = graph->chart()->plotArea().width() / labels.size();
        for (const QString &label : labels) {
            for (const QString &line : label.split(QStringLiteral("<br>"))) {
                if (metrics.horizontalAdvance(line) > room) {
                    return false;
                }
            }
        }
        return true;
    };
    ASSERT_TRUE(spinUntil(labelsFit));
    const QStringList labels = graph->timeAxis()->categoriesLabels();
    EXPECT_GE(labels.size(), 4);
    EXPECT_LT(labels.size(), 20);
    EXPECT_EQ(graph->timeAxis()->endValue(labels.first()), 1);
    const QString firstTime = graph->points().first().label;
    EXPECT_TRUE(labels.first().startsWith(
        firstTime.mid(firstTime.lastIndexOf(QLatin1Char(' '), firstTime.indexOf(QLatin1Char(':'))) + 1)))
        << labels.first().toStdString();
    // The axis hides a label that reaches past an end of the plot: the first and
    // the last must keep clear of them.
    const QFontMetrics metrics(graph->timeAxis()->labelsFont());
    const auto halfWidth = [&](const QString &label) {
        int widest = 0;
        for (const QString &line : label.split(QStringLiteral("<br>"))) {
            widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        return widest / 2.0;
    };
    const QRectF plot = graph->chart()->plotArea();
    const auto x = [&](const QString &label) {
        return graph->chart()->mapToPosition(QPointF(graph->timeAxis()->endValue(label), 0)).x();
    };
    EXPECT_GE(x(labels.first()) - halfWidth(labels.first()), plot.left() - 1);
    EXPECT_LE(x(labels.last()) + halfWidth(labels.last()), plot.right() + 1);
    // The first label and the first one past midnight carry a date.
    EXPECT_EQ(labels.filter(QStringLiteral("<br>")).size(), 2) << labels.join(QLatin1Char('|')).toStdString();

    // A wider window has room for more.
    graph->resize(1200, 433);
    ASSERT_TRUE(spinUntil([&] { return graph->timeAxis()->categoriesLabels().size() > labels.size(); }));
    if (qEnvironmentVariableIsSet("KEEP_PNG")) {
        graph->grab().save(qEnvironmentVariable("KEEP_PNG"));
    }
}

TEST_F(GraphTest, PrintsOneCopyWhateverTheDialogSays) {
    frmGraph_ox *graph = graphOf(QStringLiteral("web1"));
    ASSERT_TRUE(graph);
    graph->show();
    QTemporaryDir dir;
    const QString pdf = qEnvironmentVariable("KEEP_PDF", dir.filePath(QStringLiteral("graph.pdf")));
    QPageLayout::Orientation preset = QPageLayout::Portrait;
    dialogs.printSetups.enqueue([&](QPrinter &printer) {
        preset = printer.pageLayout().orientation();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setCopyCount(3);
    });
    int jobs = 0;
    QObject::connect(graph, &frmGraph_ox::printed, [&] { ++jobs; });

    for (QAction *a : graph->menuBar()->actions()) {
        if (a->text() == QStringLiteral("&Print")) {
            a->trigger();
        }
    }

    EXPECT_EQ(preset, QPageLayout::Landscape);
    EXPECT_EQ(jobs, 1);
    EXPECT_EQ(pdfPages(pdf), 1);
    const QString text = pdfLines(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("web1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Reponse Time in ms"))) << text.toStdString();
}

}  // namespace
}  // namespace kox::test
