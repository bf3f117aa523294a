#include "tools/trace/gui/TracePage.h"

#include "../TraceNet.h"
#include "common/SystemClock.h"
#include "store/HostFile.h"
#include "store/MonitorSettings.h"
#include "support/EventLoop.h"
#include "support/ScriptedDialogs.h"
#include "tools/trace/TraceRoute.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace kox::test {
namespace {

class TracePageTest : public ::testing::Test {
protected:
    TracePageTest() : page(ToolContext{Services{clock, dialogs}, settings, writeLog()}) {
        page.resize(760, 300);
        page.show();
    }

    std::function<void(const QString &, const ScanResult &)> writeLog() {
        return [this](const QString &code, const ScanResult &) { logCodes << code; };
    }
    template <typename T>
    T *child(const char *name) {
        T *found = page.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QAbstractItemModel *hops() { return child<QTreeView>("lstHopList")->model(); }
    QStringList row(int r) {
        QStringList cells;
        for (int c = 0; c < hops()->columnCount(); ++c) {
            cells << hops()->index(r, c).data().toString();
        }
        return cells;
    }
    QString text(const char *name) { return child<QWidget>(name)->property("text").toString(); }
    // Right-clicks the list and closes the pop-up without choosing.
    QString copyByPopup() {
        auto *list = child<QTreeView>("lstHopList");
        QApplication::clipboard()->setText(QStringLiteral("before"));
        const QPoint at(5, 5);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &rightClick);
        EXPECT_TRUE(spinUntil([&] { return page.copyMenu()->isVisible(); }, 2s));
        page.copyMenu()->hide();
        spinUntil([] { return false; }, 20ms);
        return QApplication::clipboard()->text();
    }

