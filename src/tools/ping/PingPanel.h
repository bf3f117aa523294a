#pragma once

#include <QString>

class QWidget;

namespace kox {

// One row of the ping tool's result list.
struct PingRow {
    QString Host;
    QString Status;
    QString Resolved;
    QString MAC;
    QString Delay;
};

// The ping tab as its ping sees it. The page implements it; tests implement it
// with plain fields.
class PingPanel {
public:
    virtual ~PingPanel() = default;

    virtual QString hostText() const = 0;  // CboHosts
    virtual void setHostText(const QString &text) = 0;
    virtual void focusHost() = 0;
    virtual QString waitText() const = 0;  // txtWaitt, milliseconds
    virtual void setWaitText(const QString &text) = 0;

    // The busy pointer.
    virtual void setBusy(bool busy) = 0;
    // The wait notice Label19.
    virtual void setWaitNotice(bool shown) = 0;
    // The result list lstPING: emptied, or one row put on top.
    virtual void clearList() = 0;
    virtual void insertRow(const PingRow &row) = 0;

    // Parent of the ping's message boxes; may be null.
    virtual QWidget *dialogParent() = 0;
};

}  // namespace kox
