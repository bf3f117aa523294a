#include "ApplicationFixture.h"

#include "tools/bwgraph/gui/BwGraphPage.h"
#include "tools/gui/ToolPage.h"
#include "tools/gui/ToolsWindowHost.h"
#include "tools/gui/frmTools.h"
#include "tools/snmp/SnmpBrowser.h"
#include "tools/snmp/gui/SnmpPage.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTreeView>

namespace kox::test {
namespace {

// The Tools window in the program: the Monitor window's Tools command shows it
// and hides itself, "&Monitor" goes back, and closing it ends the program or,
// with Show in Tray, unloads it.
class ToolsLinkTest : public ApplicationFixture {
protected:
    void SetUp() override {
        writeHosts({QStringLiteral("alpha")});
        start();
    }
    frmTools *openTools() {
        triggerAction(QStringLiteral("Tool"));
        frmTools *tools = program->tools().window();
        EXPECT_NE(tools, nullptr);
        return tools;
    }
    QAction *toolsItem(frmTools *tools, const char *name) {
        return tools->findChild<QAction *>(QString::fromLatin1(name));
    }
};

TEST_F(ToolsLinkTest, ToolsOpensTheWindowAndMonitorGoesBack) {
    frmTools *tools = openTools();
    ASSERT_TRUE(tools);
    EXPECT_TRUE(tools->isVisible());
    EXPECT_FALSE(view->isVisible());
    QStringList keys;
    for (const ToolPage *page : tools->pages()) {
        keys << page->tab().key;
    }
    EXPECT_EQ(keys, (QStringList{"PortScan", "Discover", "Ping", "Trace", "SNMP", "BW Graph", "TXRate",
                                 "Script", "Log"}));

    program->toolsLog().WritelOg(QStringLiteral("PS"),
                                 {QStringLiteral("? Open"), QStringLiteral("alpha"), {}, {}});
    toolsItem(tools, "mnuMonitor")->trigger();
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(tools->isVisible());

    // The window stayed loaded: the same one comes back with its log.
    EXPECT_EQ(openTools(), tools);
    EXPECT_EQ(program->toolsLog().size(), 1);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// The discovery list's copy pop-up copies through the window's list copy: with
// no row selected, the heading line alone.
TEST_F(ToolsLinkTest, DiscoveryCopyPopupCopiesTheHeadingLine) {
    frmTools *tools = openTools();
    ASSERT_TRUE(tools);
    QWidget *page = tools->page(QStringLiteral("Discover"));
    auto *list = page->findChild<QTreeView *>(QStringLiteral("lstDIS"));
    auto *menu = page->findChild<QMenu *>(QStringLiteral("CopyMenu"));
    ASSERT_TRUE(list && menu);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                            list->viewport()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(list->viewport(), &click);
    ASSERT_TRUE(menu->isVisible());
    menu->hide();
    EXPECT_TRUE(spinUntil([] { return QGuiApplication::clipboard()->text() != QStringLiteral("before"); }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Host\tHostname\tport\tDelay\t\r\n"));
}

// The graph shares the SNMP socket and the value list with the browser: its
// rows go on top of the browser's list, and the browser's tab is off while it runs.
TEST_F(ToolsLinkTest, TheGraphReachesTheBrowsersListAndTab) {
    frmTools *tools = openTools();
    ASSERT_TRUE(tools);
    auto *graph = qobject_cast<BwGraphPage *>(tools->page(QStringLiteral("BW Graph")));
    auto *browser = qobject_cast<SnmpPage *>(tools->page(QStringLiteral("SNMP")));
    ASSERT_TRUE(graph && browser);
    Q_EMIT graph->snmpBrowserRow(QStringLiteral("***"));
    ASSERT_GE(browser->browser().values().size(), 1);
    EXPECT_EQ(browser->browser().values().row(0).Value, QStringLiteral("***"));
    Q_EMIT graph->snmpBrowserEnabled(false);
    EXPECT_FALSE(browser->isEnabled());
    Q_EMIT graph->snmpBrowserEnabled(true);
    EXPECT_TRUE(browser->isEnabled());
}

TEST_F(ToolsLinkTest, ClosingEndsTheProgramUnlessItStaysInTheTray) {
    QPointer<frmTools> tools = openTools();
    toolsItem(tools, "mnuExit")->trigger();
    EXPECT_TRUE(programEnded);
}

// The Monitor window ending the program closes every window, the Tools window
// too, whose close asks the Monitor window to end once more: the program ends once.
TEST_F(ToolsLinkTest, TheProgramEndsOnceWhenItsEndClosesTheToolsWindow) {
    QPointer<frmTools> tools = openTools();
    ASSERT_TRUE(tools);
    int ends = 0;
    view->links().endProgram = [&] {
        ++ends;
        if (tools) {
            tools->close();
        }
    };
    finish(view->Exit());
    EXPECT_EQ(ends, 1);
}

TEST_F(ToolsLinkTest, WithShowInTrayClosingUnloadsAndTheNextToolsStartsAfresh) {
    view->setShowInTrayChecked(true);
    QPointer<frmTools> tools = openTools();
    program->toolsLog().WritelOg(QStringLiteral("PS"),
                                 {QStringLiteral("? Open"), QStringLiteral("alpha"), {}, {}});
    tools->close();
    EXPECT_FALSE(programEnded);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(spinUntil([&] { return !tools; }));

    view->showFromTray();
    frmTools *fresh = openTools();
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->isVisible());
    EXPECT_EQ(program->toolsLog().size(), 0);
    EXPECT_FALSE(programEnded);
}

}  // namespace
}  // namespace kox::test
