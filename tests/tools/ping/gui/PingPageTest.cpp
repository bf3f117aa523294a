#include "../PingNet.h"
#include "common/SystemClock.h"
#include "store/HostFile.h"
#include "store/MonitorSettings.h"
#include "support/EventLoop.h"
#include "support/ScriptedDialogs.h"
#include "tools/ping/PingTool.h"
#include "tools/ping/gui/PingPage.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace kox {
namespace {

using namespace std::chrono_literals;

class PingPageTest : public ::testing::Test {
protected:
    PingPageTest() {
        page.resize(900, 260);
        page.show();
        page.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&page));
    }

    template <typename T>
    T *find(const char *name) {
        T *child = page.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QStringList row(int index) {
        QStringList texts;
        const QTreeWidgetItem *item = list->topLevelItem(index);
        for (int c = 0; item && c < list->columnCount(); ++c) {
            texts << item->text(c);
        }
        return texts;
    }
    // Types the host and the timeout and clicks "&Ping"; the ping is done
    // when its row (or its message) has come.
    void ping(const QString &host, const QString &wait = QStringLiteral("500")) {
        const int rows = list->topLevelItemCount();
        const auto messages = dialogs.shown.size();
        hosts->setEditText(host);
        waitBox->setText(wait);
        QTest::mouseClick(find<QPushButton>("cmdRunPG"), Qt::LeftButton);
        EXPECT_TRUE(test::spinUntil(
            [&] { return list->topLevelItemCount() > rows || dialogs.shown.size() > messages; }, 10s))
            << host.toStdString();
    }

    SystemClock clock;
    test::ScriptedDialogs dialogs;
    MonitorSettings settings;
    QList<std::pair<QString, ScanResult>> log;
    PingPage page{
        ToolContext{Services{clock, dialogs}, settings, [this](const QString &code, const ScanResult &r) {
                        log.append({code, r});
                    }}};
    QComboBox *hosts = find<QComboBox>("CboHosts");
    QLineEdit *waitBox = find<QLineEdit>("txtWaitt");
    QLabel *notice = find<QLabel>("Label19");
    QTreeWidget *list = find<QTreeWidget>("lstPING");
};

TEST_F(PingPageTest, Controls) {
    EXPECT_EQ(page.tab().caption, "Ping-OX");
    EXPECT_EQ(page.tab().key, "Ping");
    EXPECT_EQ(page.tab().toolTip, " Ping a Host on the Network ");

    EXPECT_TRUE(hosts->isEditable());
    EXPECT_EQ(hosts->toolTip(), " Select the Host to Ping ");
    EXPECT_EQ(waitBox->text(), "500");
    EXPECT_TRUE(waitBox->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(waitBox->property("typingLimit").toInt(), 4);
    const struct {
        const char *name;
        QString text, toolTip;
    } buttons[] = {{"cmdRunPG", "&Ping", " Send ICMP Ping to test for Host  "},
                   {"cmdClear", "&Reset", " Reset the form fields "}};
    for (const auto &b : buttons) {
        const QPushButton *button = find<QPushButton>(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), b.text);
        EXPECT_EQ(button->toolTip(), b.toolTip);
    }
    QStringList labels;
    for (const QLabel *label : page.findChildren<QLabel *>()) {
        labels << label->text();
    }
    EXPECT_TRUE(labels.contains("Timeout sec"));
    EXPECT_TRUE(labels.contains("milliseconds  "));

    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(notice->text(),
              " Please Wait! \r\n*Pinging Host\r\n*Resolving Host Name\r\n*ARPing For MAC address\r\n"
              " * This may take up to a minute *");
    EXPECT_EQ(notice->palette().color(QPalette::WindowText), QColor(192, 0, 0));
    EXPECT_TRUE(notice->font().bold());
    EXPECT_TRUE(notice->alignment() & Qt::AlignHCenter);

    QStringList headings;
    for (int c = 0; c < list->columnCount(); ++c) {
        headings << list->headerItem()->text(c);
    }
    EXPECT_EQ(headings, QStringList({"Host", "Status", "Resolved", "MAC", "Delay"}));
}

