#include "common/SimClock.h"
#include "common/gui/TabFrame.h"
#include "common/gui/Twips.h"
#include "eventlog/SortSettings.h"
#include "store/HostFile.h"
#include "store/MonitorSettings.h"
#include "support/EventLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/gui/WholeControls.h"
#include "tools/ToolContext.h"
#include "tools/ToolsLog.h"
#include "tools/bwgraph/gui/BwGraphPage.h"
#include "tools/discover/gui/DiscoverPage.h"
#include "tools/gui/ToolsLogPage.h"
#include "tools/gui/frmTools.h"
#include "tools/ping/gui/PingPage.h"
#include "tools/portscan/gui/PortScanPage.h"
#include "tools/script/gui/ScriptPage.h"
#include "tools/snmp/gui/SnmpPage.h"
#include "tools/trace/gui/TracePage.h"
#include "tools/txrate/gui/TransferRatePage.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace kox::test {
namespace {

// The Tools window with the program's own nine pages.
class ToolPagesTest : public ::testing::Test {
protected:
    ToolPagesTest() {
        settings.AppPath = dir.path();
        settings.HostFile = dir.filePath(QStringLiteral("Host.dat"));
        open();
    }
    ~ToolPagesTest() override { delete window.data(); }

    // A fresh window in place of the one there was.
    void open() {
        delete window.data();
        const ToolContext context{
            services, settings, [this](const QString &code, const ScanResult &r) { log.WritelOg(code, r); }};
        window = new frmTools(services, settings, log, ToolsLinks{},
                              {new PortScanPage(context), new DiscoverPage(context), new PingPage(context),
                               new TracePage(context), new SnmpPage(context), new BwGraphPage(context),
                               new TransferRatePage(context), new ScriptPage(context)});
    }

