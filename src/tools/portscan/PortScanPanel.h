#pragma once

#include <QString>

class QWidget;

namespace kox {

// The fields of the port scanner's tab that the scan reads and changes.
enum class PortScanField {
    Waittime,    // `txtWaittime`: the timeout in milliseconds
    Host,        // `CboPHost`: the host's name or address (its edit text)
    StartPort,   // `txtSTP`
    EndPort,     // `txtEndP`
    ScanButton,  // `CMDRunP` (enabled state only)
};

// The background of the open-port counter `txtConnect`.
enum class ConnectColour {
    ButtonFace,  // no open port (yet)
    Connected,   // at least one port accepted the connection
};

// The port scanner's tab as the scan sees it. The page implements it; tests
// implement it with plain fields.
class PortScanPanel {
public:
    virtual ~PortScanPanel() = default;

    virtual QString text(PortScanField field) const = 0;
    virtual void setText(PortScanField field, const QString &text) = 0;
    virtual void setEnabled(PortScanField field, bool enabled) = 0;

    // `txtConnect`: the count of open ports, or empty.
    virtual void setConnectCount(const QString &text, ConnectColour colour) = 0;
    // `txtPStat`.
    virtual void setStatus(const QString &text) = 0;
    // `lstPS`: removes every row; puts one row on top.
    virtual void clearPorts() = 0;
    virtual void insertPort(const QString &port, const QString &status, const QString &delay) = 0;
    // The busy mouse pointer over the tab while a scan runs.
    virtual void setBusy(bool busy) = 0;

    // Parent of the tool's message boxes and file choosers; may be null.
    virtual QWidget *dialogParent() = 0;
};

}  // namespace kox
