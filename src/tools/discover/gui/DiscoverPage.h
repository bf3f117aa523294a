#pragma once

#include "common/RunSource.h"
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
class DiscoverPage : public ToolPage, private DiscoverPanel {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("Discover");

    explicit DiscoverPage(const ToolContext &context, QWidget *parent = nullptr);
    ~DiscoverPage() override;

    // "&Reset": stops the scan and puts the fields back (the mode stays).
    void reset() override;
    // DiscoverStop alone: the scan ends after its current address; the
    // results and fields stay.
    void stop() override;
    bool running() const override;
    void setListFontSize(int points) override;

    DiscoverScan &scan() { return *m_scan; }

private:
    // DiscoverPanel
    QString startText() const override;
    QString endText() const override;
    QString waitText() const override;
    void setWaitText(const QString &text) override;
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

    void updatePortBox();
    void openHelp();

    ToolContext m_context;
    // The page's own life: a help document still opening when the page goes
    // shows nothing more.
    RunSource m_life;
    DiscoverScan *m_scan;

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
