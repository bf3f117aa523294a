#pragma once

#include "tools/ToolContext.h"
#include "tools/gui/ToolPage.h"
#include "tools/ping/PingPanel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace kox {

class PingTool;

// The ping tab of the Tools window ("Ping-OX"): the host picker, the timeout
// box, "&Ping" and "&Reset", the wait notice and the result list lstPING,
// newest on top. The ping itself is PingTool's; the page shows what it is
// told and hands it the fields.
class PingPage : public ToolPage, public PingPanel {
    Q_OBJECT
public:
    // The wait notice, one line each.
    static const QString &waitNoticeText();

    explicit PingPage(const ToolContext &context, QWidget *parent = nullptr);
    ~PingPage() override;

    PingTool &tool() { return m_tool; }

    // PingPanel
    QString hostText() const override;
    void setHostText(const QString &text) override;
    void focusHost() override;
    QString waitText() const override;
    void setWaitText(const QString &text) override;
    void setBusy(bool busy) override;
    void setWaitNotice(bool shown) override;
    void clearList() override;
    void insertRow(const PingRow &row) override;
    QWidget *dialogParent() override { return this; }

private:
    PingTool &m_tool;

    QComboBox *CboHosts;
    QLineEdit *txtWaitt;
    QPushButton *cmdRunPG;
    QPushButton *cmdClear;
    QLabel *Label19;
    QTreeWidget *lstPING;
};

}  // namespace kox
