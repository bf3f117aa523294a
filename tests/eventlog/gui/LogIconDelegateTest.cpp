#include "../LogFixture.h"

#include "common/Services.h"
#include "eventlog/gui/FrmLog.h"
#include "eventlog/gui/LogIconDelegate.h"
#include "support/ScriptedDialogs.h"

#include <QItemSelectionModel>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTreeView>

#include <memory>

#include <gtest/gtest.h>

namespace kox::test {
namespace {

// The log's cells drawn wholly by the style: what the delegate's own drawing
// must look like.
class StyleDrawnCells final : public LogIconDelegate {
public:
    using LogIconDelegate::LogIconDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        cell.widget->style()->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    }
};

class LogIconDelegateTest : public LogFixture {};

TEST_F(LogIconDelegateTest, CellsLookAsTheStyleDrawsThem) {
    // Every icon, texts that fit, a text too long for its column (shortened),
    // a blank and empty cells.
    add(QStringLiteral("10.77.0.9"), QStringLiteral("> 2000"), 1000,
        QStringLiteral("X Request Timed Out...."), QStringLiteral("Router"));
    add(QStringLiteral("alpha"), QStringLiteral("15"), 1000, QStringLiteral(". Successful     "),
        QStringLiteral("Web"));
    add(QStringLiteral("Email"), QString(), 1000, QStringLiteral("E Email Alert"),
        QStringLiteral("Message Sent"));
    add(QStringLiteral("pager.example"), QStringLiteral(" "), 1000, QStringLiteral("P Pager Alert"),
        QStringLiteral("a description far too long for its column, which shows only its start"));
    add(QString(), QStringLiteral("0"), 0, QString(), QString());

    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    ScriptedDialogs dialogs;
    Services services{clock, dialogs};
    FrmLog window(services, log, sort);
    QTreeView *list = window.list();
    list->setStyle(fusion.get());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // One row selected, another the current one (framed).
    list->setFocus();
    list->selectionModel()->select(log.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->selectionModel()->setCurrentIndex(log.index(3, 0), QItemSelectionModel::NoUpdate);

    StyleDrawnCells reference;
    QAbstractItemDelegate *own = list->itemDelegate();
    for (const bool enabled : {true, false}) {
        list->setEnabled(enabled);
        for (const int points : {8, 10, 12}) {
            window.setListFontSize(points);
            const QImage drawn = list->viewport()->grab().toImage();
            list->setItemDelegate(&reference);
            const QImage expected = list->viewport()->grab().toImage();
            list->setItemDelegate(own);
            EXPECT_EQ(drawn, expected) << points << " points, " << (enabled ? "enabled" : "disabled");
        }
    }
}

}  // namespace
}  // namespace kox::test
