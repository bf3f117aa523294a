#include "tools/discover/gui/DiscoverPage.h"

#include "common/Services.h"
#include "common/SimClock.h"
#include "store/MonitorSettings.h"
#include "support/EventLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/gui/OpenedUrls.h"
#include "tools/discover/DiscoverScan.h"

#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace kox::test {
namespace {

using namespace std::chrono_literals;

// A port on which nothing of 127.0.0.x listens.
QString closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    return QString::number(probe.serverPort());
}

struct PageRig {
    PageRig()
        : context{Services{clock, dialogs}, settings,
                  [this](const QString &code, const ScanResult &r) { log << code + "|" + r.Host; }},
          page(std::make_unique<DiscoverPage>(context)) {
        page->resize(760, 300);
        page->show();
    }

    template <typename T>
    T *find(const char *name) const {
        T *widget = page->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    QString text(const char *name) const {
        if (auto *edit = page->findChild<QLineEdit *>(QString::fromLatin1(name))) {
            return edit->text();
        }
        return find<QLabel>(name)->text();
    }
    void type(const char *name, const QString &value) const { find<QLineEdit>(name)->setText(value); }
    QTreeWidget *list() const { return find<QTreeWidget>("lstDIS"); }
    QStringList column(int c) const {
        QStringList out;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            out << list()->topLevelItem(i)->text(c);
        }
        return out;
    }

    SimClock clock;
    ScriptedDialogs dialogs;
    MonitorSettings settings;
    QStringList log;
    ToolContext context;
    std::unique_ptr<DiscoverPage> page;
};

TEST(DiscoverPage, ShowsItsControlsWithTheirDefaults) {
    PageRig rig;
    EXPECT_EQ(rig.page->tab().caption, "Discover-OX");
    EXPECT_EQ(rig.page->tab().key, "Discover");
    EXPECT_EQ(rig.page->tab().toolTip, " Discover IP Host on a Subnet ");

    const struct {
        const char *name;
        QString text;
        QString toolTip;
        bool enabled;
        int typingLimit;  // 0: none
    } edits[] = {
        {"txtStart", "", " Enter the first IP address to start Scanning ", true, 0},
        {"txtEnd", "", " Enter the last IP address to Scan", true, 0},
        {"txtWait", "500", " Enter the time to wait for a response from the Host ", true, 4},
        {"txtPort", "", " Enter the TCP port to use for Scan", false, 6},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.name);
        auto *edit = rig.find<QLineEdit>(e.name);
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->text(), e.text);
        EXPECT_EQ(edit->toolTip(), e.toolTip);
        EXPECT_EQ(edit->isEnabled(), e.enabled);
        EXPECT_EQ(edit->property("typingLimit").toInt(), e.typingLimit);
    }
    EXPECT_TRUE(rig.find<QLineEdit>("txtWait")->alignment() & Qt::AlignHCenter);

    const struct {
        const char *name;
        QString caption, toolTip;
    } buttons[] = {
        {"CMDRunD", "&Scan", " Start Scanning "},
        {"CMDResetD", "&Reset", " Reset the form fields "},
        {"Help2", "&Help", " Display a TCP port summary "},
    };
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.name);
        auto *button = rig.find<QPushButton>(b.name);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), b.caption);
        EXPECT_EQ(button->toolTip(), b.toolTip);
    }

    auto *find = rig.find<QCheckBox>("ChkFindHost");
    EXPECT_EQ(find->text(), "Find Hostnames");
    EXPECT_EQ(find->toolTip(), "Finds DNS host name");
    EXPECT_FALSE(find->isChecked());
    EXPECT_EQ(rig.find<QRadioButton>("Option1_0")->text(), "Use ICMP Ping to Scan ");
    EXPECT_TRUE(rig.find<QRadioButton>("Option1_0")->isChecked());
    EXPECT_EQ(rig.find<QRadioButton>("Option1_1")->text(), "Use TCP Port to Scan");

    for (const auto &[name, toolTip] : {std::pair{"lbNhost", " Number of Host connections found"},
                                        std::pair{"lbChost", " Current address being Scanned"}}) {
        SCOPED_TRACE(name);
        auto *label = rig.find<QLabel>(name);
        EXPECT_EQ(label->toolTip(), toolTip);
        EXPECT_EQ(label->text(), "");
        EXPECT_TRUE(label->font().bold());
        EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
    }
    QStringList captions;
    for (const QLabel *label : rig.page->findChildren<QLabel *>()) {
        captions << label->text();
    }
    for (const QString caption : {"Scan IP Range", "Start IP", "End IP", "Timeout", "milliseconds   ",
                                  "( Longer Scan )", "Port", "Host Found", "Now Scanning "}) {
        EXPECT_TRUE(captions.contains(caption)) << caption.toStdString();
    }

    QStringList headings;
    for (int c = 0; c < rig.list()->columnCount(); ++c) {
        headings << rig.list()->headerItem()->text(c);
    }
    EXPECT_EQ(headings, (QStringList{"Host", "Hostname", "port", "Delay"}));
}

