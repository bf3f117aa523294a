#pragma once

#include "common/Clock.h"
#include "common/RunSource.h"
#include "common/ScanResult.h"
#include "tools/ToolContext.h"
#include "tools/ToolWork.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>

#include <qcoro/qcorotask.h>

namespace kox {

class Dialogs;
class DiscoverPanel;
class SocketControl;

// The IP range discovery: walks a range of IPv4 addresses, or of IPv6
// addresses that differ only in their last 16 bits, and probes each one
// by one ICMP echo or by one TCP connection attempt to a port. Every address
// that answers becomes a row of the tab's list, optionally with its host name,
// is counted, and is written to the tools log under "DS". The list keeps the
// newest 1001 hosts; the status line counts those it let go.
//
// The scan drives the tab only through DiscoverPanel. The panel, clock and
// dialogs must outlive the scan; the scan may be destroyed in the middle of a
// run (the run then ends at its next wait without touching anything).
class DiscoverScan : public QObject, public ToolWork {
    Q_OBJECT
public:
    using LogWriter = std::function<void(const QString &code, const ScanResult &result)>;

    static inline const QString kToolCode = QStringLiteral("DS");
    static inline const QString kTimeoutMessage =
        QStringLiteral("Timeout must be greater than 10 and less than 5000 milliseconds.");
    static inline const QString kAddressMessage = QStringLiteral("IP Error: this is not a valid address");
    static inline const QString kMixedFamiliesMessage =
        QStringLiteral("IP Error: the start and end addresses must both be IPv4 or both be IPv6");
    static inline const QString kWideRangeMessage =
        QStringLiteral("IP Error: an IPv6 range may differ only in the last 16 bits of its addresses");
    static inline const QString kSocketsNotice = QStringLiteral("Windows Sockets not responding correctly.");
    static inline const QString kComplete = QStringLiteral("* Scan Complete *");
    static inline const QString kDefaultWait = QStringLiteral("500");
    // The result list keeps the newest hosts found, as the tools log keeps
    // its newest rows: a list holding more than this many rows loses its
    // bottom row before the next host goes on top.
    static constexpr int kRowCap = 1000;
    // The status line's count of the hosts the list has let go.
    static QString leftOutText(qint64 hosts);

    DiscoverScan(DiscoverPanel &panel, ToolContext context);
    ~DiscoverScan() override;

    // The Scan click: checks the timeout and the two addresses, then probes
    // the range. A scan still under way ends at its current address; the new
    // one takes over the list and the counter.
    QCoro::Task<> Scan();

    // DiscoverStop: the scan ends after the probe of its current address (a
    // connection wait ends at once). A host found at that address is still
    // listed and counted; nothing else of the tab is touched but the busy
    // pointer and the timeout box, which are given back at once.
    void stop() override;

    bool running() const override { return m_running; }

    // "&Reset": the scan ends and the fields are put back (the mode stays).
    void Reset();

    // ToolWork: run is Scan, reset is Reset.
    void run() override { Scan(); }
    void reset() override { Reset(); }
    int HostsFound() const { return m_hostsFound; }

    // The TCP socket of the scan; exposed for tests.
    SocketControl &Winsock1() { return *m_winsock; }

private:
    QCoro::Task<> probeIcmp(QString address, qint32 timeoutMs, quint64 scan, RunToken alive);
    QCoro::Task<> probeTcp(QString address, double limitSeconds, quint64 scan, RunToken run, RunToken alive);
    QCoro::Task<> hostFound(QString address, QString port, ScanResult result, bool icmp, quint64 scan,
                            RunToken alive);

    DiscoverPanel &m_panel;
    Clock &m_clock;
    Dialogs &m_dialogs;
    LogWriter m_writelog;
    SocketControl *m_winsock;

    bool m_running = false;
    int m_hostsFound = 0;
    // Hosts of this scan pushed out of the list by newer ones.
    qint64 m_leftOut = 0;
    // Each Scan click's own number: a scan that a newer one took over shows
    // nothing more and leaves the socket alone.
    quint64 m_scanSerial = 0;
    // DiscoverStop: the run under way; stop(), a new scan and the end of the
    // scan object end it.
    RunSource m_runs;
    // The scan object's own life: only its end ends it.
    RunSource m_life;
};

}  // namespace kox
