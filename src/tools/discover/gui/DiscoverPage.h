#pragma once

#include "tools/ToolContext.h"
#include "tools/discover/DiscoverPanel.h"
#include "tools/gui/ToolPage.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace kox {

class DiscoverScan;

// The discovery tab of the Tools window ("Discover-OX"): the range, timeout,
// mode and port fields, the Scan, Reset and Help commands, the two counters
// and the result list lstDIS. The scan itself is DiscoverScan; the page only
// shows what it is told and hands it the fields.
class DiscoverPage : public ToolPage, public DiscoverPanel {
    Q_OBJECT
public:
    explicit DiscoverPage(const ToolContext &context, QWidget *parent = nullptr);
    ~DiscoverPage() override;

    DiscoverScan &scan() { return m_scan; }

    // DiscoverPanel
    QString startText() const override;
    QString endText() const override;
    QString waitText() const override;
    void setWaitText(const QString &text) override;
    void setStartText(const QString &text) override;
    void setEndText(const QString &text) override;
    void setPortText(const QString &text) override;
    void setFindHostnames(bool ticked) override;
    void focusStart() override;
    bool tcpMode() const override;
    QString portText() const override;
    bool findHostnames() const override;
    void setScanning(bool scanning) override;
    void clearList() override;
    void insertRow(const DiscoverRow &row) override;
    int rowCount() const override;
    void removeBottomRow() override;
    void setHostsFound(const QString &text) override;
    void setNowScanning(const QString &text) override;
    void setStatus(const QString &text) override;
    QWidget *dialogParent() override { return this; }

private:
    void updatePortBox();

    ToolContext m_context;
    DiscoverScan &m_scan;

    QLineEdit *txtStart;
    QLineEdit *txtEnd;
    QLineEdit *txtWait;
    QCheckBox *ChkFindHost;
    QRadioButton *Option1_0;
    QRadioButton *Option1_1;
    QLineEdit *txtPort;
    QPushButton *CMDRunD;
    QPushButton *CMDResetD;
    QPushButton *Help2;
    QLabel *lbNhost;
    QLabel *lbChost;
    QLabel *lblStatus;
    QTreeWidget *lstDIS;
};

}  // namespace kox
