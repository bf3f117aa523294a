#include "common/gui/FramePacer.h"
#include "common/gui/StatusLabel.h"
#include "common/gui/TabFrame.h"
#include "common/gui/TabPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kox {
namespace {

// A tabbed window whose page in front has the usual controls around a
// label that shows what a tool is doing, watched for what it repaints.
class StatusRepaintTest : public ::testing::Test {
protected:
    StatusRepaintTest() {
        auto *page = new TabPage({QStringLiteral("Scan"), QStringLiteral("scan"), QString()});
        auto *grid = new QGridLayout(page);
        grid->addWidget(new QLineEdit(QStringLiteral("10.0.0.1"), page), 0, 0, 1, 2);
        grid->addWidget(new QPushButton(QStringLiteral("&Scan"), page), 1, 0);
        status = new StatusLabel(page);
        status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        status->setAutoFillBackground(true);
        status->setText(QStringLiteral("10.0.0.100"));
        grid->addWidget(status, 1, 1);
        grid->addWidget(new QTreeWidget(page), 2, 0, 1, 2);
        frame = new TabFrame(&window);
        frame->addPage(page);
        frame->addPage(new TabPage({QStringLiteral("Log"), QStringLiteral("log"), QString()}));
        auto *column = new QVBoxLayout(&window);
        column->addWidget(frame);
        new FramePacer(&window);
        window.resize(480, 320);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
        painted.window = &window;
        painted.label = status;
        qApp->installEventFilter(&painted);
    }
    ~StatusRepaintTest() override { qApp->removeEventFilter(&painted); }

    // Lets a frame end and what waited for it be drawn.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QTest::qWait(FramePacer::kFrameMs + 4);
            QCoreApplication::processEvents();
        }
    }

    // The window's pixels repainted, and how often the label was drawn.
    struct PaintWatch final : QObject {
        QWidget *window = nullptr;
        QWidget *label = nullptr;
        QRegion region;
        int paints = 0;
        bool eventFilter(QObject *watched, QEvent *event) override {
            if (event->type() == QEvent::Paint && watched->isWidgetType()) {
                auto *w = static_cast<QWidget *>(watched);
                if (w->window() == window) {
                    region +=
                        static_cast<QPaintEvent *>(event)->region().translated(w->mapTo(window, QPoint()));
                }
                paints += watched == label ? 1 : 0;
            }
            return false;
        }
    };

    QWidget window;
    TabFrame *frame = nullptr;
    StatusLabel *status = nullptr;
    PaintWatch painted;
};

// A new text no wider than one shown before repaints the label alone: not the
// frame, nor the controls beside it.
TEST_F(StatusRepaintTest, ALabelsNewTextRepaintsOnlyTheLabel) {
    const QRect label(status->mapTo(&window, QPoint()), status->size());
    for (const char *text : {"10.0.0.101", "9", "", "10.0.0.102"}) {
        SCOPED_TRACE(text);
        painted.region = {};
        status->setText(QLatin1String(text));
        settle();
        EXPECT_EQ(status->text(), QLatin1String(text));
        EXPECT_FALSE(painted.region.isEmpty());
        EXPECT_TRUE((painted.region - label).isEmpty()) << "painted " << painted.region.boundingRect().width()
                                                        << "x" << painted.region.boundingRect().height();
    }
    // A wider text makes room for itself.
    status->setText(QStringLiteral("Scanning 192.168.100.200 and beyond"));
    settle();
    EXPECT_GE(status->width(), status->fontMetrics().horizontalAdvance(status->text()));
}

// Changes that keep coming, as at every probe of a scan, are drawn a frame at a time.
TEST_F(StatusRepaintTest, ChangesWithinAFrameAreDrawnTogether) {
    painted.paints = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 40; ++i) {
        status->setText(QStringLiteral("10.0.0.%1").arg(i));
        QTest::qWait(1);
    }
    const qint64 elapsed = clock.elapsed();
    settle();
    EXPECT_LE(painted.paints, elapsed / FramePacer::kFrameMs + 3) << elapsed << " ms";
    EXPECT_GE(painted.paints, 1);
    // The last text is what the screen shows.
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
    const QImage fresh = window.grab().toImage();
    const QRect label(status->mapTo(&window, QPoint()), status->size());
    EXPECT_EQ(shown.copy(label).convertToFormat(QImage::Format_RGB32),
              fresh.copy(label).convertToFormat(QImage::Format_RGB32));
}

}  // namespace
}  // namespace kox