TEST(DiscoverPage, TheModeOptionsSwitchThePortBox) {
    PageRig rig;
    auto *icmp = rig.find<QRadioButton>("Option1_0");
    auto *tcp = rig.find<QRadioButton>("Option1_1");
    auto *port = rig.find<QLineEdit>("txtPort");
    tcp->click();
    EXPECT_TRUE(tcp->isChecked());
    EXPECT_FALSE(icmp->isChecked());
    EXPECT_TRUE(port->isEnabled());
    icmp->click();
    EXPECT_FALSE(tcp->isChecked());
    EXPECT_FALSE(port->isEnabled());
}

// A scan from the Scan button: busy while it runs, then the hosts newest on
// top, the counters, and a "DS" row each in the tools log.
TEST(DiscoverPage, ScanListsTheHostsAndGivesTheFieldsBack) {
    PageRig rig;
    rig.type("txtStart", "127.0.0.1");
    rig.type("txtEnd", "127.0.0.3");
    rig.find<QPushButton>("CMDRunD")->click();
    EXPECT_FALSE(rig.find<QLineEdit>("txtWait")->isEnabled());
    EXPECT_EQ(rig.page->cursor().shape(), Qt::WaitCursor);
    EXPECT_TRUE(rig.page->running());
    ASSERT_TRUE(pacedSimUntil(
        rig.clock, [&] { return !rig.page->running(); }, 10s));

    EXPECT_EQ(rig.column(0), (QStringList{"127.0.0.3", "127.0.0.2", "127.0.0.1"}));
    EXPECT_EQ(rig.column(2), (QStringList{"ICMP", "ICMP", "ICMP"}));
    EXPECT_EQ(rig.text("lbChost"), "* Scan Complete *");
    EXPECT_EQ(rig.text("lbNhost"), "3");
    EXPECT_EQ(rig.log, (QStringList{"DS|127.0.0.1", "DS|127.0.0.2", "DS|127.0.0.3"}));
    EXPECT_TRUE(rig.find<QLineEdit>("txtWait")->isEnabled());
    EXPECT_NE(rig.page->cursor().shape(), Qt::WaitCursor);
}

// More hosts than the list keeps: the oldest leave at the bottom, and the
// status line under the list says how many.
TEST(DiscoverPage, TheListLetsItsOldestHostsGo) {
    PageRig rig;
    rig.type("txtStart", "127.0.0.1");
    rig.type("txtEnd", "127.0.3.238");  // 3 x 255 + 238 = 1003 addresses
    rig.find<QPushButton>("CMDRunD")->click();
    ASSERT_TRUE(pacedSimUntil(
        rig.clock, [&] { return !rig.page->running(); }, 120s));
    const QStringList hosts = rig.column(0);
    ASSERT_EQ(hosts.size(), 1001);
    EXPECT_EQ(hosts.first(), "127.0.3.238");
    EXPECT_EQ(hosts.last(), "127.0.0.3");
    EXPECT_EQ(rig.text("lbNhost"), "1003");
    EXPECT_EQ(rig.text("lblStatus"), "2 older hosts left out: the list keeps the newest 1001.");
    EXPECT_TRUE(rig.find<QLabel>("lblStatus")->isVisible());
}

// Reset in the middle of a TCP scan: the scan ends, and every field is back
// as the tab opened, except the mode, which stays; the keyboard focus goes to
// the start address, whichever field had it.
TEST(DiscoverPage, ResetStopsTheScanAndPutsTheFieldsBack) {
    PageRig rig;
    rig.page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.page.get()));
    rig.find<QRadioButton>("Option1_1")->click();
    rig.type("txtPort", closedPort());
    rig.type("txtStart", "127.0.0.1");
    rig.type("txtEnd", "127.0.0.9");
    rig.type("txtWait", "4000");
    rig.find<QCheckBox>("ChkFindHost")->setChecked(true);
    rig.list()->addTopLevelItem(new QTreeWidgetItem(QStringList{"x"}));
    rig.find<QPushButton>("CMDRunD")->click();
    ASSERT_TRUE(runSimUntil(
        rig.clock, [&] { return rig.text("lbChost") == "127.0.0.2"; }, 20s, 10ms));

    rig.find<QLineEdit>("txtPort")->setFocus();
    ASSERT_TRUE(rig.find<QLineEdit>("txtPort")->hasFocus());
    QTest::mouseClick(rig.find<QPushButton>("CMDResetD"), Qt::LeftButton);
    EXPECT_FALSE(rig.page->running());
    EXPECT_TRUE(rig.find<QLineEdit>("txtStart")->hasFocus());
    EXPECT_EQ(rig.text("txtStart"), "");
    EXPECT_EQ(rig.text("txtEnd"), "");
    EXPECT_EQ(rig.text("txtWait"), "500");
    EXPECT_TRUE(rig.find<QLineEdit>("txtWait")->isEnabled());
    EXPECT_EQ(rig.text("txtPort"), "");
    EXPECT_FALSE(rig.find<QCheckBox>("ChkFindHost")->isChecked());
    EXPECT_EQ(rig.text("lbChost"), "");
    EXPECT_EQ(rig.text("lbNhost"), "");
    EXPECT_EQ(rig.list()->topLevelItemCount(), 0);
    EXPECT_TRUE(rig.find<QRadioButton>("Option1_1")->isChecked());
    EXPECT_NE(rig.page->cursor().shape(), Qt::WaitCursor);

    // The stopped scan probes no further address.
    runSimUntil(
        rig.clock, [] { return false; }, 10s, 100ms);
    EXPECT_EQ(rig.text("lbChost"), "");
    EXPECT_FALSE(rig.clock.hasPending());
}

