#include "common/gui/WindowRuns.h"

#include "common/SimClock.h"
#include "probes/SocketControl.h"
#include "probes/WaitForConnect.h"
#include "support/EventLoop.h"
#include "support/NetNs.h"

#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace kox {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;

// What a test window keeps of its operation: the order of its end and of the
// window's deletion, and any result it wrote.
struct Trace {
    QStringList events;
    QString result;
};

struct FrameEnd {
    Trace &trace;
    ~FrameEnd() { trace.events << QStringLiteral("returned"); }
};

// A window with one socket and one operation on it, as a tool tab has: the
// operation connects, waits, reads the state, closes the socket, lets events
// run, and shows a result unless its run has ended.
class ProbeWindow : public QWidget {
public:
    ProbeWindow(Clock &clock, Trace &trace)
        : m_clock(clock),
          m_trace(trace),
          m_runs(new WindowRuns(this)),
          m_sock(new SocketControl(SocketControl::ProtocolKind::Tcp, this)) {}

    SocketControl &sock() { return *m_sock; }
    WindowRuns &runs() { return *m_runs; }

    QCoro::Task<> probe(QString host, int port, double limit) {
        const FrameEnd end{m_trace};
        const RunSource::Operation op = m_runs->begin();
        m_sock->Connect(host, port);
        co_await WaitForConnect(m_clock, *m_sock, limit, op.token());
        const int state = m_sock->State();
        m_sock->Close();
        co_await m_clock.sleep(Millis{0});
        if (!op) {
            co_return;
        }
        m_trace.result = QString::number(state);
    }

protected:
    void closeEvent(QCloseEvent *event) override {
        QWidget::closeEvent(event);
        m_runs->closed();
    }

private:
    Clock &m_clock;
    Trace &m_trace;
    WindowRuns *m_runs;
    SocketControl *m_sock;
};

// Closing the window while its operation waits on a silent host: the wait ends
// at once (long before its limit, which the simulated clock never reaches) and
// the operation closes its socket; the window stays while the operation still
// lets events run on the clock, and is deleted once it has returned, without
// showing anything. No timer of the wait is left on the clock.
TEST(WindowRuns, ClosingMidWaitDeletesTheWindowOnceItsOperationHasReturned) {
    test::NetNs net;
    const auto silent = net.addPeer();
    net.makeSilent(silent.ns);
    SimClock clock;
    Trace trace;

    auto *window = new ProbeWindow(clock, trace);
    const QPointer<ProbeWindow> alive(window);
    QObject::connect(window, &QObject::destroyed, [&] { trace.events << QStringLiteral("deleted"); });
    QList<int> states;
    QObject::connect(&window->sock(), &SocketControl::stateChanged, [&](int state) { states << state; });
    window->show();
    window->probe(silent.address, 80, 5.0);
    ASSERT_TRUE(spinUntil([&] { return window->sock().State() == SocketControl::StateConnecting; }, 5s));
    spinUntil([] { return false; }, 100ms);
    ASSERT_EQ(window->runs().inFlight(), 1);
    ASSERT_TRUE(clock.hasPending());

    window->close();
    ASSERT_TRUE(
        spinUntil([&] { return !states.isEmpty() && states.last() == SocketControl::StateClosed; }, 1s));
    spinUntil([] { return false; }, 50ms);
    // The operation is in its pause after the close: the window waits for it.
    EXPECT_TRUE(alive);
    EXPECT_TRUE(trace.events.isEmpty());
    clock.advance(1ms);
    ASSERT_TRUE(spinUntil([&] { return !alive; }, 2s));
    EXPECT_EQ(trace.events, (QStringList{QStringLiteral("returned"), QStringLiteral("deleted")}));
    EXPECT_TRUE(trace.result.isEmpty());
    EXPECT_FALSE(clock.hasPending());

    // With nothing in flight the window goes at once.
    Trace idleTrace;
    auto *idle = new ProbeWindow(clock, idleTrace);
    const QPointer<ProbeWindow> idleAlive(idle);
    idle->show();
    idle->close();
    EXPECT_TRUE(spinUntil([&] { return !idleAlive; }, 1s));
}

}  // namespace
}  // namespace kox
