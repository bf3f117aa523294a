#include "support/QtPrinters.h"
#include "tools/gui/LvCopyToClipboard.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QStandardItemModel>
#include <QTreeView>

#include <gtest/gtest.h>

namespace kox::test {
namespace {

// A result list with the discovery list's headings and three rows.
class LvCopyToClipboardTest : public ::testing::Test {
protected:
    LvCopyToClipboardTest() {
        model.setHorizontalHeaderLabels({"Host", "Hostname", "port", "Delay"});
        for (int row = 0; row < 3; ++row) {
            QList<QStandardItem *> cells;
            for (const char *name : {"h", "n", "p", "d"}) {
                cells << new QStandardItem(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(row));
            }
            model.appendRow(cells);
        }
        list.setModel(&model);
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        list.setSelectionBehavior(QAbstractItemView::SelectRows);
        QGuiApplication::clipboard()->setText(kUntouched);
    }

    void select(std::initializer_list<int> rows) {
        for (int row : rows) {
            list.selectionModel()->select(model.index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    static QString clipboard() { return QGuiApplication::clipboard()->text(); }

    const QString kUntouched = QStringLiteral("was here before");
    QStandardItemModel model;
    QTreeView list;
};

TEST_F(LvCopyToClipboardTest, CopiesHeadingsAndRowsAsTabSeparatedLines) {
    const QString heading = QStringLiteral("Host\tHostname\tport\tDelay\t\r\n");
    const struct {
        const char *name;
        std::initializer_list<int> selected;
        bool headings;
        int last;
        bool all;
        int count;
        QString text;
    } cases[] = {
        {"headings alone", {}, true, -1, false, 0, heading},
        {"selected rows top to bottom",
         {2, 0},
         true,
         -1,
         false,
         2,
         heading + "h0\tn0\tp0\td0\r\nh2\tn2\tp2\td2\r\n"},
        {"every row, two columns", {1}, false, 2, true, 3, "h0\tn0\r\nh1\tn1\r\nh2\tn2\r\n"},
        {"first column only", {1}, true, 1, false, 1, "Host\t\r\nh1\r\n"},
    };
    for (const auto &c : cases) {
        list.clearSelection();
        select(c.selected);
        EXPECT_EQ(LvCopyToClipboard(list, c.headings, 1, c.last, c.all), c.count) << c.name;
        EXPECT_EQ(clipboard(), c.text) << c.name;
    }

    QGuiApplication::clipboard()->setText(kUntouched);
    EXPECT_EQ(LvCopyToClipboard(list, true, 1, 5, true), -1);  // no fifth column
    EXPECT_EQ(clipboard(), kUntouched);
}

// The discovery list copies its headings even with no row selected; the port
// scanner's list copies only with a selected row.
TEST_F(LvCopyToClipboardTest, CopyPopupCopiesWhenTheMenuCloses) {
    const struct {
        const char *name;
        CopyWhen when;
        bool rowSelected;
        QString text;
    } cases[] = {
        {"always, nothing selected", CopyWhen::Always, false, "Host\tHostname\tport\tDelay\t\r\n"},
        {"with a row, nothing selected", CopyWhen::RowIsSelected, false, kUntouched},
        {"with a row, one selected", CopyWhen::RowIsSelected, true,
         "Host\tHostname\tport\tDelay\t\r\nh1\tn1\tp1\td1\r\n"},
    };
    for (const auto &c : cases) {
        QTreeView view;
        view.setModel(&model);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        QMenu *menu = installCopyPopup(&view, c.when);
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().constFirst()->text(), QStringLiteral("Copy Selected"));
        if (c.rowSelected) {
            view.selectionModel()->select(model.index(1, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QGuiApplication::clipboard()->setText(kUntouched);
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 200),
                                view.viewport()->mapToGlobal(QPoint(5, 200)));
        QCoreApplication::sendEvent(view.viewport(), &click);
        EXPECT_TRUE(menu->isVisible()) << c.name;
        EXPECT_EQ(clipboard(), kUntouched) << c.name;  // nothing before the menu closes
        menu->hide();
        EXPECT_EQ(clipboard(), c.text) << c.name;
    }

    // A page that watches the mouse itself pops the same menu up; one menu per list.
    QTreeView view;
    view.setModel(&model);
    for (int time = 0; time < 2; ++time) {
        QGuiApplication::clipboard()->setText(kUntouched);
        popUpCopyMenu(view, view.mapToGlobal(QPoint(5, 5)), CopyWhen::Always);
        const QList<QMenu *> menus = view.findChildren<QMenu *>();
        ASSERT_EQ(menus.size(), 1);
        EXPECT_TRUE(menus[0]->isVisible());
        menus[0]->hide();
        EXPECT_EQ(clipboard(), QStringLiteral("Host\tHostname\tport\tDelay\t\r\n"));
    }
}

}  // namespace
}  // namespace kox::test