// A real run from the page: each ping's row on top, in the list's column order,
// and its tools log row; Reset empties the tab.
TEST_F(PingPageTest, PingsFromThePageThenReset) {
    test::PingNet net;
    const auto peer = net.addPeer();
    const auto silent = net.addSilentPeer();
    net.run([&] {
        ping("127.0.0.1");
        EXPECT_FALSE(notice->isVisible());
        ping("localhost");
        ping("no-such-host.korvane.invalid");
        ping(silent.address, "300");
        ping(peer.address);
    });
    ASSERT_EQ(list->topLevelItemCount(), 5);
    const QStringList top = row(0);
    ASSERT_EQ(top.size(), 5);
    EXPECT_EQ(top.mid(0, 4), QStringList({peer.address, ". Successful     ", "Unresolved", net.macOf(peer)}));
    EXPECT_TRUE(top[4].endsWith(" ms"));
    EXPECT_EQ(row(1), QStringList({silent.address, "X Request Timed Out....", "Unresolved", net.macOf(silent),
                                   "Timeout"}));
    EXPECT_EQ(row(2), QStringList({"no-such-host.korvane.invalid", "Unresolved", "", "SendARP call failed",
                                   "Timeout"}));
    EXPECT_EQ(row(3).mid(0, 4),
              QStringList({"localhost", ". Successful     ", "127.0.0.1", "SendARP call failed"}));
    EXPECT_EQ(row(4).mid(0, 3), QStringList({"127.0.0.1", ". Successful     ", "localhost"}));
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log.last().first, "PG");
    EXPECT_EQ(log.last().second.Description, "Unresolved / " + net.macOf(peer));
    EXPECT_FALSE(notice->isVisible());

    waitBox->setText("9");
    QTest::mouseClick(find<QPushButton>("cmdClear"), Qt::LeftButton);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(hosts->currentText(), "");
    EXPECT_EQ(waitBox->text(), "500");
    EXPECT_TRUE(hosts->hasFocus());
    EXPECT_EQ(log.size(), 5);
}

TEST_F(PingPageTest, RefusedTimeoutPutsTheBoxBack) {
    ping("127.0.0.1", "5001");
    EXPECT_EQ(dialogs.texts(), QStringList{PingTool::kTimeoutMessage});
    EXPECT_EQ(waitBox->text(), "500");
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

// The right mouse button on the list opens "Copy Selected"; as the menu
// closes, chosen or not, the heading line and the selected rows are copied,
// the heading line alone when no row is selected.
TEST_F(PingPageTest, CopyPopupCopiesTheHeadingsAndSelectedRows) {
    const QString heading = QStringLiteral("Host\tStatus\tResolved\tMAC\tDelay\t\r\n");
    for (const char *host : {"localhost", "127.0.0.1"}) {
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{
            QString::fromLatin1(host), QStringLiteral(". Successful     "), QStringLiteral("localhost"),
            QStringLiteral("SendARP call failed"), QStringLiteral("0 ms")}));
    }
    const struct {
        const char *name;
        QList<int> selected;
        bool choose;
        QString clipboard;
    } cases[] = {
        {"nothing selected", {}, false, heading},
        {"both rows, chosen",
         {1, 0},
         true,
         heading + "localhost\t. Successful     \tlocalhost\tSendARP call failed\t0 ms\r\n"
                   "127.0.0.1\t. Successful     \tlocalhost\tSendARP call failed\t0 ms\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        list->clearSelection();
        for (const int r : c.selected) {
            list->topLevelItem(r)->setSelected(true);
        }
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        const QPoint where(40, 30);
        QContextMenuEvent press(QContextMenuEvent::Mouse, where, list->viewport()->mapToGlobal(where));
        QCoreApplication::sendEvent(list->viewport(), &press);
        auto *menu = list->findChild<QMenu *>(QStringLiteral("CopyMenu"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(test::spinUntil([&] { return menu->isVisible(); }, 2s));
        EXPECT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        if (c.choose) {
            menu->actions().at(0)->trigger();
        }
        menu->hide();
        test::spinUntil([] { return false; }, 20ms);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboard);
    }
}

TEST_F(PingPageTest, ReloadFillsThePickerAndKeepsTheTypedHost) {
    hosts->setEditText("typed");
    page.clearHosts();
    for (const char *host : {"alpha", "10.77.0.9"}) {
        page.addHost(HostEntry{host, "desc"});
    }
    EXPECT_EQ(hosts->count(), 2);
    EXPECT_EQ(hosts->itemText(1), "10.77.0.9");
    EXPECT_EQ(hosts->currentText(), "typed");
    page.setListFontSize(11);
    EXPECT_EQ(list->font().pointSize(), 11);
}

}  // namespace
}  // namespace kox
