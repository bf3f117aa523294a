#include "../LogFixture.h"
#include "support/PdfText.h"

#include "common/Services.h"
#include "common/gui/TopInsertListView.h"
#include "common/gui/Twips.h"
#include "eventlog/LogText.h"
#include "eventlog/gui/FrmLog.h"
#include "eventlog/gui/LogIcons.h"
#include "eventlog/gui/LogWindowHost.h"
#include "support/EventLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/gui/WholeControls.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace kox::test {
namespace {

QStringList actionTexts(const QList<QAction *> &actions) {
    QStringList out;
    for (const QAction *a : actions) {
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    return out;
}

QAction *findAction(const QList<QAction *> &actions, const QString &text) {
    for (QAction *a : actions) {
        if (a->text() == text) {
            return a;
        }
    }
    return nullptr;
}

class FrmLogTest : public LogFixture {
protected:
    FrmLogTest() {
        add(QStringLiteral("10.77.0.9"), QStringLiteral("> 2000"), 1000,
            QStringLiteral("X Request Timed Out...."), QStringLiteral("Router"));
        add(QStringLiteral("alpha"), QStringLiteral("15"), 1000, QStringLiteral(". Successful     "),
            QStringLiteral("Web"));
        add(QStringLiteral("Email"), QString(), 1000, QStringLiteral("E Email Alert"),
            QStringLiteral("Message Sent"));
    }

    QMenu *mainMenu() const {
        return findAction(window.menuBar()->actions(), QStringLiteral("&Menu"))->menu();
    }
    QAction *menuCommand(const QString &text) const { return findAction(mainMenu()->actions(), text); }
    QList<QAction *> fontActions() const { return menuCommand(QStringLiteral("&Font"))->menu()->actions(); }

    void showWindow() {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void clickHeading(int column) {
        QHeaderView *header = window.list()->header();
        const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    void selectRow(int row) {
        window.list()->selectionModel()->select(
            log.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    Services services{clock, dialogs};
    FrmLog window{services, log, sort, dir.path()};
};

TEST_F(FrmLogTest, CaptionMenusAndListFaceTheUser) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Korvane-OX LOG"));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window.isVisible());  // created hidden

    EXPECT_EQ(actionTexts(window.menuBar()->actions()), (QStringList{"&Menu", "&Exit"}));
    EXPECT_EQ(actionTexts(mainMenu()->actions()),
              (QStringList{"&Font", "&Clear Log", "&Save to File", "&Print"}));
    EXPECT_EQ(actionTexts(fontActions()), (QStringList{"&Small", "&Medium", "&Large"}));
    EXPECT_EQ(actionTexts(window.rowMenu()->actions()),
              (QStringList{"Ping", "Telnet", "Trace Route", "Graph"}));

    QTreeView *list = window.list();
    ASSERT_EQ(list->model(), &log);
    EXPECT_EQ(list->font().pointSize(), 8);
    EXPECT_TRUE(fontActions()[0]->isChecked());
    // Four different pictures.
    QList<QImage> images;
    for (int i = 1; i <= 4; ++i) {
        const QImage image = LogIcons::icon(i).pixmap(16, 16).toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_FALSE(images.contains(image)) << "icon " << i;
        images << image;
    }
}

TEST_F(FrmLogTest, FontMenuTicksTheChosenSize) {
    const int expected[] = {8, 10, 12};
    for (int chosen : {2, 0, 1}) {
        fontActions()[chosen]->trigger();
        EXPECT_EQ(window.list()->font().pointSize(), expected[chosen]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(fontActions()[i]->isChecked(), i == chosen);
        }
    }
}

TEST_F(FrmLogTest, ExitOnlyHidesAndTheRowsSurvive) {
    showWindow();
    findAction(window.menuBar()->actions(), QStringLiteral("&Exit"))->trigger();
    EXPECT_FALSE(window.isVisible());
    add(QStringLiteral("while hidden"));
    window.showLog();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.list()->model()->rowCount(), 4);
    EXPECT_EQ(window.list()->model()->index(0, 1).data().toString(), QStringLiteral("while hidden"));

    menuCommand(QStringLiteral("&Clear Log"))->trigger();
    EXPECT_EQ(log.size(), 0);
}

TEST_F(FrmLogTest, RowMenuOpensOnlyOverASelectedRow) {
    showWindow();
    QWidget *viewport = window.list()->viewport();
    const auto rightClick = [&](const QPoint &at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &event);
    };
    rightClick(QPoint(5, 5));
    EXPECT_FALSE(window.rowMenu()->isVisible());

    // A right press on a row selects it, as on every list of the desktop.
    const QRect row1 = window.list()->visualRect(log.index(1, 0));
    QTest::mousePress(viewport, Qt::RightButton, {}, row1.center());
    QTest::mouseRelease(viewport, Qt::RightButton, {}, row1.center());
    rightClick(row1.center());
    EXPECT_TRUE(window.rowMenu()->isVisible());
    EXPECT_EQ(window.popupHost(), QStringLiteral("alpha"));

    // The host is the menu's row even when a report moves it meanwhile.
    add(QStringLiteral("newcomer"));
    EXPECT_EQ(window.popupHost(), QStringLiteral("alpha"));
    window.rowMenu()->hide();
    log.clear();
    EXPECT_EQ(window.popupHost(), QStringLiteral("alpha"));
    EXPECT_FALSE(window.openRowMenu(QPoint(10, 10)));
}

// A full log trims its oldest rows as new ones come. Whichever row was
// clicked, the open window keeps showing the newest rows on top; a clicked row
// that ages out is simply gone, one still held stays selected.
TEST_F(FrmLogTest, AtTheCapTheListKeepsShowingTheNewestRowsWhateverWasClicked) {
    const struct {
        const char *name;
        bool oldest;  // the bottom row, trimmed by the next rows; else a row near the top
    } cases[] = {{"the oldest row", true}, {"a row near the top", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window.hide();
        log.clear();
        while (log.size() <= EventLog::kTrimAbove) {
            add(QStringLiteral("host %1").arg(log.size()), QStringLiteral("15"), 1);
        }
        showWindow();
        QTreeView *list = window.list();
        const int clicked = c.oldest ? log.size() - 1 : 2;
        const QString clickedHost = log.at(clicked).Host;
        list->scrollTo(log.index(clicked, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(log.index(clicked, 0)).center());
        ASSERT_EQ(list->currentIndex().row(), clicked);
        // Back to the top, where the new rows come.
        list->verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();

        for (int i = 0; i < 5; ++i) {
            add(QStringLiteral("newest %1").arg(i), QStringLiteral("15"), 1);
            QCoreApplication::processEvents();
        }
        QTest::qWait(2 * TopInsertListView::kFrameMs);  // the frame the last rows wait for
        EXPECT_EQ(list->verticalScrollBar()->value(), 0);
        EXPECT_EQ(list->indexAt(QPoint(5, 2)).siblingAtColumn(log.schema().hostColumn).data().toString(),
                  QStringLiteral("newest 4"));
        const QModelIndexList selected = list->selectionModel()->selectedRows(log.schema().hostColumn);
        if (c.oldest) {
            EXPECT_TRUE(selected.isEmpty());
            EXPECT_FALSE(list->currentIndex().isValid());
        } else {
            ASSERT_EQ(selected.size(), 1);
            EXPECT_EQ(selected.constFirst().data().toString(), clickedHost);
        }
    }
}

// The row menu's entries start their tool for the row's host. A recording
// terminal and stand-in tools on PATH show what would run.
TEST_F(FrmLogTest, RowMenuEntriesStartTheirToolForTheRowsHost) {
    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const auto script = [&](const QString &name, const QByteArray &body) {
        QFile f(bin + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const QString record = dir.filePath(QStringLiteral("started"));
    script(QStringLiteral("recordterm"), "printf '%s\\n' \"$@\" > \"" + record.toUtf8() + ".tmp\"; mv \"" +
                                             record.toUtf8() + ".tmp\" \"" + record.toUtf8() + "\"\n");
    for (const char *tool : {"ping", "traceroute", "telnet"}) {
        script(QString::fromLatin1(tool), "exit 0\n");
    }
    const QByteArray oldPath = qgetenv("PATH");
    const QByteArray oldTerminal = qgetenv("TERMINAL");
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", oldPath);
        qputenv("TERMINAL", oldTerminal);
    });
    qputenv("TERMINAL", (bin + QStringLiteral("/recordterm")).toUtf8());
    qputenv("PATH", bin.toUtf8() + ":/usr/bin:/bin");

    showWindow();
    selectRow(1);
    ASSERT_TRUE(window.openRowMenu(QPoint(10, 10)));
    window.rowMenu()->hide();
    const struct {
        const char *entry;
        const char *tool;
    } entries[] = {{"Ping", "/ping"}, {"Trace Route", "/traceroute"}, {"Telnet", "/telnet"}};
    for (const auto &e : entries) {
        SCOPED_TRACE(e.entry);
        QFile::remove(record);
        findAction(window.rowMenu()->actions(), QString::fromLatin1(e.entry))->trigger();
        ASSERT_TRUE(spinUntil([&] { return QFile::exists(record); }));
        QFile f(record);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList arguments = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        EXPECT_TRUE(std::any_of(arguments.begin(), arguments.end(), [&](const QString &a) {
            return a.endsWith(QLatin1String(e.tool));
        })) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(arguments.contains(QStringLiteral("alpha")));
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(FrmLogTest, HeadingClicksSortAndANewRowRestoresNewestFirst) {
    showWindow();
    clickHeading(EventLog::DelayColumn);
    EXPECT_EQ(hosts(), (QStringList{"Email", "alpha", "10.77.0.9"}));
    EXPECT_TRUE(window.list()->header()->isSortIndicatorShown());
    EXPECT_EQ(window.list()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    clickHeading(EventLog::DelayColumn);
    EXPECT_EQ(hosts(), (QStringList{"10.77.0.9", "alpha", "Email"}));

    clickHeading(EventLog::HostColumn);
    EXPECT_EQ(hosts(), (QStringList{"10.77.0.9", "alpha", "Email"}));
    clickHeading(EventLog::HostColumn);
    EXPECT_EQ(hosts(), (QStringList{"Email", "alpha", "10.77.0.9"}));

    add(QStringLiteral("zulu"));
    EXPECT_EQ(hosts(), (QStringList{"zulu", "Email", "alpha", "10.77.0.9"}));
    EXPECT_FALSE(window.list()->header()->isSortIndicatorShown());
}

TEST_F(FrmLogTest, ListFollowsTheWindowOnlyAboveTheMinimumSize) {
    showWindow();
    const auto px = [&](int twips) { return twipsToPixels(twips, window); };
    window.resize(px(9000), px(6000));
    QCoreApplication::processEvents();
    // The window's size counts its frame, as the user sees it.
    const QSize outer = window.frameGeometry().size();
    EXPECT_EQ(window.list()->size(), QSize(outer.width() - px(300), outer.height() - px(800)));
    const int inside = window.list()->viewport()->width();
    EXPECT_NEAR(window.list()->header()->sectionSize(0), inside / 4, 1);
    EXPECT_NEAR(window.list()->header()->sectionSize(3), inside / 10, 1);

    const QSize listBefore = window.list()->size();
    const int hostWidth = window.list()->header()->sectionSize(1);
    window.resize(px(4800), px(6000));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.list()->size(), listBefore);
    EXPECT_EQ(window.list()->header()->sectionSize(1), hostWidth);
}

// The columns share the list's inside, so that they fit beside a vertical scroll
// bar, also one that comes with rows arriving after the resize.
TEST_F(FrmLogTest, ColumnsFitWithoutAHorizontalScrollBar) {
    showWindow();
    QTreeView *list = window.list();
    const auto fits = [&] {
        QCoreApplication::processEvents();
        int total = 0;
        for (int c = 0; c < EventLog::ColumnCount; ++c) {
            total += list->header()->sectionSize(c);
        }
        EXPECT_LE(total, list->viewport()->width());
        EXPECT_GE(total, list->viewport()->width() - EventLog::ColumnCount);
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    };
    window.resize(twipsToPixels(9000, window), twipsToPixels(6000, window));
    fits();
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    for (int i = 0; i < 100; ++i) {
        add(QStringLiteral("h%1").arg(i));
    }
    ASSERT_TRUE(spinUntil([&] { return list->verticalScrollBar()->isVisible(); }));
    fits();
    window.resize(twipsToPixels(10000, window), twipsToPixels(7000, window));
    fits();
}

// The host column shows a full IPv6 address whole at every font size of the
// menu, the other columns giving up the room; with names and dotted
// addresses only it keeps its share.
TEST_F(FrmLogTest, HostColumnShowsAFullIPv6AddressAtEveryFontSize) {
    showWindow();
    window.resize(twipsToPixels(9000, window), twipsToPixels(6000, window));
    QTreeView *list = window.list();
    QHeaderView *header = list->header();
    const auto expectColumnsFit = [&] {
        int total = 0;
        for (int c = 0; c < EventLog::ColumnCount; ++c) {
            total += header->sectionSize(c);
        }
        EXPECT_LE(total, list->viewport()->width());
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    };
    QCoreApplication::processEvents();
    const int share = list->viewport()->width() * 20 / 100;
    EXPECT_EQ(header->sectionSize(1), share);

    add(QStringLiteral("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"));
    add(QStringLiteral("fe80::1%lo"));
    for (QAction *size : fontActions()) {
        SCOPED_TRACE(size->text().toStdString());
        size->trigger();
        QCoreApplication::processEvents();
        // What the view's own delegate needs for the cells of the rows shown.
        const QAbstractItemView *cells = list;
        EXPECT_GE(header->sectionSize(1), cells->sizeHintForColumn(1));
        EXPECT_GT(header->sectionSize(1), share);
        expectColumnsFit();
    }
    fontActions().constFirst()->trigger();
    log.clear();
    add(QStringLiteral("10.77.0.10"));
    QCoreApplication::processEvents();
    EXPECT_EQ(header->sectionSize(1), share);
}

TEST_F(FrmLogTest, SaveAppendsToTheChosenFile) {
    const QString path = dir.filePath(QStringLiteral("saved.log"));
    dialogs.fileNames.enqueue(path);
    dialogs.fileNames.enqueue(path);
    menuCommand(QStringLiteral("&Save to File"))->trigger();
    menuCommand(QStringLiteral("&Save to File"))->trigger();
    ASSERT_EQ(dialogs.fileDialogStartPaths.size(), 2);
    EXPECT_EQ(dialogs.fileDialogStartPaths[0], dir.filePath(QStringLiteral("Korvane.log")));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray block = savedLogBlock(log);
    EXPECT_EQ(file.readAll(), block + block);
    // The e-mail row: ten blanks, no delay, ten blanks before the time.
    EXPECT_TRUE(
        block.contains(QByteArray("Message Sent") + QByteArray(20, ' ') + log.at(0).TestTime.toUtf8()));

    // Cancelled: nothing written.
    menuCommand(QStringLiteral("&Save to File"))->trigger();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Korvane.log"))));
}

// A row with an IPv6 host is saved and printed in the layout of any other
// row: the longer host only pushes the cells after it on.
TEST_F(FrmLogTest, IPv6HostsAreSavedAndPrintedInTheSameLayout) {
    const QStringList hosts = {QStringLiteral("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"),
                               QStringLiteral("fe80::1%lo"), QStringLiteral("[fd00::1]")};
    for (const QString &host : hosts) {
        add(host, QStringLiteral("> 2000"), 0, QStringLiteral("X Request Timed Out...."),
            QStringLiteral("Router"));
    }
    // The first row of the fixture, added at another time: its time cell differs.
    const auto sameLayout = [&](const QString &line, int row, const QString &reference) {
        QString expected = reference;
        expected.replace(QStringLiteral("10.77.0.9"), log.at(row).Host);
        expected.replace(log.at(log.size() - 1).TestTime, log.at(row).TestTime);
        EXPECT_EQ(line, expected);
    };

    const QString path = dir.filePath(QStringLiteral("saved.log"));
    dialogs.fileNames.enqueue(path);
    menuCommand(QStringLiteral("&Save to File"))->trigger();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList saved = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    const QString savedReference = saved.at(saved.size() - 2);  // the fixture's first row, at the bottom
    ASSERT_TRUE(savedReference.contains(QStringLiteral("10.77.0.9"))) << savedReference.toStdString();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(log.at(row).Host.toStdString());
        const QString line = saved.at(saved.size() - 2 - (log.size() - 1) + row);
        sameLayout(line, row, savedReference);
    }

    const QStringList printed = printedLogLines(log);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(log.at(row).Host.toStdString());
        sameLayout(printed.at(row), row, printed.constLast());
    }
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    dialogs.printSetups.enqueue([&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    });
    window.printLog();
    const QStringList lines = pdfLines(pdf);
    ASSERT_EQ(lines.size(), log.size()) << lines.join(QLatin1Char('\n')).toStdString();
    for (int row = 0; row < 3; ++row) {
        const QRegularExpression layout(
            QStringLiteral("^X Request Timed Out\\.\\.\\.\\. +%1 +Router +> 2000 +%2$")
                .arg(QRegularExpression::escape(log.at(row).Host),
                     QRegularExpression::escape(log.at(row).TestTime)));
        // (The PDF's text may join "ff" into one ligature.)
        const QString line = lines.at(row).normalized(QString::NormalizationForm_KC);
        EXPECT_TRUE(layout.match(line).hasMatch()) << line.toStdString();
    }
}

TEST_F(FrmLogTest, PrintsOneJobPerCopyWithTheFirstMovedDown) {
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    QPageLayout::Orientation preset = QPageLayout::Portrait;
    dialogs.printSetups.enqueue([&](QPrinter &printer) {
        preset = printer.pageLayout().orientation();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setCopyCount(2);
    });
    QStringList jobs;
    QObject::connect(&window, &FrmLog::printJobDone, [&](int copy) {
        const QString job = dir.filePath(QStringLiteral("job%1.pdf").arg(copy));
        QFile::copy(pdf, job);
        jobs << job;
    });

    menuCommand(QStringLiteral("&Print"))->trigger();

    EXPECT_EQ(preset, QPageLayout::Landscape);
    ASSERT_EQ(jobs.size(), 2);
    for (const QString &job : jobs) {
        SCOPED_TRACE(job.toStdString());
        EXPECT_EQ(pdfPages(job), 1);
        const QSizeF page = pdfPageSize(job);
        EXPECT_GT(page.width(), page.height());
        const QStringList lines = pdfLines(job);
        ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("E Email Alert")));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral(". Successful")));
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("X Request Timed Out....")));
        EXPECT_TRUE(lines[2].contains(QStringLiteral("10.77.0.9")));
        EXPECT_TRUE(lines[2].contains(QStringLiteral("> 2000")));
        EXPECT_FALSE(lines.join(QString()).contains(QStringLiteral("Connection Status")));
    }
    // A fifteenth of the printable height is about 36 points on an A4 or Letter landscape page.
    const double firstTop = pdfFirstWordTop(jobs[0]);
    const double secondTop = pdfFirstWordTop(jobs[1]);
    EXPECT_NEAR(firstTop - secondTop, pdfPageSize(jobs[0]).height() / 15, 6);

    // Cancelled dialog: nothing printed.
    menuCommand(QStringLiteral("&Print"))->trigger();
    EXPECT_EQ(jobs.size(), 2);
    EXPECT_EQ(dialogs.printDialogs, 2);
}

