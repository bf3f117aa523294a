#include "alerts/PagerCall.h"

#include "common/EventWait.h"
#include "store/MonitorSettings.h"

#include <utility>

namespace kox {

namespace {

constexpr Millis CounterTick{1000};
const QString OkLine = QStringLiteral("OK\r\n");

}  // namespace

PagerCall::PagerCall(Clock &clock, const MonitorSettings &settings, EventLog &log,
                     std::function<void()> resetAlertsInStreak, QObject *parent)
    : ModemCall(clock, settings, log, std::move(resetAlertsInStreak), parent) {}

PagerCall::~PagerCall() = default;

ScanResult PagerCall::resultRow(int code, const MonitorSettings &settings) {
    switch (code) {
        case LineBusy: return callRow(settings, false, QStringLiteral("Line Busy"));
        case CallCompleted: return callRow(settings, true, QStringLiteral("Call Completed"));
        case CallSent: return callRow(settings, true, QStringLiteral("Call Sent"));
        default: return callRow(settings, false, QStringLiteral("Port Error"));
    }
}

QCoro::Task<int> PagerCall::Calling() {
    if (!beginCall(QStringLiteral("Initializing the Modem"))) {
        co_return PortError;
    }
    const RunToken alive = m_life.token();
    const int code = co_await placeCall(alive);
    if (!alive) {
        co_return PortError;
    }
    finishCall(resultRow(code, m_settings), code < CallCompleted);
    co_return code;
}

QCoro::Task<int> PagerCall::placeCall(RunToken alive) {
    if (!isDialable(phoneText()) || !openPort()) {
        co_return PortError;
    }
    if (!send("ATV1Q0\r")) {
        co_return PortError;
    }

    EventWait wait(m_clock, alive);
    // From the event loop, as the port's own signals are not to be re-entered.
    wait.postOn(this, &PagerCall::wakeRequested);

    const std::function<bool()> okSeen = [this] { return m_report.contains(OkLine); };
    const bool ok = co_await waitForAnswer(wait, okSeen, m_timeouts.ok);
    if (!alive || !ok) {
        co_return PortError;
    }
    setDisplay(QString::number(m_report.indexOf(OkLine) + 1));

    if (!send("ATDT" + phoneText().toLatin1() + "\r")) {
        co_return PortError;
    }
    co_return co_await WaitForCallResult(wait);
}

QCoro::Task<int> PagerCall::WaitForCallResult(EventWait &wait) {
    const RunToken &alive = wait.token();
    // A modem that keeps talking without a result still ends the call in time.
    const Deadline overall(m_clock, m_timeouts.overall);
    const std::function<bool()> hasInput = [this] { return broken() || !m_input.isEmpty(); };
    while (true) {
        // A fresh wait for each report: the echo of the dial command or any
        // other answer starts the wait again.
        const Millis start = m_clock.monotonic();
        setCounter(0);
        const std::function<void()> counter = [&] {
            setCounter(static_cast<int>((m_clock.monotonic() - start) / CounterTick));
        };
        co_await wait.until(hasInput, std::min(m_timeouts.silence, overall.remaining()), CounterTick,
                            counter);
        if (!alive || broken()) {
            co_return PortError;
        }
        m_report = m_input.take();
        // A report can arrive in pieces; read on to its line end so that a
        // result word is never split between two waits. A line too long for a
        // report, or output without end, is read no further than a report.
        while (!m_report.isEmpty() && !m_input.atLineEnd() && m_report.size() < ModemLineReader::MaxPending &&
               !overall.expired()) {
            const bool more =
                co_await wait.until(hasInput, std::min(m_timeouts.lineGather, overall.remaining()));
            if (!alive || broken()) {
                co_return PortError;
            }
            if (!more) {
                break;
            }
            m_report += m_input.take();
        }
        setDisplay(m_report);
        if (m_report.contains(QStringLiteral("BUSY"))) {
            co_return LineBusy;
        }
        if (m_report.contains(QStringLiteral("NO CARRIER"))) {
            co_return CallCompleted;
        }
        if (m_clock.monotonic() - start > m_timeouts.answer || overall.expired()) {
            co_return CallSent;
        }
    }
}

}  // namespace kox
