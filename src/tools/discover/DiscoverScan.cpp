#include "tools/discover/DiscoverScan.h"

#include "common/Dialogs.h"
#include "common/TextNumbers.h"
#include "probes/IcmpNotice.h"
#include "probes/ModPing.h"
#include "probes/Resolver.h"
#include "probes/SocketControl.h"
#include "probes/Status1.h"
#include "probes/WaitForConnect.h"
#include "tools/discover/AddressWalk.h"
#include "tools/discover/DiscoverPanel.h"
#include "tools/discover/DiscoverRange.h"

#include <optional>

namespace kox {

namespace {

const QString kSuccessful = QStringLiteral(". Successful     ");
const QString kIcmp = QStringLiteral("ICMP");

// The port of the TCP mode: the whole text of txtPort as a whole number.
// Nothing when it is not a number or not a port the socket could connect to.
std::optional<int> portNumber(const QString &text) {
    const std::optional<double> value = wholeNumber(text);
    if (!value) {
        return std::nullopt;
    }
    const qint64 port = roundHalfEven(*value);
    if (port < 1 || port > 65535) {
        return std::nullopt;
    }
    return static_cast<int>(port);
}

}  // namespace

DiscoverScan::DiscoverScan(DiscoverPanel &panel, ToolContext context)
    : m_panel(panel),
      m_clock(context.services.clock),
      m_dialogs(context.services.dialogs),
      m_writelog(std::move(context.WritelOg)),
      m_winsock(new SocketControl(SocketControl::ProtocolKind::Tcp, this)) {}

DiscoverScan::~DiscoverScan() = default;

QString DiscoverScan::leftOutText(qint64 hosts) {
    return QStringLiteral("%1 older %2 left out: the list keeps the newest %3.")
        .arg(hosts)
        .arg(hosts == 1 ? QStringLiteral("host") : QStringLiteral("hosts"))
        .arg(kRowCap + 1);
}

void DiscoverScan::stop() {
    m_runs.end();
    if (m_running) {
        m_running = false;
        m_panel.setScanning(false);
    }
}

void DiscoverScan::Reset() {
    stop();
    m_panel.setStartText(QString());
    m_panel.setEndText(QString());
    m_panel.setWaitText(kDefaultWait);
    m_panel.clearList();
    m_panel.setNowScanning(QString());
    m_panel.setHostsFound(QString());
    m_panel.setStatus(QString());
    m_panel.focusStart();
    // The busy pointer goes and the timeout box opens again, as after a scan.
    m_panel.setScanning(false);
    m_panel.setFindHostnames(false);
    m_panel.setPortText(QString());
}

QCoro::Task<> DiscoverScan::Scan() {
    Dialogs &dialogs = m_dialogs;
    const RunToken alive = m_life.token();
    // DiscoverStop cleared: a run of its own for this scan, which ends the one
    // before it.
    stop();
    const RunToken run = m_runs.token();
    const quint64 scan = ++m_scanSerial;
    m_hostsFound = 0;
    m_leftOut = 0;
    m_panel.setHostsFound(QString());
    m_panel.clearList();
    m_panel.setStatus(QString());

    const double waitMs = wholeNumber(m_panel.waitText()).value_or(0.0);
    const double limitSeconds = waitMs / 1000.0;
    if (!(limitSeconds >= 0.01 && limitSeconds <= 5)) {
        co_await dialogs.message(m_panel.dialogParent(), kTimeoutMessage);
        if (!alive) {
            co_return;
        }
        m_panel.setWaitText(QStringLiteral("500"));
        co_return;
    }

    DiscoverRange range = DiscoverRange::read(m_panel.startText(), m_panel.endText());
    if (range.fault != DiscoverRange::Fault::None) {
        const QString message = range.fault == DiscoverRange::Fault::MixedFamilies ? kMixedFamiliesMessage
                                : range.fault == DiscoverRange::Fault::TooWide     ? kWideRangeMessage
                                                                                   : kAddressMessage;
        co_await dialogs.message(m_panel.dialogParent(), message);
        co_return;
    }

    m_running = true;
    m_panel.setScanning(true);
    const auto echoTimeout = static_cast<qint32>(roundHalfEven(waitMs));
    AddressWalk &walk = *range.walk;
    for (std::optional<QString> address = walk.next(); address; address = walk.next()) {
        const QString current = *address;
        if (m_panel.tcpMode()) {
            co_await probeTcp(current, limitSeconds, scan, run, alive);
        } else {
            co_await probeIcmp(current, echoTimeout, scan, alive);
        }
        if (!alive || !run) {
            co_return;
        }
    }

    m_running = false;
    m_panel.setNowScanning(kComplete);
    m_panel.setScanning(false);
    if (m_hostsFound == 0) {
        m_panel.setHostsFound(QStringLiteral("0"));
    }
}

QCoro::Task<> DiscoverScan::probeIcmp(QString address, qint32 timeoutMs, quint64 scan, RunToken alive) {
    Clock &clock = m_clock;
    m_panel.setNowScanning(address);
    co_await clock.sleep(Millis{1});
    if (!alive) {
        co_return;
    }
    // The echo cannot go out at all when the program may open no ICMP socket:
    // the address is passed over, and the tab says why.
    if (!SocketsInitialize() || IcmpNotice::icmpDenied()) {
        if (scan == m_scanSerial) {
            m_panel.setStatus(kSocketsNotice);
        }
        co_return;
    }

    // The echo runs to its end after a stop, so that a host found at the
    // address where the scan stopped is still listed; only the end of the
    // scan object cuts it short.
    EchoReply reply{};
    const qint32 code = co_await PingHost(clock, address, timeoutMs, reply, 255, alive);
    if (!alive) {
        SocketsCleanup();
        co_return;
    }
    ScanResult result;
    result.Status = EchoStatusText(code);
    result.Delay = QString::number(reply.RoundTripTime) + QStringLiteral(" ms");
    if (result.Status == kSuccessful) {
        co_await hostFound(address, kIcmp, result, true, scan, alive);
    }
    SocketsCleanup();
}

QCoro::Task<> DiscoverScan::probeTcp(QString address, double limitSeconds, quint64 scan, RunToken run,
                                     RunToken alive) {
    Clock &clock = m_clock;
    ScanResult result;
    result.Host = address;
    m_panel.setNowScanning(address);
    const std::optional<int> port = portNumber(m_panel.portText());

    // Without a port to connect to the address is passed over at once, with
    // no attempt and no wait.
    Millis started = clock.monotonic();
    if (port) {
        m_winsock->Close();
        m_winsock->setLocalPort(0);
        m_winsock->setRemoteHost(address);
        m_winsock->setRemotePort(*port);
        m_winsock->Connect();
        started = co_await WaitForConnect(clock, *m_winsock, limitSeconds, run);
        // A newer scan owns the socket now.
        if (!alive || scan != m_scanSerial) {
            co_return;
        }
    }
    const int state = port ? m_winsock->State() : int(SocketControl::StateClosed);
    m_winsock->Close();
    co_await clock.sleep(Millis{0});
    if (!alive) {
        co_return;
    }

    const double seconds = static_cast<double>((clock.monotonic() - started).count()) / 1000.0;
    result.Delay = QString::number(qRound64(roundHalfEven(seconds, 2) * 1000.0)) + QStringLiteral(" ms");
    if (state == SocketControl::StateConnected) {
        result.Status = SocketStateText(state);
        const QString portText = QString::number(*port);
        co_await hostFound(address, portText, result, false, scan, alive);
    }
}

QCoro::Task<> DiscoverScan::hostFound(QString address, QString port, ScanResult result, bool icmp,
                                      quint64 scan, RunToken alive) {
    if (scan != m_scanSerial) {
        co_return;
    }
    QString name;
    if (m_panel.findHostnames()) {
        name = co_await GetHostNameFromIP(address);
        if (!alive || scan != m_scanSerial) {
            co_return;
        }
    }
    // A /8 that answers would otherwise keep millions of rows: the oldest go.
    while (m_panel.rowCount() > kRowCap) {
        m_panel.removeBottomRow();
        m_panel.setStatus(leftOutText(++m_leftOut));
    }
    m_panel.insertRow(DiscoverRow{address, name, port, result.Delay});
    if (icmp) {
        // The echo puts the name in the log's Host column and the address in Info.
        result.Host = name.isEmpty() ? address : name;
        result.Description = name.isEmpty() ? kIcmp : address;
    } else {
        result.Host = address;
        result.Description = QStringLiteral("port# ") + port;
        if (!name.isEmpty()) {
            result.Description += QStringLiteral(" / ") + name;
        }
    }
    if (m_writelog) {
        m_writelog(kToolCode, result);
    }
    ++m_hostsFound;
    m_panel.setHostsFound(QString::number(m_hostsFound));
}

}  // namespace kox
