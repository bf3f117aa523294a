#include "tools/portscan/gui/PortScanPage.h"

#include "../PortBlock.h"
#include "common/SystemClock.h"
#include "store/HostFile.h"
#include "store/MonitorSettings.h"
#include "support/EventLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/gui/OpenedUrls.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace kox::test {
namespace {

struct LogRow {
    QString code;
    ScanResult result;
};

class PortScanPageTest : public ::testing::Test {
protected:
    PortScanPageTest() : page(ToolContext{Services{clock, dialogs}, settings, writeLog()}) {
        page.resize(640, 300);
        page.show();
    }

    std::function<void(const QString &, const ScanResult &)> writeLog() {
        return [this](const QString &code, const ScanResult &result) { log.append({code, result}); };
    }
    template <typename T>
    T *child(const char *name) {
        T *found = page.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QColor background(const char *name) { return child<QWidget>(name)->palette().color(QPalette::Window); }

    SystemClock clock;
    ScriptedDialogs dialogs;
    MonitorSettings settings;
    QList<LogRow> log;
    PortScanPage page;
};

TEST_F(PortScanPageTest, ShowsItsControlsWithTheirDefaultsAndTips) {
    EXPECT_EQ(page.tab().caption, QStringLiteral("PortScan-OX"));
    EXPECT_EQ(page.tab().key, QStringLiteral("PortScan"));
    EXPECT_EQ(page.tab().toolTip, QStringLiteral(" Scan TCP Ports on a Host "));

    const struct {
        const char *name;
        QString text;
        QString toolTip;
    } controls[] = {
        {"txtWaittime", QStringLiteral("500"),
         QStringLiteral(" Enter the time to wait for a response from the Host ")},
        {"txtSTP", QStringLiteral("1"), QStringLiteral(" Enter the first TCP port to Scan ")},
        {"txtEndP", QStringLiteral("1000"), QStringLiteral(" Enter the last TCP port to Scan")},
        {"CMDRunP", QStringLiteral("&Scan"), QStringLiteral(" Start Scanning ")},
        {"CMDResetP", QStringLiteral("&Reset"), QStringLiteral(" Reset the form fields ")},
        {"Help", QStringLiteral("&Help"), QStringLiteral(" Display a TCP port  summary ")},
        {"txtConnect", QString(), QStringLiteral(" Number of successful connections ")},
        {"txtPStat", QString(), QString()},
    };
    for (const auto &c : controls) {
        SCOPED_TRACE(c.name);
        QWidget *widget = child<QWidget>(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->property("text").toString(), c.text);
        EXPECT_EQ(widget->toolTip(), c.toolTip);
        EXPECT_TRUE(widget->isEnabled());
    }
    auto *host = child<QComboBox>("CboPHost");
    EXPECT_TRUE(host->isEditable());
    EXPECT_EQ(host->currentText(), QString());
    EXPECT_EQ(host->toolTip(), QStringLiteral(" Select the Host to Scan "));
    EXPECT_EQ(child<QLineEdit>("txtWaittime")->property("typingLimit").toInt(), 4);
    EXPECT_EQ(child<QLineEdit>("txtEndP")->property("typingLimit").toInt(), 6);
    for (const char *name : {"txtConnect", "txtPStat"}) {
        auto *label = child<QLabel>(name);
        EXPECT_TRUE(label->font().bold()) << name;
        EXPECT_EQ(label->alignment() & Qt::AlignHCenter, Qt::AlignHCenter) << name;
    }
    EXPECT_EQ(background("txtPStat"), QColor(224, 224, 224));
    EXPECT_EQ(background("txtConnect"), page.palette().color(QPalette::Button));

    auto *list = child<QTreeView>("lstPS");
    QStringList headings;
    for (int c = 0; c < list->model()->columnCount(); ++c) {
        headings << list->model()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(headings,
              (QStringList{QStringLiteral("Port"), QStringLiteral("Status"), QStringLiteral("Delay")}));
    EXPECT_NEAR(list->columnWidth(0), list->viewport()->width() * 0.3, 1.0);
}

// One scan on the real clock through the buttons: the open port is listed and
// logged, the counter turns green; Reset puts the tab back.
TEST_F(PortScanPageTest, ScanAndResetThroughTheButtons) {
    PortBlock block(3, {1});
    ASSERT_TRUE(block.ready());
    child<QComboBox>("CboPHost")->setEditText(QStringLiteral("127.0.0.1"));
    child<QLineEdit>("txtSTP")->setText(QString::number(block.port(0)));
    child<QLineEdit>("txtEndP")->setText(QString::number(block.last()));
    child<QLineEdit>("txtWaittime")->setText(QStringLiteral("100"));
    auto *status = child<QLabel>("txtPStat");
    auto *list = child<QTreeView>("lstPS");

    child<QPushButton>("CMDRunP")->click();
    EXPECT_TRUE(page.running());
    EXPECT_FALSE(child<QPushButton>("CMDRunP")->isEnabled());
    EXPECT_EQ(page.cursor().shape(), Qt::WaitCursor);
    ASSERT_TRUE(spinUntil([&] { return status->text() == QStringLiteral("PortScan Complete."); }, 5s));
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QString::number(block.port(1)));
    EXPECT_EQ(list->model()->index(0, 1).data().toString(), QStringLiteral(". Connected"));
    EXPECT_TRUE(list->model()->index(0, 2).data().toString().endsWith(QStringLiteral("0 ms")));
    EXPECT_EQ(child<QLabel>("txtConnect")->text(), QStringLiteral("1"));
    EXPECT_EQ(background("txtConnect"), QColor(24, 228, 3));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].result.Description, QStringLiteral("Port# ") + QString::number(block.port(1)));
    EXPECT_TRUE(child<QPushButton>("CMDRunP")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>("txtWaittime")->isEnabled());
    EXPECT_EQ(page.cursor().shape(), Qt::ArrowCursor);

