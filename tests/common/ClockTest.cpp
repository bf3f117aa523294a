#include "common/DateTimeText.h"
#include "common/SimClock.h"
#include "common/SystemClock.h"
#include "support/EventLoop.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace kox {
namespace {

QCoro::Task<> sleepThenMark(Clock &clock, Millis d, QList<int> &marks, int mark) {
    co_await clock.sleep(d);
    marks << mark;
}

TEST(SimClock, RunsSleepsInDueOrderAndOnlyWhenAdvanced) {
    SimClock clock;
    QList<int> marks;
    sleepThenMark(clock, 3000ms, marks, 3);
    sleepThenMark(clock, 1000ms, marks, 1);
    sleepThenMark(clock, 1000ms, marks, 2);
    EXPECT_TRUE(marks.isEmpty());
    clock.advance(999ms);
    EXPECT_TRUE(marks.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(marks, (QList<int>{1, 2}));
    clock.advance(1h);
    EXPECT_EQ(marks, (QList<int>{1, 2, 3}));
    EXPECT_EQ(clock.monotonic(), Millis(1h + 1000ms));
    EXPECT_EQ(clock.now(), QDateTime(QDate(2026, 3, 14), QTime(9, 30, 0)).addMSecs(3601000));
}

QCoro::Task<> chain(Clock &clock, int &count) {
    for (int i = 0; i < 720; ++i) {
        co_await clock.sleep(5s);
        ++count;
    }
}

TEST(SimClock, AnHourOfTicksRunsAtOnce) {
    SimClock clock;
    int count = 0;
    chain(clock, count);
    clock.advance(1h);
    EXPECT_EQ(count, 720);
}

TEST(SystemClock, RealSleepWaitsAtLeastItsDelay) {
    SystemClock clock;
    QList<int> marks;
    const Millis start = clock.monotonic();
    sleepThenMark(clock, 50ms, marks, 1);
    ASSERT_TRUE(test::spinUntil([&] { return !marks.isEmpty(); }, 2s));
    EXPECT_GE(clock.monotonic() - start, 50ms);
}

// Calls run once each, in the order they fall due; one cancelled, by its
// caller or by another call, never runs, and a call may start another.
TEST(SystemClock, CallsRunOnceInDueOrderUnlessCancelled) {
    SystemClock clock;
    QList<int> marks;
    Clock::TimerId late = 0;
    clock.callAfter(40ms, [&] { marks << 40; });
    const Clock::TimerId cancelled = clock.callAfter(10ms, [&] { marks << -10; });
    clock.callAfter(0ms, [&] {
        marks << 0;
        clock.cancel(late);
        clock.callAfter(5ms, [&] { marks << 5; });
    });
    late = clock.callAfter(20ms, [&] { marks << -20; });
    clock.cancel(cancelled);
    clock.cancel(cancelled);  // again, and one never given: nothing
    clock.cancel(late + 100);
    ASSERT_TRUE(test::spinUntil([&] { return marks.size() >= 3; }, 2s));
    test::spinUntil([] { return false; }, 50ms);
    EXPECT_EQ(marks, (QList<int>{0, 5, 40}));
}

TEST(DateTimeText, ParsesBackToTheSameSecond) {
    const QDateTime times[] = {
        QDateTime(QDate(2026, 12, 24), QTime(1, 2, 3)),
        QDateTime(QDate(1999, 1, 9), QTime(23, 59, 59)),
        QDateTime(QDate(2030, 7, 4), QTime(12, 0, 0)),
    };
    for (const QDateTime &t : times) {
        const QString text = dateTimeText(t);
        EXPECT_EQ(dateTimeFromText(text), t) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::number(t.date().year()))) << text.toStdString();
    }
    EXPECT_FALSE(dateTimeFromText(QStringLiteral("not a time")).isValid());
}

}  // namespace
}  // namespace kox