    template <typename T>
    T *find(const char *name) const {
        T *child = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    int px(int twips) const { return twipsToPixels(twips, *window); }

    QTemporaryDir dir;
    SimClock clock;
    ScriptedDialogs dialogs;
    Services services{clock, dialogs};
    MonitorSettings settings;
    SortSettings sort;
    ToolsLog log{clock, sort};
    QPointer<frmTools> window;
};

// The window's first size is its outer size, the frame the window system
// draws around it included.
TEST_F(ToolPagesTest, TheFirstSizeIsTheOuterSize) {
    window->showTools();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->frameGeometry().size(), window->firstOuterSize());
}

// The window as it first opens shows all nine tabs without scrolling to them,
// and every page's captions and controls whole and inside the page, at every
// size of the log font; the SNMP browser's and the graph's host boxes show a
// full IPv6 address whole there too. `FirstSizeAtTwiceTheScale` runs this at
// a scale of two.
TEST_F(ToolPagesTest, TheFirstSizeShowsEveryTabAndControlWhole) {
    if (const QByteArray scale = qgetenv("QT_SCALE_FACTOR"); !scale.isEmpty()) {
        ASSERT_EQ(qApp->devicePixelRatio(), scale.toDouble());
    }
    const QString address = QStringLiteral("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff");
    for (const int points : {8, 10, 11}) {
        SCOPED_TRACE(std::to_string(points) + " points");
        open();
        window->setListFontSize(points);
        window->showTools();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
        const QTabBar *tabs = window->tabStrip()->tabBar();
        for (const QToolButton *arrow : tabs->findChildren<QToolButton *>()) {
            EXPECT_FALSE(arrow->isVisible()) << "the tab bar scrolls";
        }
        EXPECT_LE(tabs->tabRect(tabs->count() - 1).right(), tabs->width() - 1);
        EXPECT_LE(tabs->mapTo(window, QPoint(tabs->width(), 0)).x(), window->width());
        for (int i = 0; i < window->tabStrip()->count(); ++i) {
            window->tabStrip()->setCurrentIndex(i);
            QCoreApplication::processEvents();
            QWidget *page = window->tabStrip()->widget(i);
            const std::string tab = window->tabStrip()->tabText(i).toStdString();
            for (QComboBox *box : page->findChildren<QComboBox *>()) {
                if (box->isEditable() && (box->objectName() == QLatin1String("CboSNMP") ||
                                          box->objectName() == QLatin1String("CboGraph"))) {
                    box->setEditText(address);
                    EXPECT_GE(box->lineEdit()->width() - 4, box->fontMetrics().horizontalAdvance(address))
                        << tab << " " << box->objectName().toStdString();
                }
            }
            EXPECT_EQ(cutControls(page), QStringList()) << tab;
        }
    }
}

// The same at twice the scale: the binary runs that test again with the scale
// set before its application starts.
TEST_F(ToolPagesTest, FirstSizeAtTwiceTheScale) {
    if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) {
        return;
    }
    QProcess again;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    again.setProcessEnvironment(environment);
    again.setProcessChannelMode(QProcess::MergedChannels);
    again.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ToolPagesTest.TheFirstSizeShowsEveryTabAndControlWhole")});
    ASSERT_TRUE(again.waitForFinished(120000));
    const QByteArray said = again.readAll();
    EXPECT_EQ(again.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
}

// Every page's result list is as much narrower and lower than the page's frame
// as the layout table says, whatever the window's size, growing or shrinking.
TEST_F(ToolPagesTest, ResultListsFollowTheFrame) {
    const struct {
        const char *page;
        const char *list;
        int lessWide;  // twips
        int lessHigh;
    } cases[] = {
        {"PortScan", "lstPS", 4000, 900},
        {"Discover", "lstDIS", 4000, 800},
        {"Ping", "lstPING", 4000, 400},
        {"Trace", "lstHopList", 4000, 400},
        {"SNMP", "ListView2", 300, 1800},
        {"BW Graph", "MSChart1", 250, 1400},
        {"Script", "rtfTerminalScreen", 250, 1800},
        {"Script", "Picture1", 249, 1799},
        {"Log", "ListView1", 0, 0},
    };
    window->showTools();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (const QSize outer : {QSize(12000, 7000), QSize(15000, 9000), QSize(9000, 5200)}) {
        window->resize(twipsToPixels(outer, *window));
        for (const auto &c : cases) {
            window->tabStrip()->showPage(QString::fromLatin1(c.page));
            QCoreApplication::processEvents();
            const QWidget *frame = window->tabStrip()->currentWidget();
            const QWidget *list = find<QWidget>(c.list);
            ASSERT_NE(list, nullptr);
            EXPECT_NEAR(list->width(), frame->width() - px(c.lessWide), 1) << c.list << " " << outer.width();
            EXPECT_NEAR(list->height(), frame->height() - px(c.lessHigh), 1)
                << c.list << " " << outer.width();
            // Wholly inside the frame.
            const QRect inFrame(list->mapTo(frame, QPoint(0, 0)), list->size());
            EXPECT_TRUE(frame->rect().contains(inFrame)) << c.list;
        }
    }
}

// Reload fills every page's pickers, the Script All host list too, and keeps
// what is typed; the log font reaches the result lists and the terminal
// display, and leaves the SNMP list and the host list alone.
TEST_F(ToolPagesTest, ThePagesPickersAndListsAreTheBasesToFill) {
    ASSERT_TRUE(
        RewriteHostFile(settings.HostFile, {HostEntry{QStringLiteral("alpha"), QStringLiteral("first")},
                                            HostEntry{QStringLiteral("beta"), QStringLiteral("second")}}));
    auto *typed = find<QComboBox>("CboHosts");
    typed->setEditText(QStringLiteral("typed.example"));
    QCoro::Task<> reload = window->reload();
    ASSERT_TRUE(fastForwardUntil(
        clock, [&] { return reload.isReady(); }, std::chrono::seconds(5)));
    for (const char *name : {"CboPHost", "CboHosts", "CboTHost", "CboSNMP", "CboGraph", "CboScript"}) {
        const QComboBox *picker = find<QComboBox>(name);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->count(), 2) << name;
        EXPECT_EQ(picker->itemText(0), QStringLiteral("alpha")) << name;
        EXPECT_EQ(picker->itemText(1), QStringLiteral("beta")) << name;
    }
    EXPECT_EQ(typed->currentText(), QStringLiteral("typed.example"));
    const QTreeWidget *hosts = find<QTreeWidget>("ListView3");
    ASSERT_EQ(hosts->topLevelItemCount(), 2);
    EXPECT_EQ(hosts->topLevelItem(1)->text(1), QStringLiteral("second"));
    EXPECT_EQ(hosts->topLevelItem(1)->checkState(0), Qt::Unchecked);

    const int snmpPoints = find<QWidget>("ListView2")->font().pointSize();
    const int hostPoints = hosts->font().pointSize();
    window->setListFontSize(11);
    for (const char *name : {"lstPS", "lstDIS", "lstPING", "lstHopList", "rtfTerminalScreen", "ListView1"}) {
        EXPECT_EQ(find<QWidget>(name)->font().pointSize(), 11) << name;
    }
    EXPECT_EQ(find<QWidget>("ListView2")->font().pointSize(), snmpPoints);
    EXPECT_EQ(hosts->font().pointSize(), hostPoints);
}

