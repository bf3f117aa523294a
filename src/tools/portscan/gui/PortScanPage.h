#pragma once

#include "common/RunSource.h"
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
    explicit PortScanPage(ToolContext context, QWidget *parent = nullptr);
    ~PortScanPage() override;

    // ToolPage
    void reset() override;
    void stop() override;
    bool running() const override;
    void clearHosts() override;
    void addHost(const HostEntry &entry) override;
    void setListFontSize(int points) override;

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

    PortScanner &scanner() const { return *m_scanner; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *control(PortScanField field) const;
    void openHelp();

    ToolContext m_context;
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
    PortScanner *m_scanner;
    // The page's own life, for what it opens beside the scan (the help
    // document): only its end ends it.
    RunSource m_life;
};

}  // namespace kox