    SystemClock clock;
    ScriptedDialogs dialogs;
    MonitorSettings settings;
    QStringList logCodes;
    TracePage page;
};

TEST_F(TracePageTest, ShowsItsControlsWithTheirTexts) {
    EXPECT_EQ(page.tab().caption, QStringLiteral("Trace-OX"));
    EXPECT_EQ(page.tab().key, QStringLiteral("Trace"));
    EXPECT_EQ(page.tab().toolTip, QStringLiteral(" Trace a Route to a Host on the Network "));
    const struct {
        const char *name;
        QString text;
        QString toolTip;
    } controls[] = {
        {"CboTHost", "", " Select the Host to Trace "},
        {"chkSHostname", "Find Hostnames", ""},
        {"lblLongerScan", "(Longer Scan)", ""},
        {"CmdTRun", "&Trace", " Start Tracing route to  host "},
        {"CmdTClear", "&Reset", " Reset the form fields "},
        {"lblHostName", "", ""},
        {"Label12", "", ""},
    };
    for (const auto &c : controls) {
        SCOPED_TRACE(c.name);
        QWidget *widget = child<QWidget>(c.name);
        ASSERT_NE(widget, nullptr);
        const QString shown = qobject_cast<QComboBox *>(widget)
                                  ? qobject_cast<QComboBox *>(widget)->currentText()
                                  : widget->property("text").toString();
        EXPECT_EQ(shown, c.text);
        EXPECT_EQ(widget->toolTip(), c.toolTip);
    }
    EXPECT_TRUE(child<QComboBox>("CboTHost")->isEditable());
    EXPECT_FALSE(child<QCheckBox>("chkSHostname")->isChecked());
    EXPECT_EQ(child<QLabel>("lblLongerScan")->palette().color(QPalette::WindowText), QColor(Qt::red));
    QStringList captions;
    for (const QLabel *label : page.findChildren<QLabel *>()) {
        captions << label->text();
    }
    EXPECT_TRUE(captions.contains(QStringLiteral("Resolved IP")));
    EXPECT_TRUE(captions.contains(QStringLiteral("TTL ")));

    QStringList headings;
    for (int c = 0; c < hops()->columnCount(); ++c) {
        headings << hops()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(headings, QStringList({"Hop", "Host", "IP", "Delay"}));
    auto *list = child<QTreeView>("lstHopList");
    ASSERT_TRUE(spinUntil([&] { return list->viewport()->width() > 100; }, 2s));
    EXPECT_EQ(list->columnWidth(0), list->viewport()->width() / 4);
}

// Through the buttons to a target two routers away: three rows with hop 3 on
// top, the destination's address and the last time-to-live beside them, three
// "TR" log rows; the copy pop-up copies the headings and the selected rows;
// Reset empties the tab.
TEST_F(TracePageTest, TracesThroughTheButtonsCopiesAndResets) {
    TraceNet route;
    child<QComboBox>("CboTHost")->setEditText(route.chain.target);
    route.fromHost([&] {
        child<QPushButton>("CmdTRun")->click();
        ASSERT_TRUE(spinUntil([&] { return !page.running(); }, 10s));
    });
    ASSERT_EQ(hops()->rowCount(), 3);
    EXPECT_EQ(row(0).mid(0, 3), QStringList({"3", "Trace Complete", route.chain.target}));
    EXPECT_EQ(row(1).mid(0, 3), QStringList({"2", "", route.chain.r2Address}));
    EXPECT_EQ(row(2).mid(0, 3), QStringList({"1", "", route.chain.r1.address}));
    EXPECT_EQ(text("lblHostName"), route.chain.target);
    EXPECT_EQ(text("Label12"), QStringLiteral("3"));
    EXPECT_EQ(logCodes, QStringList({"TR", "TR", "TR"}));
    EXPECT_TRUE(child<QPushButton>("CmdTRun")->isEnabled());
    EXPECT_NE(page.cursor().shape(), Qt::WaitCursor);

    const QString heading = QStringLiteral("Hop\tHost\tIP\tDelay\t\r\n");
    EXPECT_EQ(copyByPopup(), heading);
    auto *list = child<QTreeView>("lstHopList");
    list->selectionModel()->select(hops()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(copyByPopup(), heading + row(0).join(QLatin1Char('\t')) + QStringLiteral("\r\n"));

    child<QPushButton>("CmdTClear")->click();
    EXPECT_EQ(hops()->rowCount(), 0);
    for (const char *cleared : {"lblHostName", "Label12"}) {
        EXPECT_EQ(text(cleared), QString()) << cleared;
    }
    EXPECT_EQ(child<QComboBox>("CboTHost")->currentText(), QString());
}

// Reset in the middle of a trace: the list stays empty, the button and the
// pointer come back, and no later hop shows up.
TEST_F(TracePageTest, ResetDuringATraceLeavesAnEmptyList) {
    TraceNet route(true);
    child<QComboBox>("CboTHost")->setEditText(route.chain.target);
    route.fromHost([&] {
        child<QPushButton>("CmdTRun")->click();
        ASSERT_TRUE(spinUntil([&] { return hops()->rowCount() == 1; }, 5s));
        EXPECT_FALSE(child<QPushButton>("CmdTRun")->isEnabled());
        EXPECT_EQ(page.cursor().shape(), Qt::WaitCursor);
        child<QPushButton>("CmdTClear")->click();
        EXPECT_TRUE(spinUntil([&] { return !page.running(); }, 1s));
        spinUntil([] { return false; }, 900ms);
    });
    EXPECT_EQ(hops()->rowCount(), 0);
    EXPECT_EQ(logCodes.size(), 1);
    EXPECT_TRUE(child<QPushButton>("CmdTRun")->isEnabled());
    EXPECT_NE(page.cursor().shape(), Qt::WaitCursor);
}

// The window's reload lists the hosts in file order and keeps the box's text;
// the log font sizes reach the hop list.
TEST_F(TracePageTest, TakesTheHostsAndTheListFont) {
    auto *host = child<QComboBox>("CboTHost");
    host->setEditText(QStringLiteral("router"));
    page.clearHosts();
    page.addHost(HostEntry{QStringLiteral("alpha"), QStringLiteral("first")});
    page.addHost(HostEntry{QStringLiteral("10.0.0.2"), QString()});
    ASSERT_EQ(host->count(), 2);
    EXPECT_EQ(host->itemText(0), QStringLiteral("alpha"));
    EXPECT_EQ(host->itemText(1), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(host->currentText(), QStringLiteral("router"));
    for (int points : {8, 10, 11}) {
        page.setListFontSize(points);
        EXPECT_EQ(child<QTreeView>("lstHopList")->font().pointSize(), points);
    }
}

}  // namespace
}  // namespace kox::test
