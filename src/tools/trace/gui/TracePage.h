#pragma once

#include "tools/ToolContext.h"
#include "tools/gui/ToolPage.h"
#include "tools/trace/TracePanel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace kox {

class TraceRoute;

// The trace route's tab of the Tools window: the host, "Find Hostnames", the
// Trace and Reset buttons, the destination's address and the hop's
// time-to-live, and the hop list `lstHopList`, newest hop on top. The trace
// itself is TraceRoute's; the page shows what it reports.
class TracePage : public ToolPage, public TracePanel {
    Q_OBJECT
public:
    explicit TracePage(const ToolContext &context, QWidget *parent = nullptr);
    ~TracePage() override;

    // TracePanel
    QString hostText() const override;
    void setHostText(const QString &text) override;
    void focusHost() override;
    bool findHostnames() const override;
    void setResolved(const QString &text) override;
    void setTtl(const QString &text) override;
    void clearHops() override;
    void insertHop(const QString &hop, const QString &host, const QString &ip, const QString &delay) override;
    void setTraceEnabled(bool enabled) override;
    void setBusy(bool busy) override;
    QWidget *dialogParent() override { return this; }

    TraceRoute &trace() const { return m_trace; }
    // The copy pop-up of the hop list (for tests).
    QMenu *copyMenu() const { return m_copyMenu; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TraceRoute &m_trace;
    QComboBox *CboTHost;
    QCheckBox *chkSHostname;
    QPushButton *CmdTRun;
    QPushButton *CmdTClear;
    QLabel *lblHostName;
    QLabel *Label12;
    QTreeView *lstHopList;
    QStandardItemModel *m_hops;
    QMenu *m_copyMenu;
};

}  // namespace kox
