#include "tools/snmp/gui/SnmpPage.h"

#include "common/SystemClock.h"
#include "snmp/SnmpNamedValues.h"
#include "snmp/SnmpSession.h"
#include "store/HostFile.h"
#include "store/MonitorSettings.h"
#include "store/SettingsStore.h"
#include "support/EventLoop.h"
#include "support/NetNs.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"
#include "support/SnmpAgent.h"
#include "tools/snmp/SnmpBrowser.h"
#include "tools/snmp/gui/SnmpTableWindow.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <utility>

using namespace std::chrono_literals;

namespace kox::test {
namespace {

class SnmpPageTest : public ::testing::Test {
protected:
    SnmpPageTest()
        : page(ToolContext{
              Services{clock, dialogs}, settings,
              [this](const QString &code, const ScanResult &r) { log.append(code + ' ' + r.Status); },
              &session, [this] { log.removeLast(); }}) {
        page.resize(900, 400);
        page.show();
    }

    template <typename T>
    T *child(const char *name) {
        T *found = page.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QTreeView *list() { return child<QTreeView>("ListView2"); }
    QStringList column(int c) {
        QStringList cells;
        for (int r = 0; r < list()->model()->rowCount(); ++r) {
            cells << list()->model()->index(r, c).data().toString();
        }
        return cells;
    }
    QString oidBox() { return child<QPlainTextEdit>("TxtOID")->toPlainText(); }
    void clickAndWait(const char *button) {
        child<QPushButton>(button)->click();
        ASSERT_TRUE(spinUntil([&] { return !page.running() && !session.busy(); }, 30s));
    }

    SystemClock clock;
    ScriptedDialogs dialogs;
    MonitorSettings settings;
    SnmpSession session{clock};
    QStringList log;
    SnmpPage page;
};

TEST_F(SnmpPageTest, ShowsItsControlsWithTheirTexts) {
    EXPECT_EQ(page.tab().caption, QStringLiteral("SNMP-OX"));
    EXPECT_EQ(page.tab().key, QStringLiteral("SNMP"));
    EXPECT_EQ(page.tab().toolTip, QStringLiteral(" View SNMP Values on a Host "));
    const struct {
        const char *name;
        QString text;
        QString toolTip;
        QString label;
    } controls[] = {
        {"CboSNMP", "", " Enter Host name or address ", "Host Address"},
        {"txtCoName", "public", " Enter SNMP Community Name ", "Community String"},
        {"cboSnmpVer", "1", " Select the SNMP version ", "Version"},
        {"TxtOID", "", " Enter SNMP object ID ", "Current OID"},
        {"CboMIB", "Default OID Ranges", " Select a default OID start range ", "Select MIB Tree"},
        {"CmdSNMP", "&Get Current SNMP", " Request the value of current OID ", ""},
        {"CmdNSNMP", "Get &Next 10 SNMP", " Request the values of the next 10 OIDs ", ""},
        {"cmdGetALL", "Get &All", " Get all values in selected MIB branch ", ""},
        {"cmdSNClear", "&Clear", " Reset all fields ", ""},
        {"cmdSNStop", "&Stop", " Stop all processes ", ""},
        {"ListView2", "", "View SNMP values", ""},
    };
    QMap<QWidget *, QString> labels;
    for (QLabel *label : page.findChildren<QLabel *>()) {
        labels.insert(label->buddy(), label->text());
    }
    for (const auto &c : controls) {
        SCOPED_TRACE(c.name);
        QWidget *widget = child<QWidget>(c.name);
        ASSERT_NE(widget, nullptr);
        QString shown = widget->property("text").toString();
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            shown = combo->currentIndex() < 0 && !combo->isEditable() ? combo->placeholderText()
                                                                      : combo->currentText();
        } else if (auto *edit = qobject_cast<QPlainTextEdit *>(widget)) {
            shown = edit->toPlainText();
        }
        EXPECT_EQ(shown, c.text);
        EXPECT_EQ(widget->toolTip(), c.toolTip);
        EXPECT_EQ(labels.value(widget), c.label);
    }
    EXPECT_TRUE(child<QComboBox>("CboSNMP")->isEditable());
    EXPECT_EQ(child<QComboBox>("CboMIB")->count(), 10);
    QStringList versions;
    for (int i = 0; i < child<QComboBox>("cboSnmpVer")->count(); ++i) {
        versions << child<QComboBox>("cboSnmpVer")->itemText(i);
    }
    EXPECT_EQ(versions, QStringList({"1", "2c", "3"}));