// Closing the window in the middle of a scan: the page goes at once, and the
// scan, still waiting for a connection, returns without touching it.
TEST(DiscoverPage, ThePageMayGoInTheMiddleOfAScan) {
    PageRig rig;
    rig.find<QRadioButton>("Option1_1")->click();
    rig.type("txtPort", closedPort());
    rig.type("txtStart", "127.0.0.1");
    rig.type("txtEnd", "127.0.0.9");
    rig.type("txtWait", "5000");
    rig.find<QPushButton>("CMDRunD")->click();
    ASSERT_TRUE(runSimUntil(
        rig.clock, [&] { return rig.text("lbChost") == "127.0.0.2"; }, 20s, 10ms));
    rig.page.reset();
    spinUntil([] { return false; }, 50ms);
    EXPECT_FALSE(rig.clock.hasPending());
    EXPECT_TRUE(rig.log.isEmpty());
}

// The right mouse button on the list opens "Copy Selected"; as the menu
// closes, chosen or not, the heading line and the selected rows are copied,
// the heading line alone when no row is selected.
TEST(DiscoverPage, TheCopyPopUpCopiesTheListWhenItCloses) {
    PageRig rig;
    const QString heading = QStringLiteral("Host\tHostname\tport\tDelay\t\r\n");
    for (const char *host : {"127.0.0.3", "127.0.0.1"}) {
        rig.list()->addTopLevelItem(
            new QTreeWidgetItem(QStringList{QString::fromLatin1(host), QStringLiteral("localhost"),
                                            QStringLiteral("ICMP"), QStringLiteral("0 ms")}));
    }
    const struct {
        const char *name;
        int selected;  // -1: none
        bool choose;
        QString clipboard;
    } cases[] = {
        {"nothing selected, dismissed", -1, false, heading},
        {"nothing selected, chosen", -1, true, heading},
        {"second row, dismissed", 1, false, heading + "127.0.0.1\tlocalhost\tICMP\t0 ms\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rig.list()->clearSelection();
        if (c.selected >= 0) {
            rig.list()->topLevelItem(c.selected)->setSelected(true);
        }
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QContextMenuEvent press(QContextMenuEvent::Mouse, QPoint(20, 20),
                                rig.list()->viewport()->mapToGlobal(QPoint(20, 20)));
        QCoreApplication::sendEvent(rig.list()->viewport(), &press);
        QMenu *menu = rig.page->findChild<QMenu *>(QStringLiteral("CopyMenu"));
        ASSERT_TRUE(menu);
        ASSERT_TRUE(spinUntil([&] { return menu->isVisible(); }, 2s));
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().at(0)->text(), "Copy Selected");
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        if (c.choose) {
            menu->actions().at(0)->trigger();
        }
        menu->hide();
        spinUntil([] { return false; }, 20ms);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboard);
    }
}

// "&Help" opens the ports summary of the program's directory, the same
// document as the port scanner's Help.
TEST(DiscoverPage, HelpOpensThePortsSummary) {
    PageRig rig;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    rig.settings.AppPath = dir.path();
    for (const char *name : {"Help.txt", "Help2.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name);
    }
    OpenedUrls desktop;
    rig.find<QPushButton>("Help2")->click();
    ASSERT_TRUE(spinUntil([&] { return !desktop.urls.isEmpty(); }, 2s));
    EXPECT_EQ(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(dir.filePath(QStringLiteral("Help2.txt")))});
    EXPECT_TRUE(rig.dialogs.shown.isEmpty());
}

TEST(DiscoverPage, TheLogFontSetsTheListsSize) {
    PageRig rig;
    for (const int points : {8, 10, 11}) {
        rig.page->setListFontSize(points);
        EXPECT_EQ(rig.list()->font().pointSize(), points);
    }
}

}  // namespace
}  // namespace kox::test