// Every host box shows a full IPv6 address whole, at the window's font and
// at larger ones, wherever its row has room for that: in the first window
// the boxes of ping and the terminal, in a wider one those of the SNMP
// browser and graph too, whose rows hold more controls. The port scanner's
// and the trace's boxes stand in a column of fixed width beside the result
// list, too narrow for that at any window size. A box never lies over its
// neighbours nor reaches past the control holding it.
TEST_F(ToolPagesTest, HostBoxesShowAFullIPv6AddressWhereTheirRowHasRoom) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QString address = QStringLiteral("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff");
    const QFont initial = window->font();
    const QSize first = window->size();
    const auto check = [&](const char *name, bool whole, const std::string &where) {
        SCOPED_TRACE(std::string(name) + ", " + where);
        auto *picker = find<QComboBox>(name);
        const TabPage *page = nullptr;
        for (QWidget *w = picker; w && !page; w = w->parentWidget()) {
            page = qobject_cast<const TabPage *>(w);
        }
        ASSERT_NE(page, nullptr);
        window->findChild<TabFrame *>()->showPage(page->tab().key);
        picker->setEditText(address);
        QCoreApplication::processEvents();
        // A line edit draws its text two pixels in from each side.
        if (whole) {
            EXPECT_GE(picker->lineEdit()->width() - 4, picker->fontMetrics().horizontalAdvance(address));
        }
        EXPECT_TRUE(page->rect().contains(QRect(picker->mapTo(page, QPoint()), picker->size())));
        EXPECT_TRUE(picker->parentWidget()->rect().contains(picker->geometry()));
        for (const QWidget *other :
             picker->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (other != picker && other->isVisible() && !other->isWindow()) {
                EXPECT_FALSE(other->geometry().intersects(picker->geometry()))
                    << other->metaObject()->className() << " " << other->objectName().toStdString();
            }
        }
    };
    for (const double points : {initial.pointSizeF(), 10.0, 12.0}) {
        const std::string size = std::to_string(points) + " points";
        QFont font = initial;
        font.setPointSizeF(points);
        window->setFont(font);
        window->resize(first);
        for (const char *name : {"CboHosts", "CboScript"}) {
            check(name, true, size);
        }
        for (const char *name : {"CboPHost", "CboTHost", "CboSNMP", "CboGraph"}) {
            check(name, false, size);
        }
        window->resize(first.width() * 2, first.height());
        for (const char *name : {"CboHosts", "CboScript", "CboSNMP", "CboGraph"}) {
            check(name, true, size + ", twice as wide");
        }
        for (const char *name : {"CboPHost", "CboTHost"}) {
            check(name, false, size + ", twice as wide");
        }
    }
}

// A result list's column holding an IPv6 address shows it whole at every
// font size of the log font menu and after the page gives its columns new
// widths, as the script terminal's host list does; columns of names and
// dotted addresses keep the page's widths.
TEST_F(ToolPagesTest, ResultListColumnsShowIPv6AddressesWhole) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QString address = QStringLiteral("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff");
    const QString zoned = QStringLiteral("fe80::1%lo");
    struct Cell {
        const char *list;
        int column;
    };
    const Cell cells[] = {{"lstPING", 0}, {"lstPING", 2}, {"lstDIS", 0}, {"lstHopList", 2}, {"ListView3", 0}};
    for (const char *name : {"lstPING", "lstDIS", "lstHopList", "ListView3"}) {
        auto *list = find<QTreeView>(name);
        QAbstractItemModel *model = list->model();
        const int before = list->header()->sectionSize(0);
        ASSERT_TRUE(model->insertRow(0));
        model->setData(model->index(0, 0), QStringLiteral("10.0.0.1"));
        if (list->header()->sectionResizeMode(0) == QHeaderView::Interactive) {
            EXPECT_EQ(list->header()->sectionSize(0), before) << name;
        }
        for (const QString &text : {zoned, address}) {
            ASSERT_TRUE(model->insertRow(0));
            for (const Cell &cell : cells) {
                if (QString::fromLatin1(cell.list) == QLatin1String(name)) {
                    model->setData(model->index(0, cell.column), text);
                }
            }
        }
    }
    const auto expectWhole = [&](const std::string &where) {
        for (const Cell &cell : cells) {
            SCOPED_TRACE(where + ", " + cell.list + " column " + std::to_string(cell.column));
            auto *list = find<QTreeView>(cell.list);
            const QModelIndex index = list->model()->index(0, cell.column);
            ASSERT_EQ(index.data().toString(), address);
            EXPECT_GE(list->header()->sectionSize(cell.column), list->sizeHintForIndex(index).width());
        }
    };
    expectWhole("added");
    for (const int points : {8, 10, 11}) {
        window->setListFontSize(points);
        QCoreApplication::processEvents();
        expectWhole(std::to_string(points) + " points");
    }
    window->resize(window->size() + QSize(40, 0));
    QCoreApplication::processEvents();
    expectWhole("resized");
}

}  // namespace
}  // namespace kox::test