    child<QPushButton>("CMDResetP")->click();
    EXPECT_EQ(child<QLineEdit>("txtSTP")->text(), QStringLiteral("0"));
    EXPECT_EQ(child<QLineEdit>("txtEndP")->text(), QStringLiteral("1000"));
    EXPECT_EQ(child<QLineEdit>("txtWaittime")->text(), QStringLiteral("500"));
    EXPECT_EQ(child<QComboBox>("CboPHost")->currentText(), QString());
    EXPECT_EQ(status->text(), QStringLiteral(" PortScan Waiting"));
    EXPECT_EQ(child<QLabel>("txtConnect")->text(), QString());
    EXPECT_EQ(background("txtConnect"), page.palette().color(QPalette::Button));
    EXPECT_EQ(list->model()->rowCount(), 0);
}

// The copy pop-up copies the heading line and the selected rows when it
// closes, chosen or not, and leaves the clipboard alone with no row selected.
TEST_F(PortScanPageTest, CopyPopupCopiesTheSelectedRowsOnly) {
    auto *list = child<QTreeView>("lstPS");
    auto *menu = child<QMenu>("mnuCopy");
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Copy Selected"));
    const QString heading = QStringLiteral("Port\tStatus\tDelay\t\r\n");

    const struct {
        const char *name;
        QList<int> selected;
        bool choose;
        QString clipboard;
    } cases[] = {
        {"nothing selected", {}, true, QStringLiteral("before")},
        {"one row, chosen", {1}, true, heading + QStringLiteral("22\t. Connected\t10 ms\r\n")},
        {"both rows, dismissed",
         {0, 1},
         false,
         heading + QStringLiteral("80\t. Connected\t0 ms\r\n22\t. Connected\t10 ms\r\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        page.clearPorts();
        page.insertPort(QStringLiteral("22"), QStringLiteral(". Connected"), QStringLiteral("10 ms"));
        page.insertPort(QStringLiteral("80"), QStringLiteral(". Connected"), QStringLiteral("0 ms"));
        for (int row : c.selected) {
            list->selectionModel()->select(list->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QApplication::clipboard()->setText(QStringLiteral("before"));

        const QPoint at(5, 5);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &rightClick);
        ASSERT_TRUE(spinUntil([&] { return menu->isVisible(); }, 2s));
        if (c.choose) {
            menu->actions()[0]->trigger();
        }
        menu->hide();
        spinUntil([] { return false; }, 20ms);
        EXPECT_EQ(QApplication::clipboard()->text(), c.clipboard);
    }
}

TEST_F(PortScanPageTest, HelpOpensThePortsSummary) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    settings.AppPath = dir.path();
    QFile help(dir.filePath(QStringLiteral("Help2.txt")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("ports\r\n");
    help.close();
    OpenedUrls desktop;
    child<QPushButton>("Help")->click();
    ASSERT_TRUE(spinUntil([&] { return !desktop.urls.isEmpty(); }, 2s));
    EXPECT_EQ(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(help.fileName())});
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// The window's reload lists the hosts in file order; the box keeps what it
// showed rather than taking the first host.
TEST_F(PortScanPageTest, ReloadListsTheHostsAndKeepsTheBoxText) {
    auto *host = child<QComboBox>("CboPHost");
    for (const QString &typed : {QString(), QStringLiteral("router")}) {
        SCOPED_TRACE(typed.toStdString());
        host->setEditText(typed);
        page.clearHosts();
        page.addHost(HostEntry{QStringLiteral("alpha"), QStringLiteral("first")});
        page.addHost(HostEntry{QStringLiteral("10.0.0.2"), QString()});
        ASSERT_EQ(host->count(), 2);
        EXPECT_EQ(host->itemText(0), QStringLiteral("alpha"));
        EXPECT_EQ(host->itemText(1), QStringLiteral("10.0.0.2"));
        EXPECT_EQ(host->currentText(), typed);
    }
}

}  // namespace
}  // namespace kox::test
