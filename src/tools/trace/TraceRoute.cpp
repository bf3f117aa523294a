#include "tools/trace/TraceRoute.h"

#include "common/Clock.h"
#include "common/Dialogs.h"
#include "common/ScanResult.h"
#include "probes/HostAddress.h"
#include "probes/IcmpSocket.h"
#include "probes/ModPing.h"
#include "probes/Resolver.h"
#include "tools/trace/TracePanel.h"

#include <memory>
#include <utility>

#include <sys/socket.h>

namespace kox {

namespace {

const QString kNoHostMessage = QStringLiteral(" Please select or enter a Host Name or IP Address. ");
const QString kNoSocketsMessage = QStringLiteral("Unable to initialize the Windows Sockets");
const QString kNoHandleMessage = QStringLiteral("Unable to Open an Icmp File Handle");
const QString kUnresolved = QStringLiteral("Hostname unresolved");
const QString kNoReplyAddress = QStringLiteral("*****");
const QString kTimedOut = QStringLiteral("Timed Out");
const QString kTraceComplete = QStringLiteral("Trace Complete");

// The status of an echo that no node answered: nothing sent, or no reply in time.
constexpr qint32 kNotSent = -1;
constexpr qint32 kNoReplyInTime = 11010;

}  // namespace

TraceRoute::TraceRoute(TracePanel &panel, ToolContext context)
    : m_panel(panel),
      m_context(std::move(context)),
      m_hostNameOf([](QString address) { return GetHostNameFromIP(std::move(address)); }) {}

TraceRoute::~TraceRoute() = default;

QString TraceRoute::messageTitle() {
    return QStringLiteral("Korvane-OX Tracing");
}

QString TraceRoute::hopDelayText(quint32 roundTripMs) {
    if (roundTripMs <= 9) {
        return QStringLiteral("<10 ms");
    }
    if (roundTripMs <= 1200) {
        return QString::number(roundTripMs) + QStringLiteral(" ms");
    }
    return kTimedOut;
}

QCoro::Task<> TraceRoute::Trace() {
    const RunSource::Operation op = m_runs.begin();
    m_panel.setBusy(true);
    // Disabled before the pause rather than after it, so that a second click
    // meanwhile cannot start a second trace.
    m_panel.setTraceEnabled(false);
    m_panel.clearHops();
    m_panel.setResolved(QString());
    m_panel.setTtl(QString());
    co_await m_context.services.clock.sleep(Millis{1});
    if (!op) {
        co_return;
    }
    co_await TraceRT();
    if (!op) {
        // Reset or Stop has given the button and the pointer back.
        co_return;
    }
    giveButtonBack();
}

QCoro::Task<> TraceRoute::TraceRT() {
    const RunSource::Operation op = m_runs.begin();
    const RunToken run = op.token();
    Clock &clock = m_context.services.clock;
    Dialogs &dialogs = m_context.services.dialogs;

    const QString host = m_panel.hostText();
    if (host.isEmpty()) {
        co_await dialogs.message(m_panel.dialogParent(), kNoHostMessage);
        if (run) {
            m_panel.focusHost();
        }
        co_return;
    }
    m_panel.setResolved(QString());
    m_panel.clearHops();

    const QString title = messageTitle();
    if (!SocketsInitialize()) {
        co_await dialogs.message(m_panel.dialogParent(), kNoSocketsMessage, title);
        co_return;
    }
    const QString destination = co_await ResolveHostAddress(host);
    if (!run) {
        SocketsCleanup();
        co_return;
    }

    // Each hop's echo opens a socket of its own; this one only tells, before
    // the first hop, whether the system gives the program an ICMP socket at all
    // (of the destination's family).
    std::unique_ptr<IcmpSocket> handle = IcmpSocket::openFor(isIPv6Literal(destination) ? AF_INET6 : AF_INET);
    const bool haveHandle = handle != nullptr;
    handle.reset();
    co_await clock.sleep(Millis{1});
    if (!run) {
        SocketsCleanup();
        co_return;
    }
    if (!haveHandle) {
        co_await dialogs.message(m_panel.dialogParent(), kNoHandleMessage, title);
        SocketsCleanup();
        co_return;
    }

    if (destination.isEmpty()) {
        m_panel.setResolved(kUnresolved);
        ScanResult result;
        result.Status = QStringLiteral("No trace");
        result.Host = host;
        result.Description = QStringLiteral("unresolved");
        result.Delay = QStringLiteral("N/A");
        m_panel.insertHop(result.Status, result.Host, result.Description, result.Delay);
        writeLog(result);
        SocketsCleanup();
        co_return;
    }

    m_panel.setResolved(destination);
    for (int hop = 1; hop <= kMaxHops; ++hop) {
        const QString address = co_await traceHop(hop, destination, run);
        if (!run) {
            break;
        }
        m_panel.setTtl(QString::number(hop));
        co_await clock.sleep(Millis{1});
        if (!run || address == destination) {
            break;
        }
    }
    SocketsCleanup();
}

QCoro::Task<QString> TraceRoute::traceHop(int hop, QString destination, RunToken run) {
    Clock &clock = m_context.services.clock;
    const QByteArray payload(32, 'a');
    // A record of the hop's own: a hop without a reply never shows what an
    // earlier hop left in it.
    EchoReply reply;
    const qint32 status = co_await PingHost(clock, destination, kHopTimeoutMs, reply, hop, run, payload);
    if (!run) {
        co_return QString();
    }

    // A reply is any message from a node on the way: the destination's echo
    // reply, a router's time-exceeded or unreachable message.
    const bool answered = status != kNotSent && status != kNoReplyInTime && !reply.From.isNull();
    QString address = kNoReplyAddress;
    QString name;
    QString delay = kTimedOut;
    if (answered) {
        address = addressText(reply.From);
        delay = hopDelayText(reply.RoundTripTime);
        // The destination's name would give way to "Trace Complete" anyway.
        if (address != destination && m_panel.findHostnames()) {
            name = co_await m_hostNameOf(address);
            if (!run) {
                co_return QString();
            }
        }
    }
    if (address == destination) {
        name = kTraceComplete;
    }

    const QString hopText = QString::number(hop);
    m_panel.insertHop(hopText, name, address, delay);
    ScanResult result;
    result.Status = QStringLiteral("Hop # ") + hopText;
    result.Description = name;
    result.Host = address;
    result.Delay = delay;
    writeLog(result);
    co_return address;
}

void TraceRoute::writeLog(const ScanResult &result) {
    if (m_context.WritelOg) {
        m_context.WritelOg(QStringLiteral("TR"), result);
    }
}

void TraceRoute::giveButtonBack() {
    m_panel.setTraceEnabled(true);
    m_panel.setBusy(false);
}

void TraceRoute::Reset() {
    m_runs.end();
    m_panel.setResolved(QString());
    m_panel.clearHops();
    m_panel.setHostText(QString());
    m_panel.setTtl(QString());
    giveButtonBack();
}

void TraceRoute::Stop() {
    m_runs.end();
    giveButtonBack();
}

}  // namespace kox
