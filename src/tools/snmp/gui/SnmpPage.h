#pragma once

#include "tools/ToolContext.h"
#include "tools/gui/ToolPage.h"
#include "tools/snmp/SnmpPanel.h"

#include <QElapsedTimer>
#include <QString>

class QAction;
class QLabel;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QResizeEvent;
class QTimer;
class QTreeView;

namespace kox {

class SnmpBrowser;
class SnmpTableWindow;
class SnmpV3Box;

// The SNMP browser's tab of the Tools window: the host, community and current
// OID, the MIB shortcut list, the five commands, and the value list
// `ListView2`, newest row on top, whose pop-up offers "Get If Info" on an
// interface row. The commands themselves are SnmpBrowser's; the page shows
// what it reports.
class SnmpPage : public ToolPage, public SnmpPanel {
    Q_OBJECT
public:
    explicit SnmpPage(const ToolContext &context, QWidget *parent = nullptr);
    ~SnmpPage() override;

    // SnmpPanel
    QString hostText() const override;
    void setHostText(const QString &text) override;
    QString communityText() const override;
    QString versionText() const override;
    void setVersionText(const QString &text) override;
    void setCommunityText(const QString &text) override;
    SnmpV3Fields v3Fields() const override;
    void setV3Fields(const SnmpV3Fields &fields) override;
    QString oidText() const override;
    void setOidText(const QString &text) override;
    std::optional<QString> selectedOid() const override;
    void setBusy(bool busy) override;
    QWidget *dialogParent() override { return this; }

    SnmpBrowser &browser() const { return m_browser; }
    // The value list's pop-up `SNMenu` (for tests).
    QMenu *snmpMenu() const { return SNMenu; }
    // The Table button's window, once it has been opened (for tests).
    SnmpTableWindow *tableWindow() const { return m_tableWindow; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    SnmpBrowser &m_browser;
    QComboBox *CboSNMP;
    QLineEdit *txtCoName;
    QComboBox *cboSnmpVer;
    // The version 3 boxes, shown while cboSnmpVer holds "3".
    SnmpV3Box *m_v3;
    QPlainTextEdit *TxtOID;
    QComboBox *CboMIB;
    QPushButton *CmdSNMP;
    QPushButton *CmdNSNMP;
    QPushButton *cmdGetALL;
    QPushButton *cmdSNClear;
    QPushButton *cmdSNStop;
    // The name of the current OID, beside the box, and the MIB folder's chooser.
    QLabel *lblOidName;
    QPushButton *cmdMibFolder;
    QPushButton *cmdSNTable;
    QTreeView *ListView2;
    QMenu *SNMenu;
    QAction *GetIFInfo;

    void showOid();
    void versionChosen();
    void showOidName();
    // The Table button: the last walk's table in its window, made on first use.
    void openTable();
    SnmpTableWindow *m_tableWindow = nullptr;

    // The current OID as the browser last set it or the user typed it. While
    // a command runs, replies come far faster than the screen shows frames:
    // the box then shows the latest at most once a frame, and at once when
    // the command ends.
    QString m_oid;
    bool m_busy = false;
    bool m_showingOid = false;
    QElapsedTimer m_oidShown;
    QTimer *m_oidFrame = nullptr;
};

}  // namespace kox
