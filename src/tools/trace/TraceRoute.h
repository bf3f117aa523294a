#pragma once

#include "common/RunSource.h"
#include "tools/ToolContext.h"
#include "tools/ToolWork.h"

#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace kox {

class TracePanel;

// The trace route: echoes to the destination with a time-to-live of 1, 2, ...
// up to 30, each answered (or not) within 400 ms by the router where it ran out
// or by the destination itself. Every hop becomes a row on top of the hop list
// and a "TR" row of the tools log; the trace ends at the destination, after
// hop 30, or when the user stops it.
//
// The trace drives its tab only through TracePanel. The panel and the
// context's services outlive the trace; the trace may be destroyed in the
// middle of a run, which then ends at its next wait without touching anything.
class TraceRoute : public ToolWork {
public:
    // Reverse lookup of a hop's dotted address; "" when it has no name.
    using HostNameLookup = std::function<QCoro::Task<QString>(QString address)>;

    static constexpr int kMaxHops = 30;
    static constexpr int kHopTimeoutMs = 400;

    TraceRoute(TracePanel &panel, ToolContext context);
    ~TraceRoute() override;
    TraceRoute(const TraceRoute &) = delete;
    TraceRoute &operator=(const TraceRoute &) = delete;

    // Parent of the trace's message boxes (the tab); may stay null.
    // The lookup behind "Find Hostnames" (the system's reverse lookup unless
    // replaced).
    void setHostNameLookup(HostNameLookup lookup) { m_hostNameOf = std::move(lookup); }

    // The "&Trace" click: clears the tab, then traces with the button disabled
    // and the busy pointer shown.
    QCoro::Task<> Trace();
    // The trace itself, to the host of the host box.
    QCoro::Task<> TraceRT();

    // The "&Reset" click: a running trace ends at once, the hop under way
    // adding no row, and the tab is cleared, the host box too.
    void Reset();
    // A running trace ends at once; its rows stay.
    void Stop();
    // A trace (or its message) is under way, or has not yet returned after
    // being stopped.
    bool running() const override { return m_runs.inFlight() > 0; }

    // ToolWork: run is Trace, stop is Stop, reset is Reset.
    void run() override { Trace(); }
    void stop() override { Stop(); }
    void reset() override { Reset(); }

    // The delay column of a hop that answered after `roundTripMs`.
    static QString hopDelayText(quint32 roundTripMs);
    // The title of the trace's own error messages.
    static QString messageTitle();

private:
    // One hop: the row and the log row; returns the hop's address text.
    QCoro::Task<QString> traceHop(int hop, QString destination, RunToken run);
    void writeLog(const ScanResult &result);
    void giveButtonBack();

    TracePanel &m_panel;
    ToolContext m_context;
    HostNameLookup m_hostNameOf;
    // The trace under way, and with it the trace's stop flag: Reset, Stop and
    // the destruction of this object end it.
    RunSource m_runs;
};

}  // namespace kox
