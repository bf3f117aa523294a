#include "support/PdfText.h"

#include "common/DateTimeText.h"
#include "common/SimClock.h"
#include "common/gui/TabFrame.h"
#include "common/gui/Twips.h"
#include "eventlog/SortSettings.h"
#include "store/HostFile.h"
#include "store/MonitorSettings.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"
#include "tools/ToolsLog.h"
#include "tools/gui/ToolTabs.h"
#include "tools/gui/ToolsLogPage.h"
#include "tools/gui/frmTools.h"

#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace kox::test {
namespace {

// A tool's page that notes what the window asks of it.
class FakePage : public ToolPage {
public:
    FakePage(Tab tab, QStringList &journal) : ToolPage(std::move(tab)), m_journal(journal) {}

    void reset() override { m_journal << tab().key + QStringLiteral(" reset"); }
    void stop() override { m_journal << tab().key + QStringLiteral(" stop"); }
    bool running() const override { return busy; }
    void clearHosts() override { hosts.clear(); }
    void addHost(const HostEntry &entry) override { hosts << entry.Host; }
    void setListFontSize(int points) override { fontSize = points; }

    QStringList hosts;
    int fontSize = 0;
    bool busy = false;

private:
    QStringList &m_journal;
};

QStringList texts(const QList<QAction *> &actions) {
    QStringList out;
    for (const QAction *a : actions) {
        out << a->text();
    }
    return out;
}

class FrmToolsTest : public ::testing::Test {
protected:
    FrmToolsTest() {
        settings.AppPath = dir.path();
        settings.HostFile = dir.filePath(QStringLiteral("Host.dat"));
        links.showInTray = [this] { return inTray; };
        links.showMonitor = [this] { journal << QStringLiteral("monitor shown"); };
        links.endProgram = [this] { journal << QStringLiteral("program ended"); };
        const TabPage::Tab tabs[] = {ToolTabs::portScan(), ToolTabs::discover(), ToolTabs::ping(),
                                     ToolTabs::trace(),    ToolTabs::snmp(),     ToolTabs::bwGraph(),
                                     ToolTabs::txRate(),   ToolTabs::script()};
        QList<ToolPage *> pages;
        for (const TabPage::Tab &tab : tabs) {
            fakes << new FakePage(tab, journal);
            pages << fakes.constLast();
        }
        window = new frmTools(services, settings, log, links, pages);
    }
    ~FrmToolsTest() override { delete window.data(); }

    void writeHosts(const QStringList &hosts) {
        QList<HostEntry> entries;
        for (const QString &host : hosts) {
            entries << HostEntry{host, QStringLiteral("about ") + host};
        }
        ASSERT_TRUE(RewriteHostFile(settings.HostFile, entries));
    }
    void finish(QCoro::Task<> task) {
        ASSERT_TRUE(fastForwardUntil(
            clock, [&] { return task.isReady(); }, std::chrono::minutes(1)));
    }
    QAction *menuItem(const QString &name) const { return window->findChild<QAction *>(name); }
    QMenu *logMenu() const { return window->menuBar()->actions().constFirst()->menu(); }
    QAction *logCommand(const QString &text) const {
        for (QAction *a : logMenu()->actions()) {
            if (a->text() == text) {
                return a;
            }
        }
        return nullptr;
    }
    QList<QAction *> fontItems() const { return logCommand(QStringLiteral("&Log Font"))->menu()->actions(); }
    QTreeView *list() const { return window->logPage()->list(); }
    void write(const QString &code, const QString &host, const QString &info = {}) {
        clock.advance(Millis(1000));
        log.WritelOg(code, {QStringLiteral("? Status"), host, info, QStringLiteral("15")});
    }
    QStringList hostColumn() const {
        QStringList out;
        for (int row = 0; row < log.size(); ++row) {
            out << log.cell(row, ToolsLog::HostColumn);
        }
        return out;
    }
    void clickHeading(int column) {
        QHeaderView *header = list()->header();
        const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    QTemporaryDir dir;
    SimClock clock;
    ScriptedDialogs dialogs;
    Services services{clock, dialogs};
    MonitorSettings settings;
    SortSettings sort;
    ToolsLog log{clock, sort};
    ToolsLinks links;
    bool inTray = false;
    QStringList journal;
    QList<FakePage *> fakes;
    QPointer<frmTools> window;
};

TEST_F(FrmToolsTest, WindowTabsMenusAndLogList) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Korvane-OX Tools"));
    EXPECT_EQ(window->centralWidget()->palette().color(QPalette::Window), QColor(0, 0, 128));
    // At least the window's own first size, and wide enough for the tabs.
    EXPECT_EQ(window->size(), window->firstOuterSize());
    EXPECT_EQ(window->size(), window->size().expandedTo(twipsToPixels(QSize(7980, 4440), *window)));
    EXPECT_GE(window->tabStrip()->width(), window->tabStrip()->tabBar()->sizeHint().width());

