#include "common/gui/TopInsertListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace kox {
namespace {

// A view of a list that grows at the top, watched for what it repaints and
// compared with a full rendering of itself.
class TopInsertListViewTest : public ::testing::Test {
protected:
    TopInsertListViewTest() {
        model.setColumnCount(3);
        for (int i = 0; i < 40; ++i) {
            addTop();
        }
        view.setModel(&model);
        view.resize(420, 240);
        view.viewport()->installEventFilter(&painted);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        settle();
    }

    void addTop() {
        const int n = ++added;
        model.insertRow(0, {new QStandardItem(QStringLiteral("row %1").arg(n)),
                            new QStandardItem(QStringLiteral("host%1.example").arg(n % 7)),
                            new QStandardItem(QString(n % 11, QLatin1Char('x')))});
    }
    // Handles the events waiting, without waiting for more.
    void flush() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    // Also lets the frame end that rows added within it wait for.
    void settle() {
        flush();
        QTest::qWait(TopInsertListView::kFrameMs + 4);
        flush();
    }
    // What the screen shows of the view against the view drawn afresh. Edges
    // drawn smooth may come out a shade apart at another height, which no one sees.
    bool showsWhatItWouldDraw() {
        const QRect area = view.rect();  // the heading and the scroll bar too
        const QImage shown = view.screen()
                                 ->grabWindow(view.winId())
                                 .toImage()
                                 .copy(area)
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage fresh = view.grab().toImage().copy(area).convertToFormat(QImage::Format_RGB32);
        painted.region = {};  // the fresh drawing paints the whole list
        if (shown.size() != fresh.size()) {
            return false;
        }
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y);
                const QRgb b = fresh.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
                    std::abs(qBlue(a) - qBlue(b)) > 2) {
                    return false;
                }
            }
        }
        return true;
    }

    struct PaintWatch final : QObject {
        QRegion region;
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::Paint) {
                region += static_cast<QPaintEvent *>(event)->region();
                ++count;
            }
            return false;
        }
    } painted;

    int added = 0;
    QStandardItemModel model;
    TopInsertListView view;
};

TEST_F(TopInsertListViewTest, ARowOnTopRepaintsOnlyItsStrip) {
    const int rowHeight = view.visualRect(model.index(0, 0)).height();
    ASSERT_GT(rowHeight, 0);
    ASSERT_TRUE(showsWhatItWouldDraw());
    for (int i = 0; i < 5; ++i) {
        painted.region = {};
        addTop();
        settle();
        EXPECT_EQ(painted.region.boundingRect().height(), rowHeight) << "row " << i;
        EXPECT_TRUE(showsWhatItWouldDraw()) << "row " << i;
    }
    // Two rows before the list is drawn again, and rows going at the bottom.
    painted.region = {};
    addTop();
    model.removeRows(model.rowCount() - 2, 2);
    addTop();
    settle();
    EXPECT_EQ(painted.region.boundingRect().height(), 2 * rowHeight);
    EXPECT_TRUE(showsWhatItWouldDraw());

    // The mouse resting over the list, as over a walk's rows: the hovered row
    // moves down with the others.
    QTest::mouseMove(view.viewport(), view.visualRect(model.index(3, 0)).center());
    settle();
    for (int i = 0; i < 3; ++i) {
        painted.region = {};
        addTop();
        settle();
        EXPECT_EQ(painted.region.boundingRect().height(), rowHeight) << "under the mouse, row " << i;
        EXPECT_TRUE(showsWhatItWouldDraw()) << "under the mouse, row " << i;
    }

    // A long list: the scroll bar's slider no longer changes with a row more.
    for (int i = 0; i < 600; ++i) {
        addTop();
    }
    settle();
    for (int i = 0; i < 3; ++i) {
        addTop();
        settle();
        EXPECT_TRUE(showsWhatItWouldDraw()) << "row " << i;
    }
}

// Rows coming one after another, as in a pass over many hosts, each after a row
// trimmed at the bottom as a full log does: a paint a frame, of the new rows only.
TEST_F(TopInsertListViewTest, RowsComingFastAreDrawnAFrameAtATime) {
    const int rowHeight = view.visualRect(model.index(0, 0)).height();
    constexpr int kRows = 8;
    ASSERT_LT(kRows * rowHeight, view.viewport()->height());
    painted.region = {};
    painted.count = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kRows; ++i) {
        model.removeRow(model.rowCount() - 1);
        addTop();
        QTest::qWait(2);
    }
    const qint64 elapsed = clock.elapsed();
    settle();
    EXPECT_LE(painted.count, elapsed / TopInsertListView::kFrameMs + 2);
    EXPECT_LE(painted.region.boundingRect().height(), kRows * rowHeight);
    EXPECT_TRUE(showsWhatItWouldDraw());

    // A change of another kind does not wait for the frame to end.
    addTop();
    flush();
    addTop();
    model.sort(1);
    flush();
    EXPECT_TRUE(showsWhatItWouldDraw());
}

// A hidden list (another tab's) that rows keep coming to takes no pass of the
// event loop for each, and shows them all, newest on top, once it is shown.
TEST_F(TopInsertListViewTest, AHiddenListTakesRowsQuietlyAndShowsThemWhenShown) {
    struct TimerWatch final : QObject {
        int timers = 0;
        bool eventFilter(QObject *, QEvent *event) override {
            timers += event->type() == QEvent::Timer;
            return false;
        }
    } watch;
    view.hide();
    flush();
    view.installEventFilter(&watch);
    for (int i = 0; i < 50; ++i) {
        model.removeRow(model.rowCount() - 1);
        addTop();
        QCoreApplication::processEvents();
    }
    EXPECT_LE(watch.timers, 2);
    view.removeEventFilter(&watch);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    settle();
    EXPECT_EQ(view.indexAt(QPoint(5, 2)).data().toString(), QStringLiteral("row %1").arg(added));
    EXPECT_TRUE(showsWhatItWouldDraw());
}

TEST_F(TopInsertListViewTest, OtherChangesRepaintTheWholeList) {
    const int full = view.viewport()->height();
    const struct {
        const char *name;
        std::function<void()> change;
    } cases[] = {
        {"a row removed where it shows", [&] { model.removeRow(2); }},
        {"a row put in the middle", [&] { model.insertRow(3, new QStandardItem(QStringLiteral("middle"))); }},
        {"a cell changed, then a row on top",
         [&] {
             model.item(1, 1)->setText(QStringLiteral("changed"));
             addTop();
         }},
        {"sorted, then a row on top",
         [&] {
             model.sort(1);
             addTop();
         }},
        {"a row on top while scrolled down",
         [&] {
             view.verticalScrollBar()->setValue(3);
             settle();
             painted.region = {};
             addTop();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        view.verticalScrollBar()->setValue(0);
        settle();
        painted.region = {};
        c.change();
        settle();
        EXPECT_GE(painted.region.boundingRect().height(), full - 1);
        EXPECT_TRUE(showsWhatItWouldDraw());
    }
}

}  // namespace
}  // namespace kox
