#pragma once

#include "tools/ToolContext.h"
#include "tools/gui/ToolPage.h"
#include "tools/portscan/PortScanPanel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace kox {

class PortScanner;

// The port scanner's tab of the Tools window: the host, the port range and
// the timeout, the Scan, Reset and Help buttons, the open-port counter, the
// status line and the list of open ports `lstPS`, newest on top. The scan
// itself is PortScanner's; the page shows what it reports.
class PortScanPage : public ToolPage, public PortScanPanel {
    Q_OBJECT
public:
    explicit PortScanPage(const ToolContext &context, QWidget *parent = nullptr);
    ~PortScanPage() override;

    // PortScanPanel
    using ToolPage::setEnabled;
    QString text(PortScanField field) const override;
    void setText(PortScanField field, const QString &text) override;
    void setEnabled(PortScanField field, bool enabled) override;
    void setConnectCount(const QString &text, ConnectColour colour) override;
    void setStatus(const QString &text) override;
    void clearPorts() override;
    void insertPort(const QString &port, const QString &status, const QString &delay) override;
    void setBusy(bool busy) override;
    QWidget *dialogParent() override { return this; }

    PortScanner &scanner() const { return m_scanner; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *control(PortScanField field) const;

    ToolContext m_context;
    PortScanner &m_scanner;
    QLineEdit *txtWaittime;
    QComboBox *CboPHost;
    QLineEdit *txtSTP;
    QLineEdit *txtEndP;
    QPushButton *CMDRunP;
    QPushButton *CMDResetP;
    QPushButton *Help;
    QLabel *txtConnect;
    QLabel *txtPStat;
    QTreeView *lstPS;
    QStandardItemModel *m_ports;
    QMenu *m_copyMenu;
};

}  // namespace kox
