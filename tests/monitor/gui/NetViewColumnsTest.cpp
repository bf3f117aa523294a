#include "support/gui/NetViewFixture.h"

#include "common/DateTimeText.h"
#include "common/gui/Twips.h"
#include "monitor/gui/WindowSizeRule.h"

#include <QHeaderView>
#include <QScrollBar>

namespace kox::test {
namespace {

TEST(WindowSizeRule, ColumnsTakeTheirSharesUnlessTheirContentNeedsMore) {
    struct Case {
        const char *what;
        int width;
        QList<int> needs;
        QList<int> widths;
    };
    const QList<Case> cases = {
        {"no needs", 1000, {}, {300, 250, 150, 300}},
        {"needs within the shares", 1000, {100, 100, 150, 300}, {300, 250, 150, 300}},
        // 60 missing, taken from the room of Host (200) and Description (150).
        {"time needs more", 1000, {100, 100, 150, 360}, {266, 224, 150, 360}},
        {"delay and time need more", 500, {40, 40, 90, 170}, {131, 109, 90, 170}},
        // Host and Description give up their own needs for Delay and Time.
        {"needs beyond the width", 300, {100, 100, 90, 170}, {20, 20, 90, 170}},
        {"delay and time alone too wide", 200, {10, 10, 90, 170}, {0, 0, 90, 170}},
    };
    for (const Case &c : cases) {
        const QList<int> widths = WindowSizeRule::columnWidths(c.width, c.needs);
        EXPECT_EQ(widths, c.widths) << c.what;
        int total = 0;
        for (int w : widths) {
            total += w;
        }
        if (total <= c.width) {
            EXPECT_GE(total, c.width - 4) << c.what;  // only rounding is left over
        }
    }
}

using NetViewColumns = NetViewFixture;

// The delay and time columns are at least as wide as their headers and the
// cells of the rows shown need, and so are the host and description columns'
// headers where the window has room for them; together the columns fit
// inside the list beside its scroll bar.
void expectColumnsFit(QTreeView *list, bool roomForNames, const std::string &where) {
    SCOPED_TRACE(where);
    QCoreApplication::processEvents();
    const QHeaderView *header = list->header();
    // What the view's own delegate needs for the cells of the rows shown.
    const QAbstractItemView *cells = list;
    int total = 0;
    for (int column = 0; column < 4; ++column) {
        const int width = header->sectionSize(column);
        if (column >= 2 || roomForNames) {
            EXPECT_GE(width, header->sectionSizeHint(column)) << "header of column " << column;
        }
        if (column >= 2) {
            EXPECT_GE(width, cells->sizeHintForColumn(column)) << "cells of column " << column;
        }
        total += width;
    }
    EXPECT_LE(total, list->viewport()->width());
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
}

TEST_F(NetViewColumns, DelayAndTimeFitAtEveryFontSizeAndWindowSize) {
    QStringList names;
    for (int i = 1; i <= 40; ++i) {
        names << QStringLiteral("127.0.0.%1").arg(i);
    }
    writeHosts(names);
    start();
    HostListModel &rows = view->hostList();
    // Long timeouts and dates of every month, at hours with the widest digits.
    for (int row = 0; row < rows.size(); ++row) {
        const QDateTime when(QDate(2026, row % 12 + 1, 28), QTime(row % 2 ? 23 : 10, 58, 58));
        rows.setResult(row, row % 3 ? QStringLiteral("> 5000") : QStringLiteral("0"), dateTimeText(when),
                       RowColour::Green);
    }
    const double dx = view->logicalDpiX();
    const double dy = view->logicalDpiY();
    const QSize frame = view->frameGeometry().size() - view->size();
    // The default size, the smallest that still sizes the list, and a wide one.
    for (const QSize twips : {QSize(7992, 5940), QSize(12000, 8000), QSize(5010, 4010)}) {
        const bool roomForNames = twips.width() > 5010;
        view->resize(QSize(twipsToPixels(twips.width(), dx), twipsToPixels(twips.height(), dy)) - frame);
        QCoreApplication::processEvents();
        const std::string size = std::to_string(twips.width()) + " twips wide";
        // The start-up font, then the three of the menu.
        list()->setFont([&] {
            QFont f = list()->font();
            f.setPointSizeF(10.5);
            return f;
        }());
        expectColumnsFit(list(), roomForNames, size + ", 10.5 points");
        for (const char *item : {"Sml", "Med", "Lrg"}) {
            action(QString::fromLatin1(item))->trigger();
            expectColumnsFit(list(), roomForNames, size + ", " + item);
        }
    }
}

// A full IPv6 address in the host list is shown whole at every font size,
// the other columns giving up their room for it; names and dotted addresses
// keep the host column's share.
TEST_F(NetViewColumns, HostColumnShowsAFullIPv6AddressAtEveryFontSize) {
    writeHosts({QStringLiteral("127.0.0.1"), QStringLiteral("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"),
                QStringLiteral("fe80::1%lo"), QStringLiteral("gw")});
    start();
    const double dx = view->logicalDpiX();
    const double dy = view->logicalDpiY();
    const QSize frame = view->frameGeometry().size() - view->size();
    for (const QSize twips : {QSize(7992, 5940), QSize(12000, 8000)}) {
        view->resize(QSize(twipsToPixels(twips.width(), dx), twipsToPixels(twips.height(), dy)) - frame);
        QCoreApplication::processEvents();
        for (const char *item : {"Sml", "Med", "Lrg"}) {
            SCOPED_TRACE(std::to_string(twips.width()) + " twips wide, " + item);
            action(QString::fromLatin1(item))->trigger();
            QCoreApplication::processEvents();
            const QAbstractItemView *cells = list();
            EXPECT_GE(list()->header()->sectionSize(0), cells->sizeHintForColumn(0));
            expectColumnsFit(list(), false, std::string(item));
        }
    }
    writeHosts({QStringLiteral("127.0.0.1"), QStringLiteral("gw")});
    action(QStringLiteral("Sml"))->trigger();
    finish(view->Reset());
    QCoreApplication::processEvents();
    EXPECT_EQ(list()->header()->sectionSize(0), WindowSizeRule::columnWidths(list()->viewport()->width())[0]);
}

}  // namespace
}  // namespace kox::test