TEST_F(FrmLogTest, LongLogGoesOnToNewPagesWithoutLosingRows) {
    for (int i = 1; i <= 117; ++i) {
        add(QStringLiteral("h%1").arg(i));
    }
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    dialogs.printSetups.enqueue([&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    });
    window.printLog();

    EXPECT_GE(pdfPages(pdf), 2);
    const QStringList lines = pdfLines(pdf);
    ASSERT_EQ(lines.size(), 120);
    for (int i = 0; i < 117; ++i) {
        ASSERT_TRUE(lines[i].contains(QStringLiteral("h%1 ").arg(117 - i))) << lines[i].toStdString();
    }
    EXPECT_TRUE(lines[119].contains(QStringLiteral("10.77.0.9")));
}

TEST(LogWindowHostTest, FirstRowCreatesTheWindowHiddenAndViewLogShowsIt) {
    SimClock clock;
    ScriptedDialogs dialogs;
    Services services{clock, dialogs};
    SortSettings sort;
    EventLog log(clock, sort);
    LogWindowHost host(services, log, sort, QString(), [] { return QStringLiteral("900"); });
    QStringList graphs;
    QPointer<FrmLog> window;
    host.windowLinks().openGraph = [&](QWidget *parent, QString graphHost, QString timeoutText) {
        const QString owner = parent == window.data() ? QStringLiteral("log") : QStringLiteral("other");
        graphs << QStringLiteral("%1 %2 %3").arg(owner, graphHost, timeoutText);
        return []() -> QCoro::Task<> { co_return; }();
    };
    EXPECT_FALSE(host.window());

    log.Errorlog({QStringLiteral("X"), QStringLiteral("h"), {}, {}});
    window = host.window();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible());
    log.Errorlog({QStringLiteral("X"), QStringLiteral("h"), {}, {}});
    EXPECT_EQ(host.window(), window.data());

    host.showLog();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->list()->model()->rowCount(), 2);

    // The window's "Graph" goes to the program through the link it was given,
    // with the window and the monitor's timeout.
    window->openGraph(QStringLiteral("h"));
    EXPECT_EQ(graphs, QStringList{QStringLiteral("log h 900")});

    host.closeLog();
    EXPECT_FALSE(window);
    EXPECT_EQ(log.size(), 2);
}

// The window as it opens shows every control and caption whole, at each size
// of its font menu.
TEST_F(FrmLogTest, EveryControlIsWholeAtEachFontSize) {
    showWindow();
    for (const int points : {8, 10, 12}) {
        window.setListFontSize(points);
        QCoreApplication::processEvents();
        EXPECT_EQ(cutControls(&window).join(QStringLiteral("; ")).toStdString(), "") << points << " points";
    }
}

}  // namespace
}  // namespace kox::test