    QStringList headings;
    for (int c = 0; c < list()->model()->columnCount(); ++c) {
        headings << list()->model()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(headings, QStringList({"Value", "OID", "Description", "Host", "Name"}));
    // The name stands beside the OID it names.
    EXPECT_EQ(list()->header()->visualIndex(SnmpNamedValues::NameColumn), SnmpValueList::OidColumn + 1);
    EXPECT_EQ(list()->columnWidth(SnmpNamedValues::NameColumn), 900 / 5);
    ASSERT_TRUE(spinUntil([&] { return page.width() == 900; }, 2s));
    EXPECT_EQ(list()->columnWidth(0), 900 / 4);
    EXPECT_EQ(list()->columnWidth(2), 900 / 4);
    EXPECT_EQ(list()->columnWidth(3), 900 / 5);
    const QList<QAction *> items = page.snmpMenu()->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Get If Info"));
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("GetIFInfo"));
}

// Beside the OID box, what its text stands for, as the user types; the MIB
// folder's button opens the folder chooser.
TEST_F(SnmpPageTest, TheOidBoxShowsItsNameAndTheFolderButtonChooses) {
    auto *box = child<QPlainTextEdit>("TxtOID");
    auto *name = child<QLabel>("lblOidName");
    EXPECT_EQ(name->accessibleName(), QStringLiteral("Name of the current OID"));
    const struct {
        const char *typed;
        const char *shown;
    } cases[] = {
        {"1.3.6.1.2.1.2.2.1.10.2", "IF-MIB::ifInOctets.2"},
        {"ifDescr.2", "= 1.3.6.1.2.1.2.2.1.2.2"},
        {"IF-MIB::ifDescr.2", "= 1.3.6.1.2.1.2.2.1.2.2"},
        {"noSuchThing", "(no such name in the MIBs)"},
        {"2.99", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        box->setPlainText(QLatin1String(c.typed));
        EXPECT_EQ(name->text(), QLatin1String(c.shown)) << c.typed;
    }

    auto *button = child<QPushButton>("cmdMibFolder");
    EXPECT_EQ(button->accessibleName(), QStringLiteral("MIB Folder"));
    EXPECT_EQ(button->text(), QStringLiteral("MIB &Folder..."));
    button->click();
    ASSERT_TRUE(spinUntil([&] { return dialogs.fileDialogTitles.size() == 1; }, 2s));
    EXPECT_EQ(dialogs.fileDialogTitles, QStringList{"Select the MIB Folder"});
    EXPECT_EQ(dialogs.fileDialogStartPaths, QStringList{"/usr/share/snmp/mibs"});
}

// The version box follows the host box: a host used with "2c" brings it back,
// any other host "1".
TEST_F(SnmpPageTest, TheVersionFollowsTheHost) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    settings.IniFile = dir.filePath(QStringLiteral("Korvane.ini"));
    WriteSnmpVersion(settings, QStringLiteral("10.77.9.2"), QStringLiteral("2c"));
    auto *host = child<QComboBox>("CboSNMP");
    auto *version = child<QComboBox>("cboSnmpVer");
    for (const auto &[typed, shown] : {std::pair{"10.77.9.2", "2c"}, std::pair{"10.77.9.20", "1"},
                                       std::pair{"10.77.9.2", "2c"}, std::pair{"", "1"}}) {
        host->setEditText(QString::fromLatin1(typed));
        EXPECT_EQ(version->currentText(), QString::fromLatin1(shown)) << typed;
    }
}

// Version 3's boxes show only for "3", each with its accessible name, the
// community box off meanwhile; their choices follow the host, the password
// boxes stay empty and show dots.
TEST_F(SnmpPageTest, VersionThreeShowsTheUsersBoxesForTheHost) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    settings.IniFile = dir.filePath(QStringLiteral("Korvane.ini"));
    WriteSnmpVersion(settings, QStringLiteral("10.77.9.3"), QStringLiteral("3"));
    WriteSnmpV3Choice(settings, QStringLiteral("10.77.9.3"),
                      {QStringLiteral("ops"), QStringLiteral("authPriv"), QStringLiteral("SHA-512"),
                       QStringLiteral("AES-256")});
    auto *box = child<QWidget>("SnmpV3Controls");
    auto *community = child<QLineEdit>("txtCoName");
    EXPECT_FALSE(box->isVisible());
    child<QComboBox>("CboSNMP")->setEditText(QStringLiteral("10.77.9.3"));
    EXPECT_EQ(child<QComboBox>("cboSnmpVer")->currentText(), QStringLiteral("3"));
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(community->isEnabled());
    EXPECT_EQ(child<QLineEdit>("txtV3User")->text(), QStringLiteral("ops"));
    EXPECT_EQ(child<QComboBox>("cboV3Level")->currentText(), QStringLiteral("authPriv"));
    EXPECT_EQ(child<QComboBox>("cboV3Auth")->currentText(), QStringLiteral("SHA-512"));
    EXPECT_EQ(child<QComboBox>("cboV3Priv")->currentText(), QStringLiteral("AES-256"));
    EXPECT_EQ(child<QComboBox>("cboV3Priv")->itemText(0), QStringLiteral("DES (weak, old devices only)"));
    for (const char *name : {"txtV3AuthPass", "txtV3PrivPass"}) {
        EXPECT_EQ(child<QLineEdit>(name)->echoMode(), QLineEdit::Password) << name;
        EXPECT_TRUE(child<QLineEdit>(name)->text().isEmpty()) << name;
        EXPECT_TRUE(child<QLineEdit>(name)->isEnabled()) << name;
    }
    for (QWidget *control : box->findChildren<QWidget *>()) {
        if (!qobject_cast<QLabel *>(control) && control->parentWidget() == box) {
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
        }
    }
    child<QComboBox>("cboV3Level")->setCurrentText(QStringLiteral("noAuthNoPriv"));
    EXPECT_FALSE(child<QLineEdit>("txtV3AuthPass")->isEnabled());
    EXPECT_FALSE(child<QComboBox>("cboV3Priv")->isEnabled());
    child<QComboBox>("CboSNMP")->setEditText(QStringLiteral("10.77.9.4"));
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(community->isEnabled());
    EXPECT_TRUE(child<QLineEdit>("txtV3User")->text().isEmpty());
}

// A real run through the controls: a MIB item, Get Current, Get All of the
// interface descriptions, the pop-up's Get If Info on the link's row; then
// the window's reset (Clear, then Stop) empties the tab.
TEST_F(SnmpPageTest, BrowsesAnAgentThroughTheControlsAndResets) {
    NetNs net;
    SnmpAgent agent(net);
    child<QComboBox>("CboSNMP")->setEditText(agent.address());
    auto *mib = child<QComboBox>("CboMIB");
    mib->setCurrentIndex(4);
    Q_EMIT mib->activated(4);
    EXPECT_EQ(oidBox(), QStringLiteral("1.3.6.1.2.1.1.1.0"));
    clickAndWait("CmdSNMP");
    EXPECT_EQ(column(0), QStringList({SnmpAgent::Description, "***"}));
    EXPECT_EQ(column(3).first(), agent.address());
    EXPECT_EQ(column(SnmpNamedValues::NameColumn), QStringList({"sysDescr.0", ""}));
    EXPECT_EQ(child<QLabel>("lblOidName")->text(), QStringLiteral("SNMPv2-MIB::sysDescr.0"));

    Q_EMIT mib->activated(5);
    EXPECT_EQ(oidBox(), QStringLiteral("1.3.6.1.2.1.2.2.1.2.1"));
    clickAndWait("cmdGetALL");
    const QString linkRow = "1.3.6.1.2.1.2.2.1.2." + QString::number(SnmpAgent::LinkIfIndex);
    const int row = static_cast<int>(column(1).indexOf(linkRow));
    ASSERT_GE(row, 0);
    EXPECT_EQ(column(0).at(row), agent.peer().link.farIf);

    // The right mouse button selects the row under the pointer and shows the pop-up.
    const QRect at = list()->visualRect(list()->model()->index(row, 1));
    QTest::mouseClick(list()->viewport(), Qt::RightButton, {}, at.center());
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at.center(),
                                 list()->viewport()->mapToGlobal(at.center()));
    QApplication::sendEvent(list()->viewport(), &rightClick);
    ASSERT_TRUE(spinUntil([&] { return page.snmpMenu()->isVisible(); }, 2s));
    page.snmpMenu()->actions().first()->trigger();
    page.snmpMenu()->hide();
    ASSERT_TRUE(
        spinUntil([&] { return !page.running() && column(2).first() == QStringLiteral("MASK"); }, 30s));
    EXPECT_EQ(column(0).at(1), agent.address());
    EXPECT_EQ(column(2).at(1), QStringLiteral("IP ADDRESS"));
    EXPECT_EQ(column(2).at(9), QStringLiteral("INDEX"));
    EXPECT_EQ(column(0).at(9), QString::number(SnmpAgent::LinkIfIndex));
    EXPECT_EQ(column(0).at(10), QStringLiteral("***"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_FALSE(log.isEmpty());

    child<QLineEdit>("txtCoName")->setText(QStringLiteral("private"));
    page.reset();
    EXPECT_EQ(list()->model()->rowCount(), 0);
    EXPECT_EQ(oidBox(), QString());
    EXPECT_EQ(child<QComboBox>("CboSNMP")->currentText(), QString());
    EXPECT_EQ(child<QLineEdit>("txtCoName")->text(), QStringLiteral("public"));
    EXPECT_EQ(mib->count(), 10);
}

// After a Get All of the interfaces table, the Table button (from the
// keyboard) opens the grid: one row per interface under "Index" and the
// column numbers. Ctrl+C copies the selected cells as CSV, "Copy as CSV"
// the whole grid. Before any walk the button says why there is nothing.
TEST_F(SnmpPageTest, TheTableButtonShowsTheWalkAsAGridAndCopiesItAsCsv) {
    auto *table = child<QPushButton>("cmdSNTable");
    EXPECT_EQ(table->text(), QStringLiteral("&Table"));
    EXPECT_FALSE(table->toolTip().trimmed().isEmpty());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(table)->text(QAccessible::Name), QStringLiteral("Table"));
    table->click();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("The last Get All holds no table")));
    EXPECT_EQ(page.tableWindow(), nullptr);

    NetNs net;
    SnmpAgent agent(net);
    child<QComboBox>("CboSNMP")->setEditText(agent.address());
    child<QComboBox>("cboSnmpVer")->setCurrentText(QStringLiteral("2c"));
    child<QPlainTextEdit>("TxtOID")->setPlainText(QStringLiteral("1.3.6.1.2.1.2.2"));
    clickAndWait("cmdGetALL");

    // Stop, then Table, in the tab order; the space bar presses it.
    auto *stop = child<QPushButton>("cmdSNStop");
    page.activateWindow();
    stop->setFocus();
    ASSERT_TRUE(spinUntil([&] { return stop->hasFocus(); }, 2s));
    QTest::keyClick(stop, Qt::Key_Tab);
    ASSERT_TRUE(table->hasFocus());
    QTest::keyClick(table, Qt::Key_Space);
    SnmpTableWindow *window = page.tableWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(spinUntil([&] { return window->isVisible(); }, 2s));
    EXPECT_EQ(dialogs.shown.size(), 1);

    auto *grid = window->findChild<QTableView *>(QStringLiteral("TableGrid"));
    ASSERT_NE(grid, nullptr);
    const QAbstractItemModel &model = *grid->model();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Index"));
    // Columns are headed by their objects' names.
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("ifDescr"));
    EXPECT_EQ(model.index(1, 0).data().toString(), QString::number(SnmpAgent::LinkIfIndex));
    EXPECT_EQ(model.index(1, 2).data().toString(), agent.peer().link.farIf);
    for (const char *name : {"TableGrid", "cmdTableCsv", "cmdTableClose"}) {
        auto *control = window->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr) << name;
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << name;
    }

    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    grid->selectionModel()->select(model.index(1, 2), QItemSelectionModel::Select);
    grid->selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "Index,ifDescr\r\n2," + agent.peer().link.farIf + "\r\n");

    window->findChild<QPushButton *>(QStringLiteral("cmdTableCsv"))->click();
    const QStringList lines = clipboard->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);  // the headings, two interfaces, the empty piece after the last
    EXPECT_TRUE(
        lines[0].startsWith(QStringLiteral("Index,ifIndex,ifDescr,ifType,ifMtu,ifSpeed,ifPhysAddress,")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1,1,lo,24,")));
    EXPECT_TRUE(lines[2].startsWith("2,2," + agent.peer().link.farIf + ",6,"));
    EXPECT_EQ(lines[3], QString());

    // Tab leaves the grid for the buttons; Escape closes the window.
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(window->focusWidget(), window->findChild<QPushButton *>(QStringLiteral("cmdTableCsv")));
    QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

// A walk against a host that never answers shows the busy pointer until Stop.
TEST_F(SnmpPageTest, StopEndsAWalkAndGivesThePointerBack) {
    NetNs net;
    const NetNs::Peer silent = net.addPeer();
    net.makeSilent(silent.ns);
    child<QComboBox>("CboSNMP")->setEditText(silent.address);
    child<QPlainTextEdit>("TxtOID")->setPlainText(QStringLiteral("1.3.6.1.2.1."));
    child<QPushButton>("cmdGetALL")->click();
    EXPECT_TRUE(page.running());
    EXPECT_EQ(page.cursor().shape(), Qt::WaitCursor);
    child<QPushButton>("cmdSNStop")->click();
    EXPECT_NE(page.cursor().shape(), Qt::WaitCursor);
    EXPECT_TRUE(spinUntil([&] { return !page.running(); }, 1s));
    EXPECT_EQ(column(0), QStringList{"***"});
    EXPECT_EQ(oidBox(), QStringLiteral("1.3.6.1.2.1."));
}

// The window's reload lists the hosts in file order and keeps the box's text.
TEST_F(SnmpPageTest, TakesTheHosts) {
    auto *host = child<QComboBox>("CboSNMP");
    host->setEditText(QStringLiteral("router"));
    page.clearHosts();
    page.addHost(HostEntry{QStringLiteral("alpha"), QStringLiteral("first")});
    page.addHost(HostEntry{QStringLiteral("10.0.0.2"), QString()});
    ASSERT_EQ(host->count(), 2);
    EXPECT_EQ(host->itemText(0), QStringLiteral("alpha"));
    EXPECT_EQ(host->itemText(1), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(host->currentText(), QStringLiteral("router"));
}

}  // namespace
}  // namespace kox::test
