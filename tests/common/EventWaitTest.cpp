#include "common/EventWait.h"
#include "common/RunSource.h"
#include "common/SimClock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace kox {
namespace {

class Emitter : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void ping(int);
};

// Sets its flag when the frame it lives on is destroyed: the coroutine ended.
struct FrameEnd {
    bool &gone;
    ~FrameEnd() { gone = true; }
};

struct Outcome {
    std::optional<Millis> resumedAt;
    bool tokenOn = false;
    bool frameGone = false;
};

QCoro::Task<> waitOnce(Clock &clock, RunToken token, Emitter *e, Millis limit, Outcome &out) {
    const FrameEnd end{out.frameGone};
    EventWait wait(clock, token);
    wait.wakeOn(e, &Emitter::ping);
    co_await wait.next(limit);
    out.resumedAt = clock.monotonic();
    out.tokenOn = bool(token);
}

enum class Ending { Signal, Limit, RunEnded, SourceGone };

// Each way a wait ends resumes it exactly once and leaves nothing behind: no
// timer on the clock, no connection a late signal could reach. The end of a
// run resumes it from the event loop, never from inside the Reset that ended it.
TEST(EventWait, ResumesOnceOnTheSignalTheLimitOrTheEndOfItsRun) {
    const struct {
        Ending ending;
        Millis resumedAt;
        bool tokenOn;
    } cases[] = {
        {Ending::Signal, 10ms, true},
        {Ending::Limit, 100ms, true},
        {Ending::RunEnded, 10ms, false},
        {Ending::SourceGone, 10ms, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ending));
        SimClock clock;
        auto source = std::make_unique<RunSource>();
        Emitter e;
        Outcome out;
        waitOnce(clock, source->token(), &e, 100ms, out);
        clock.advance(10ms);
        EXPECT_FALSE(out.resumedAt);
        switch (c.ending) {
            case Ending::Signal: Q_EMIT e.ping(1); break;
            case Ending::Limit: clock.advance(90ms); break;
            case Ending::RunEnded: source->end(); break;
            case Ending::SourceGone: source.reset(); break;
        }
        if (c.ending == Ending::RunEnded || c.ending == Ending::SourceGone) {
            EXPECT_FALSE(out.resumedAt);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(out.resumedAt, c.resumedAt);
        EXPECT_EQ(out.tokenOn, c.tokenOn);
        EXPECT_TRUE(out.frameGone);
        EXPECT_FALSE(clock.hasPending());

        out.resumedAt.reset();
        Q_EMIT e.ping(2);
        clock.advance(1h);
        QCoreApplication::processEvents();
        EXPECT_FALSE(out.resumedAt);
    }
}

QCoro::Task<> waitUntilDone(EventWait &wait, const std::function<bool()> &done, std::optional<bool> &out) {
    out = co_await wait.until(done, 1s);
}

// until() re-checks its condition after every wake-up, woken from the event
// loop by postOn(); once the run has ended it gives up without asking again
// (the condition reads an owner that may be gone).
TEST(EventWait, UntilRechecksOnWakeUpsAndStopsAskingWhenTheRunEnds) {
    SimClock clock;
    RunSource source;
    Emitter e;
    int asked = 0;
    const std::function<bool()> done = [&] {
        ++asked;
        return false;
    };
    EventWait wait(clock, source.token());
    wait.postOn(&e, &Emitter::ping);
    std::optional<bool> out;
    waitUntilDone(wait, done, out);
    EXPECT_EQ(asked, 1);
    Q_EMIT e.ping(1);
    EXPECT_EQ(asked, 1);  // not from inside the emission
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 2);
    source.end();
    QCoreApplication::processEvents();
    EXPECT_EQ(out, false);
    EXPECT_EQ(asked, 2);
    EXPECT_LT(clock.monotonic(), 1s);
}

// A Reset ends the run under way; a run begun after it has a token of its own.
// Operations count until they are gone, and the idle call comes after the last.
TEST(RunSource, EndsRunsAndCountsOperationsInFlight) {
    RunSource source;
    const RunToken first = source.token();
    EXPECT_TRUE(first);
    EXPECT_FALSE(RunToken());
    source.end();
    EXPECT_FALSE(first);
    const RunToken second = source.token();
    EXPECT_TRUE(second);

    int idle = 0;
    source.whenIdle([&] { ++idle; });
    EXPECT_EQ(idle, 1);  // nothing in flight: at once
    {
        const RunSource::Operation a = source.begin();
        std::optional<RunSource::Operation> b(source.begin());
        EXPECT_EQ(source.inFlight(), 2);
        source.whenIdle([&] { ++idle; });
        source.end();
        EXPECT_FALSE(a);
        b.reset();
        EXPECT_EQ(idle, 1);
    }
    EXPECT_EQ(idle, 2);
    EXPECT_EQ(source.inFlight(), 0);
}

}  // namespace
}  // namespace kox

#include "EventWaitTest.moc"
