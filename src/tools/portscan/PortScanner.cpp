#include "tools/portscan/PortScanner.h"

#include "common/Dialogs.h"
#include "common/ScanResult.h"
#include "common/TextNumbers.h"
#include "probes/Resolver.h"
#include "probes/SocketControl.h"
#include "probes/WaitForConnect.h"
#include "tools/portscan/PortScanPanel.h"

#include <algorithm>
#include <utility>

namespace kox {

namespace {

const QString kTimeoutMessage =
    QStringLiteral("Timeout must be greater than 10 and less than 5000 milliseconds.");
const QString kNoHostMessage = QStringLiteral(" Please select or enter a Host Name or IP Address.");
const QString kPortOrderMessage =
    QStringLiteral("Invalid Port Entry: The 'End Port' must be larger than the 'Start Port'");
const QString kConnected = QStringLiteral(". Connected");
const QString kComplete = QStringLiteral("PortScan Complete.");
const QString kUnresolved = QStringLiteral("Hostname unresolved");
const QString kDefaultWaittime = QStringLiteral("500");

constexpr qint64 kFirstPort = 1;
constexpr qint64 kLastPort = 65535;

// A port field's number as a whole port number, halves to the even neighbour.
// Numbers far outside the ports' range are brought to its edge first, so that
// no text makes the loop longer than the range itself.
qint64 portNumber(double value) {
    return roundHalfEven(std::clamp(value, double(kFirstPort - 1), double(kLastPort + 1)));
}

}  // namespace

PortScanner::PortScanner(PortScanPanel &panel, ToolContext context)
    : m_panel(panel),
      m_context(std::move(context)),
      m_winsock(new SocketControl(SocketControl::ProtocolKind::Tcp, this)) {}

PortScanner::~PortScanner() = default;

QCoro::Task<> PortScanner::Scan() {
    const RunToken alive = m_life.token();
    Dialogs &dialogs = m_context.services.dialogs;

    const double timeout = leadingNumber(m_panel.text(PortScanField::Waittime)) / 1000.0;
    if (timeout > 5.0 || timeout < 0.01) {
        co_await dialogs.message(m_panel.dialogParent(), kTimeoutMessage);
        if (alive) {
            m_panel.setText(PortScanField::Waittime, kDefaultWaittime);
        }
        co_return;
    }

    m_panel.setConnectCount(QString(), ConnectColour::ButtonFace);
    if (m_panel.text(PortScanField::Host).isEmpty()) {
        co_await dialogs.message(m_panel.dialogParent(), kNoHostMessage);
        co_return;
    }

    m_panel.setBusy(true);
    m_panel.setEnabled(PortScanField::Waittime, false);
    // PortRun scans in the run current now; once that run has ended, Reset or
    // Stop has given the fields back, and a newer scan may own them.
    const RunToken run = m_runs.token();
    co_await PortRun(timeout);
    if (!alive || !run) {
        co_return;
    }
    m_panel.setEnabled(PortScanField::Waittime, true);
    m_panel.setBusy(false);
}

QCoro::Task<> PortScanner::PortRun(double timeoutSeconds) {
    Clock &clock = m_context.services.clock;
    const RunToken run = m_runs.token();
    m_stopRequested = false;
    m_panel.clearPorts();

    const double start = leadingNumber(m_panel.text(PortScanField::StartPort));
    const double end = leadingNumber(m_panel.text(PortScanField::EndPort));
    if (end < start) {
        co_await m_context.services.dialogs.message(m_panel.dialogParent(), kPortOrderMessage);
        co_return;
    }

    for (PortScanField field :
         {PortScanField::ScanButton, PortScanField::Host, PortScanField::StartPort, PortScanField::EndPort}) {
        m_panel.setEnabled(field, false);
    }
    m_scanning = true;

    // The host is looked up once, before the first port: a name that does not
    // resolve ends the scan here, said once, instead of costing every port its
    // timeout. Every port then connects to the address found.
    const QString address = co_await GetIPFromHostName(m_panel.text(PortScanField::Host));
    if (!run) {
        co_return;
    }
    if (address.isEmpty()) {
        endScan(0, kUnresolved);
        co_return;
    }

    // Ports outside 1 to 65535 cannot be connected to: they are passed over
    // without an attempt and without costing the timeout.
    const qint64 first = std::max(portNumber(start), kFirstPort);
    const qint64 last = std::min(portNumber(end), kLastPort);
    int open = 0;
    for (qint64 port = first; port <= last; ++port) {
        m_winsock->Close();
        m_panel.setStatus(QStringLiteral("Now Testing Port #") + QString::number(port));
        ScanResult result;
        result.Host = m_panel.text(PortScanField::Host);

        m_winsock->setLocalPort(0);
        m_winsock->setRemoteHost(address);
        m_winsock->setRemotePort(static_cast<int>(port));
        m_winsock->Connect();
        const Millis waitStart = co_await WaitForConnect(clock, *m_winsock, timeoutSeconds, run);
        if (!run) {
            // Reset or Stop has closed the socket and given the fields back.
            co_return;
        }

        const int state = m_winsock->State();
        m_winsock->Close();
        co_await clock.sleep(Millis{0});
        if (!run) {
            co_return;
        }

        if (state == SocketControl::StateConnected) {
            const double seconds = static_cast<double>((clock.monotonic() - waitStart).count()) / 1000.0;
            const qint64 millis = qRound64(roundHalfEven(seconds, 2) * 1000.0);
            const QString portText = QString::number(port);
            result.Status = kConnected;
            result.Description = QStringLiteral("Port# ") + portText;
            result.Delay = QString::number(millis) + QStringLiteral(" ms");
            ++open;
            m_panel.setConnectCount(QString::number(open), ConnectColour::Connected);
            m_panel.insertPort(portText, kConnected, result.Delay);
            if (m_context.WritelOg) {
                m_context.WritelOg(QStringLiteral("PS"), result);
            }
        }
    }

    endScan(open, kComplete);
}

void PortScanner::endScan(int open, const QString &status) {
    m_scanning = false;
    if (open == 0) {
        m_panel.setConnectCount(QStringLiteral("0"), ConnectColour::ButtonFace);
    }
    m_panel.setStatus(status);
    for (PortScanField field :
         {PortScanField::ScanButton, PortScanField::StartPort, PortScanField::EndPort, PortScanField::Host}) {
        m_panel.setEnabled(field, true);
    }
}

void PortScanner::giveFieldsBack() {
    for (PortScanField field : {PortScanField::StartPort, PortScanField::EndPort, PortScanField::Waittime,
                                PortScanField::Host, PortScanField::ScanButton}) {
        m_panel.setEnabled(field, true);
    }
    m_panel.setBusy(false);
}

void PortScanner::Reset() {
    m_stopRequested = true;
    m_scanning = false;
    m_runs.end();
    m_panel.setText(PortScanField::StartPort, QStringLiteral("0"));
    m_panel.setText(PortScanField::EndPort, QStringLiteral("1000"));
    m_panel.clearPorts();
    m_winsock->Close();
    m_panel.setText(PortScanField::Waittime, kDefaultWaittime);
    m_panel.setText(PortScanField::Host, QString());
    m_panel.setStatus(QStringLiteral(" PortScan Waiting"));
    m_panel.setConnectCount(QString(), ConnectColour::ButtonFace);
    giveFieldsBack();
}

void PortScanner::Stop() {
    m_stopRequested = true;
    m_runs.end();
    m_winsock->Close();
    if (std::exchange(m_scanning, false)) {
        giveFieldsBack();
    }
}

}  // namespace kox
