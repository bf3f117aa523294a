#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace kox {

class HostListModel;

// The commands whose enabled state a pass and Reset change.
enum class MonitorCommand {
    RunOnceButton,     // toolbar "run1"
    RunMonitorButton,  // toolbar "Runl"
    StopButton,        // toolbar "Stop"
    ToolsButton,       // toolbar "Tools"
    RunOnceItem,       // menu item Run Once
    RunMonitorItem,    // menu item Run Monitor
    MenuMenu,          // the whole "&Menu" menu
    SetupItem,         // "&Options" item Setup
};

// The Monitor window as the pass and the run loop see it. The window implements
// it; tests implement it with plain fields.
class MonitorPanel {
public:
    virtual ~MonitorPanel() = default;

    virtual HostListModel &hostList() = 0;
    // The text of the timeout box `Waittime`, read again by every check.
    virtual QString waittimeText() const = 0;
    // The status line `Text2`.
    virtual void setStatus(const QString &text) = 0;
    // The next-scan line `Label35`.
    virtual void setNextScanText(const QString &text) = 0;
    virtual void setNextScanVisible(bool visible) = 0;
    virtual void setCommandEnabled(MonitorCommand command, bool enabled) = 0;
    // The window's Reset: stops the run loop, reloads the host list.
    virtual QCoro::Task<> Reset() = 0;
};

}  // namespace kox
