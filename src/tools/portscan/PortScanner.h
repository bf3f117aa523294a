#pragma once

#include "common/Clock.h"
#include "common/RunSource.h"
#include "tools/ToolContext.h"
#include "tools/ToolWork.h"

#include <QObject>

#include <qcoro/qcorotask.h>

class QWidget;

namespace kox {

class PortScanPanel;
class SocketControl;

// The TCP port scanner: tries a connection to every port of a range on one
// host, one port after the other, and lists the ports that accept it, newest
// on top, each with the time the connection took; every open port also
// becomes a "PS" row of the tools log. A refused, unreachable or silent port
// costs the whole timeout and is not listed; a host name that does not resolve
// ends the scan before the first port, with "Hostname unresolved" as its status.
//
// The scanner drives its tab only through PortScanPanel. The panel and the
// context's services outlive the scanner; the scanner may be destroyed in the
// middle of a scan, which then ends at its next wait without touching anything.
class PortScanner : public QObject, public ToolWork {
    Q_OBJECT
public:
    PortScanner(PortScanPanel &panel, ToolContext context);
    ~PortScanner() override;

    // Parent of the scanner's message boxes (the tab); may stay null.

    // The "&Scan" click: checks the timeout and the host, then scans.
    QCoro::Task<> Scan();
    // The scan loop over the range of the port fields, with the timeout of each
    // port in seconds.
    QCoro::Task<> PortRun(double timeoutSeconds);

    // The "&Reset" click: stops a running scan at once (the port under test is
    // abandoned, no further port is tried) and puts the fields back.
    void Reset();
    // Stops a running scan and gives the fields back; the results stay.
    void Stop();

    bool running() const override { return m_scanning; }

    // ToolWork: run is Scan, stop is Stop, reset is Reset.
    void run() override { Scan(); }
    void stop() override { Stop(); }
    void reset() override { Reset(); }
    // Set by Reset and Stop, cleared at the start of every scan.
    bool PortScanStop() const { return m_stopRequested; }

    // The TCP socket of the scan; exposed for the window's exit and for tests.
    SocketControl &Winsock1() { return *m_winsock; }

private:
    void giveFieldsBack();
    // The end of a scan that ran its course: the count of open ports (0 shows
    // "0"), the status, and the fields given back.
    void endScan(int open, const QString &status);

    PortScanPanel &m_panel;
    ToolContext m_context;
    SocketControl *m_winsock;
    bool m_scanning = false;
    bool m_stopRequested = false;
    // The scan under way: Reset, Stop and the scanner's end end it.
    RunSource m_runs;
    // The scanner's own life: only its end ends it.
    RunSource m_life;
};

}  // namespace kox
