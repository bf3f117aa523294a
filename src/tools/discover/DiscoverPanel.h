#pragma once

#include <QString>

class QWidget;

namespace kox {

// One row of the discovery's result list: the address, its host name (or
// empty), "ICMP" or the TCP port, and the delay text.
struct DiscoverRow {
    QString Host;
    QString Hostname;
    QString port;
    QString Delay;
};

// The discovery tab as its scan sees it. The page implements it; tests
// implement it with plain fields. The mode, the port and "Find Hostnames" are
// read again at every address and every host found, so changing them during a
// scan takes effect at the next one.
class DiscoverPanel {
public:
    virtual ~DiscoverPanel() = default;

    virtual QString startText() const = 0;  // txtStart
    virtual QString endText() const = 0;    // txtEnd
    virtual QString waitText() const = 0;   // txtWait, milliseconds
    virtual void setWaitText(const QString &text) = 0;
    // What "&Reset" puts back: the range, the port, the "Find Hostnames"
    // tick, and the focus in the first address.
    virtual void setStartText(const QString &text) = 0;
    virtual void setEndText(const QString &text) = 0;
    virtual void setPortText(const QString &text) = 0;
    virtual void setFindHostnames(bool ticked) = 0;
    virtual void focusStart() = 0;
    virtual bool tcpMode() const = 0;        // "Use TCP Port to Scan" is selected
    virtual QString portText() const = 0;    // txtPort
    virtual bool findHostnames() const = 0;  // ChkFindHost is ticked

    // While scanning: the busy pointer shows and txtWait is disabled.
    virtual void setScanning(bool scanning) = 0;
    // The result list lstDIS: emptied, or one row put on top.
    virtual void clearList() = 0;
    virtual void insertRow(const DiscoverRow &row) = 0;
    // The rows the list holds, and the bottom one taken away.
    virtual int rowCount() const = 0;
    virtual void removeBottomRow() = 0;
    virtual void setHostsFound(const QString &text) = 0;   // lbNhost
    virtual void setNowScanning(const QString &text) = 0;  // lbChost
    // The tab's status line: why addresses were passed over without an echo.
    virtual void setStatus(const QString &text) = 0;

    // Parent of the scan's message boxes; may be null.
    virtual QWidget *dialogParent() = 0;
};

}  // namespace kox
