#include "tools/ping/PingTool.h"

#include "common/Clock.h"
#include "common/Dialogs.h"
#include "common/TextNumbers.h"
#include "probes/HostAddress.h"
#include "probes/ModPing.h"
#include "probes/Resolver.h"
#include "tools/ping/PingPanel.h"

namespace kox {

namespace {

// The address a ping works on until its name resolves.
const QString kNotResolved = QStringLiteral("0");
const QString kMacSeparator = QStringLiteral("-");
constexpr int kTimeToLive = 255;

}  // namespace

PingTool::PingTool(PingPanel &panel, ToolContext context)
    : m_panel(panel),
      m_clock(context.services.clock),
      m_dialogs(context.services.dialogs),
      m_writelog(std::move(context.WritelOg)) {}

PingTool::~PingTool() = default;

std::optional<qint32> PingTool::echoTimeout(const QString &text) {
    const std::optional<double> value = wholeNumber(text);
    if (!value || !(*value >= -2147483648.0 && *value <= 2147483647.0)) {
        return std::nullopt;
    }
    const qint64 ms = roundHalfEven(*value);
    if (ms < 10 || ms > 5000) {
        return std::nullopt;
    }
    return static_cast<qint32>(ms);
}

QCoro::Task<> PingTool::Ping() {
    Clock &clock = m_clock;
    Dialogs &dialogs = m_dialogs;
    const RunToken token = m_runs.token();

    const QString host = m_panel.hostText();
    if (host.isEmpty()) {
        co_await dialogs.message(m_panel.dialogParent(), kHostMessage);
        if (!token) {
            co_return;
        }
        m_panel.focusHost();
        co_return;
    }
    const std::optional<qint32> timeout = echoTimeout(m_panel.waitText());
    if (!timeout) {
        co_await dialogs.message(m_panel.dialogParent(), kTimeoutMessage);
        if (!token) {
            co_return;
        }
        m_panel.setWaitText(kDefaultWait);
        co_return;
    }

    ++m_underWay;
    m_panel.setBusy(true);
    m_panel.setWaitNotice(true);
    co_await clock.sleep(Millis{1});
    if (!token) {
        co_return;
    }

    QString resolvedIP = kNotResolved;
    if (!SocketsInitialize()) {
        m_panel.setBusy(false);
        pingDone();
        co_await dialogs.message(m_panel.dialogParent(), kSocketsMessage);
        co_return;
    }
    co_await clock.sleep(Millis{1});
    if (!token) {
        co_return;
    }
    QString resolved = co_await GetIPFromHostName(host);
    if (!token) {
        co_return;
    }
    if (!resolved.isEmpty()) {
        resolvedIP = resolved;
    }

    // Nothing goes out for a name that did not resolve: the echo refuses "0".
    EchoReply reply;
    const qint32 code = co_await PingHost(clock, resolvedIP, *timeout, reply, kTimeToLive, token);
    if (!token) {
        co_return;
    }
    for (int i = 0; i < 2; ++i) {
        co_await clock.sleep(Millis{1});
        if (!token) {
            co_return;
        }
    }

    QString status;
    if (resolvedIP != kNotResolved) {
        if (host == resolved || isIPv6Literal(host)) {
            // A typed address: show its name instead.
            resolved = co_await GetHostNameFromIP(host);
            if (!token) {
                co_return;
            }
            if (resolved.isEmpty()) {
                resolved = kUnresolved;
            }
        }
        status = EchoStatusText(code);
    } else {
        status = kUnresolved;
    }
    // Only an echo that went out and came back has a round-trip time; an echo
    // that never went out (a name that did not resolve, an unusable address)
    // left the reply zeroed, which is no answer in 0 ms.
    const QString delay = code == 0 ? QString::number(reply.RoundTripTime) + QStringLiteral(" ms") : kTimeout;
    SocketsCleanup();
    m_panel.setBusy(false);

    const std::optional<QString> mac = co_await GetMacAddress(clock, resolvedIP, kMacSeparator);
    if (!token) {
        co_return;
    }
    const QString macText = mac.value_or(kNoMac);

    ScanResult result;
    result.Host = host;
    result.Status = status;
    result.Description = resolved + QStringLiteral(" / ") + macText;
    result.Delay = delay;
    m_panel.insertRow(PingRow{host, status, resolved, macText, delay});
    m_writelog(kToolCode, result);
    pingDone();
}

void PingTool::pingDone() {
    // The notice stays up while another ping is still under way.
    if (--m_underWay == 0) {
        m_panel.setWaitNotice(false);
    }
}

void PingTool::stop() {
    m_runs.end();
    m_underWay = 0;
    m_panel.setBusy(false);
    m_panel.setWaitNotice(false);
}

void PingTool::Reset() {
    // A ping under way goes on: its echo finishes, and its row lands in the
    // emptied list and the tools log; it gives the pointer back itself.
    m_panel.clearList();
    m_panel.setHostText(QString());
    m_panel.focusHost();
    m_panel.setWaitText(kDefaultWait);
    m_panel.setWaitNotice(false);
}

}  // namespace kox