    const char *const tabs[][3] = {
        {"PortScan-OX", "PortScan", " Scan TCP Ports on a Host "},
        {"Discover-OX", "Discover", " Discover IP Host on a Subnet "},
        {"Ping-OX", "Ping", " Ping a Host on the Network "},
        {"Trace-OX", "Trace", " Trace a Route to a Host on the Network "},
        {"SNMP-OX", "SNMP", " View SNMP Values on a Host "},
        {"Graph-OX", "BW Graph", " SNMP CPU & Bandwidth Utilization Graph"},
        {"TX Rate-OX", "TXRate", " File Transmission Rate"},
        {"Script-OX", "Script", "Run Scripts to network Devises"},
        {"Log-OX", "Log", " Tools Event Log  "},
    };
    TabFrame *strip = window->tabStrip();
    ASSERT_EQ(strip->count(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(strip->tabText(i), QString::fromLatin1(tabs[i][0]));
        EXPECT_EQ(strip->tabToolTip(i), QString::fromLatin1(tabs[i][2]));
        EXPECT_EQ(strip->page(QString::fromLatin1(tabs[i][1])), strip->widget(i)) << tabs[i][1];
    }
    EXPECT_EQ(strip->currentIndex(), 0);
    EXPECT_EQ(strip->widget(8), window->logPage());

    EXPECT_EQ(texts(window->menuBar()->actions()), (QStringList{"&Log Menu", "&Monitor", "&Notes", "&Exit"}));
    EXPECT_EQ(texts(logMenu()->actions()),
              (QStringList{"&Log Font", "&Clear Log", "&Print Log", "&Save Log to File"}));
    EXPECT_EQ(texts(fontItems()), (QStringList{"&Small", "&Medium", "&Large"}));
    EXPECT_EQ(texts(window->logPage()->hostMenu()->actions()),
              (QStringList{"&Ping", "&Trace", "&Arp", "&Telnet"}));

    ASSERT_EQ(list()->model(), &log);
    EXPECT_EQ(list()->toolTip(), QStringLiteral(" Tool Legend: PS=Port Scan,  DS=Discover,  PG=Ping, "
                                                "TR=Trace,  SN=SNMP, TX =TX Rate, ST= Script "));
}

TEST_F(FrmToolsTest, LogFontSizesEveryResultList) {
    EXPECT_TRUE(fontItems()[0]->isChecked());
    EXPECT_EQ(list()->font().pointSize(), 8);
    const int sizes[] = {8, 10, 11};
    for (int chosen : {2, 1, 0}) {
        fontItems()[chosen]->trigger();
        EXPECT_EQ(list()->font().pointSize(), sizes[chosen]);
        for (const FakePage *page : fakes) {
            EXPECT_EQ(page->fontSize, sizes[chosen]) << page->tab().key.toStdString();
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(fontItems()[i]->isChecked(), i == chosen);
        }
    }
}

TEST_F(FrmToolsTest, MonitorResetsTheToolsInOrderAndGoesBack) {
    window->showTools();
    write(QStringLiteral("PS"), QStringLiteral("h1"));
    menuItem(QStringLiteral("mnuMonitor"))->trigger();
    EXPECT_EQ(journal,
              (QStringList{"Trace reset", "Ping reset", "Discover reset", "PortScan reset", "SNMP reset",
                           "BW Graph reset", "TXRate reset", "Script reset", "monitor shown"}));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(log.size(), 1);  // hidden, not unloaded
}

TEST_F(FrmToolsTest, ReloadFillsEveryPickerInFileOrder) {
    writeHosts({QStringLiteral("gamma"), QStringLiteral("alpha"), QStringLiteral("beta")});
    const Millis start = clock.monotonic();
    finish(window->reload());
    for (const FakePage *page : fakes) {
        EXPECT_EQ(page->hosts, (QStringList{"gamma", "alpha", "beta"})) << page->tab().key.toStdString();
    }
    EXPECT_GE(clock.monotonic() - start, Millis(3));  // a pause after each host

    // A reload started while another is under way takes over: no host twice.
    QCoro::Task<> first = window->reload();
    writeHosts({QStringLiteral("delta"), QStringLiteral("eps")});
    finish(window->reload());
    finish(std::move(first));
    EXPECT_EQ(fakes[0]->hosts, (QStringList{"delta", "eps"}));

    QFile::remove(settings.HostFile);
    finish(window->reload());
    for (const FakePage *page : fakes) {
        EXPECT_TRUE(page->hosts.isEmpty());
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(FrmToolsTest, ClosingEndsTheProgramOrUnloadsTheWindowIntoTheTray) {
    const struct {
        const char *name;
        bool inTray;
        bool byExit;
        bool ended;
    } cases[] = {
        {"close box", false, false, true},
        {"exit", false, true, true},
        {"close box, tray", true, false, false},
        {"exit, tray", true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!window) {
            QList<ToolPage *> pages;
            fakes.clear();
            for (const TabPage::Tab &tab : {ToolTabs::portScan(), ToolTabs::discover()}) {
                fakes << new FakePage(tab, journal);
                pages << fakes.constLast();
            }
            window = new frmTools(services, settings, log, links, pages);
        }
        journal.clear();
        inTray = c.inTray;
        write(QStringLiteral("PS"), QStringLiteral("h1"));
        window->showTools();
        if (c.byExit) {
            menuItem(QStringLiteral("mnuExit"))->trigger();
        } else {
            window->close();
        }
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(journal.contains(QStringLiteral("program ended")), c.ended);
        EXPECT_TRUE(journal.contains(QStringLiteral("PortScan stop")));
        // Unloaded: the log goes with the window, which deletes itself.
        EXPECT_EQ(log.size() == 0, c.inTray);
        EXPECT_EQ(window->isUnloaded(), c.inTray);
        EXPECT_EQ(spinUntil([&] { return !window; }, std::chrono::milliseconds(c.inTray ? 5000 : 50)),
                  c.inTray);
        if (window) {
            delete window.data();
        }
    }
}

TEST_F(FrmToolsTest, UnloadWaitsForTheToolsAndTheReloadUnderWay) {
    writeHosts({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    window->showTools();
    QCoro::Task<> reload = window->reload();
    fakes[1]->busy = true;
    inTray = true;
    window->close();
    clock.advance(Millis(50));
    QCoreApplication::processEvents();
    ASSERT_TRUE(window);  // a tool is still running
    EXPECT_TRUE(reload.isReady());
    EXPECT_EQ(fakes[0]->hosts, QStringList{"a"});  // the reload ended at its pause

    fakes[1]->busy = false;
    clock.advance(Millis(20));
    EXPECT_TRUE(spinUntil([&] { return !window; }, std::chrono::seconds(5)));
}

TEST_F(FrmToolsTest, LogHostMenuActsOnTheSelectedRowsHost) {
    write(QStringLiteral("PS"), QStringLiteral("10.77.0.1"), QStringLiteral("Port# 80"));
    write(QStringLiteral("DS"), QStringLiteral("10.77.0.2"), QStringLiteral("router"));
    ToolsLogPage *page = window->logPage();
    EXPECT_FALSE(page->openHostMenu(QPoint(10, 10)));
    EXPECT_FALSE(page->hostMenu()->isVisible());
    EXPECT_TRUE(page->LogMenuHost().isEmpty());

    list()->selectionModel()->select(log.index(1, 0),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(page->openHostMenu(QPoint(10, 10)));
    EXPECT_TRUE(page->hostMenu()->isVisible());
    EXPECT_EQ(page->LogMenuHost(), QStringLiteral("10.77.0.1"));
    page->hostMenu()->hide();
}

// Two clicks on a text column leave the direction shared with the event log
// where it was: "Current Time" then sorts as a single click on it would.
TEST_F(FrmToolsTest, HeadingClicksSortTheLog) {
    window->showTools();
    window->tabStrip()->showPage(QStringLiteral("Log"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (const char *host : {"b", "d", "a", "c"}) {
        write(QStringLiteral("PS"), QString::fromLatin1(host));
    }
    clickHeading(ToolsLog::HostColumn);
    EXPECT_EQ(hostColumn(), (QStringList{"d", "c", "b", "a"}));  // the text order starts ascending
    clickHeading(ToolsLog::HostColumn);
    EXPECT_EQ(hostColumn(), (QStringList{"a", "b", "c", "d"}));
    clickHeading(ToolsLog::TimeColumn);
    EXPECT_EQ(hostColumn(), (QStringList{"b", "d", "a", "c"}));  // oldest first
    EXPECT_EQ(sort.SortSubItem, 5);
}

TEST_F(FrmToolsTest, SaveReplacesTheFileWithTheRowsAndPrintMakesOneJobPerCopy) {
    log.WritelOg(QStringLiteral("ST"), {});
    const QString path = dir.filePath(QStringLiteral("Korvane.log"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and longer file that must go entirely\r\n");
    old.close();

    dialogs.fileNames.enqueue(path);
    logCommand(QStringLiteral("&Save Log to File"))->trigger();
    EXPECT_EQ(dialogs.fileDialogFilters, QStringList{"Log Files (*.log)"});
    EXPECT_EQ(dialogs.fileDialogStartPaths, QStringList{path});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // No heading; empty cells keep the TAB, the four blanks and the runs of ten.
    const QString time = dateTimeText(clock.now());
    EXPECT_EQ(old.readAll(), QByteArrayLiteral("ST\t    ") + QByteArray(40, ' ') + time.toUtf8() + "\r\n");
    old.close();

    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    dialogs.printSetups.enqueue([&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setCopyCount(2);
    });
    QList<QStringList> jobs;
    QObject::connect(window, &frmTools::printJobDone, [&] { jobs << pdfLines(pdf); });
    logCommand(QStringLiteral("&Print Log"))->trigger();
    ASSERT_EQ(jobs.size(), 2);
    for (const QStringList &job : jobs) {
        ASSERT_EQ(job.size(), 1);
        EXPECT_TRUE(job[0].startsWith(QStringLiteral("ST "))) << job[0].toStdString();
    }

    logCommand(QStringLiteral("&Clear Log"))->trigger();
    EXPECT_EQ(log.size(), 0);
}

// A row with an IPv6 host: the log list's host column shows it whole at every
// font size, and the saved and printed lines keep the layout of any other
// row, the longer host pushing the cells after it on.
TEST_F(FrmToolsTest, IPv6HostsFitTheLogListAndKeepTheSavedAndPrintedLayout) {
    window->showTools();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->tabStrip()->showPage(QStringLiteral("Log"));
    const QString address = QStringLiteral("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff");
    write(QStringLiteral("PG"), QStringLiteral("10.0.0.1"), QStringLiteral("info"));
    QHeaderView *header = list()->header();
    QCoreApplication::processEvents();
    const int share = header->sectionSize(ToolsLog::HostColumn);
    write(QStringLiteral("PG"), address, QStringLiteral("info"));
    for (QAction *size : fontItems()) {
        SCOPED_TRACE(size->text().toStdString());
        size->trigger();
        QCoreApplication::processEvents();
        const QAbstractItemView *cells = list();
        EXPECT_GE(header->sectionSize(ToolsLog::HostColumn), cells->sizeHintForColumn(ToolsLog::HostColumn));
        EXPECT_GT(header->sectionSize(ToolsLog::HostColumn), share);
        int total = 0;
        for (int c = 0; c < header->count(); ++c) {
            total += header->sectionSize(c);
        }
        EXPECT_LE(total, list()->viewport()->width());
    }

    const auto sameLayout = [&](QString reference, const QString &line) {
        reference.replace(QStringLiteral("10.0.0.1"), address);
        reference.replace(log.cell(1, ToolsLog::TimeColumn), log.cell(0, ToolsLog::TimeColumn));
        EXPECT_EQ(line, reference);
    };
    const QString path = dir.filePath(QStringLiteral("Korvane.log"));
    dialogs.fileNames.enqueue(path);
    logCommand(QStringLiteral("&Save Log to File"))->trigger();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(saved.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    sameLayout(lines[1], lines[0]);
    const QStringList printed = log.printLines();
    ASSERT_EQ(printed.size(), 2);
    sameLayout(printed[1], printed[0]);

    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    dialogs.printSetups.enqueue([&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    });
    QStringList job;
    QObject::connect(window, &frmTools::printJobDone, [&] { job = pdfLines(pdf); });
    logCommand(QStringLiteral("&Print Log"))->trigger();
    ASSERT_EQ(job.size(), 2);
    // (The PDF's text may join "ff" into one ligature.)
    const QString first = job[0].normalized(QString::NormalizationForm_KC);
    const QRegularExpression layout(QStringLiteral("^PG +\\? Status +info +%1 +15 +%2$")
                                        .arg(QRegularExpression::escape(address),
                                             QRegularExpression::escape(log.cell(0, ToolsLog::TimeColumn))));
    EXPECT_TRUE(layout.match(first).hasMatch()) << first.toStdString();
}

// The tools log and the saved event log share the default name: the chooser
// asks before an existing file is replaced, and a file the user declines to
// replace stays as it was while the log goes to the next file chosen.
TEST_F(FrmToolsTest, SaveAsksBeforeReplacingAnExistingFile) {
    log.WritelOg(QStringLiteral("ST"), {});
    const QString eventLog = dir.filePath(QStringLiteral("Korvane.log"));
    const QByteArray saved = "Korvane-OX Event Log\r\nthe saved event log\r\n";
    QFile file(eventLog);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(saved);
    file.close();
    const QString other = dir.filePath(QStringLiteral("tools.log"));

    dialogs.fileNames << eventLog << other;
    dialogs.replaceAnswers.enqueue(false);
    logCommand(QStringLiteral("&Save Log to File"))->trigger();
    EXPECT_EQ(dialogs.saveConfirmsReplace, QList<bool>{true});
    EXPECT_EQ(dialogs.replaceAsked, QStringList{eventLog})
        << "a file that does not exist yet is not asked about";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);
    file.close();
    QFile written(other);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("ST\t"));
}

TEST_F(FrmToolsTest, ResizeLaysOutTheStripAndFramesOnlyAboveTheLeastSize) {
    window->showTools();
    window->tabStrip()->showPage(QStringLiteral("Log"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const auto px = [&](int twips) { return twipsToPixels(twips, *window); };
    window->resize(px(12000), px(7000));
    QCoreApplication::processEvents();
    const QSize outer = window->frameGeometry().size();
    const QSize strip = window->tabStrip()->size();
    EXPECT_NEAR(strip.width(), outer.width() - px(350), 1);
    EXPECT_NEAR(strip.height(), outer.height() - px(1000), 1);
    for (QWidget *page : {static_cast<QWidget *>(fakes[0]), static_cast<QWidget *>(window->logPage())}) {
        window->tabStrip()->setCurrentWidget(page);
        EXPECT_NEAR(page->width(), strip.width() - px(400), 1);
        EXPECT_NEAR(page->height(), strip.height() - px(600), 1);
    }
    EXPECT_EQ(list()->size(), window->logPage()->size());
    const int inside = list()->viewport()->width();
    EXPECT_NEAR(list()->header()->sectionSize(0), inside * 8 / 100, 1);
    EXPECT_NEAR(list()->header()->sectionSize(4), inside * 12 / 100, 1);

    // Too low a window leaves everything where it was.
    window->resize(px(12000), px(1500));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->tabStrip()->size(), strip);
}

}  // namespace
}  // namespace kox::test
