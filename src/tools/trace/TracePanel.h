#pragma once

#include <QString>

class QWidget;

namespace kox {

// The trace route's tab as the trace sees it. The page implements it; tests
// implement it with plain fields.
class TracePanel {
public:
    virtual ~TracePanel() = default;

    // `CboTHost`: the host's name or address (its edit text).
    virtual QString hostText() const = 0;
    virtual void setHostText(const QString &text) = 0;
    virtual void focusHost() = 0;
    // `chkSHostname`: each answering hop's address is looked up for a name.
    virtual bool findHostnames() const = 0;
    // `lblHostName`: the destination's dotted address, or "Hostname unresolved".
    virtual void setResolved(const QString &text) = 0;
    // `Label12`: the time-to-live of the hop traced last.
    virtual void setTtl(const QString &text) = 0;
    // `lstHopList`: removes every row; puts one row on top.
    virtual void clearHops() = 0;
    virtual void insertHop(const QString &hop, const QString &host, const QString &ip,
                           const QString &delay) = 0;
    // `CmdTRun` (enabled state only).
    virtual void setTraceEnabled(bool enabled) = 0;
    // The busy mouse pointer over the tab while a trace runs.
    virtual void setBusy(bool busy) = 0;

    // Parent of the tool's message boxes and file choosers; may be null.
    virtual QWidget *dialogParent() = 0;
};

}  // namespace kox
