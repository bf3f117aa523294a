#pragma once

#include "tools/gui/ToolPage.h"

class QMenu;
class QTreeView;

namespace kox {

class Dialogs;
class LogColumnSort;
class LogListView;
class ToolsLog;

// The Log tab of the Tools window: the tools log list `ListView1` filling the
// tab, its column sorts, the legend as its tooltip, and on a selected row the
// host commands of the tools log ("&Ping", "&Trace", "&Arp", "&Telnet") for the
// row's Host cell. Resetting the tools leaves the log alone.
class ToolsLogPage : public ToolPage {
    Q_OBJECT
public:
    ToolsLogPage(Dialogs &dialogs, ToolsLog &log, QWidget *parent = nullptr);
    ~ToolsLogPage() override;

    // A right-click over the list: with a selected row, takes its Host cell as
    // the host of the commands and opens the menu at `globalPos`; false, and
    // nothing happens, without one.
    bool openHostMenu(const QPoint &globalPos);
    // The Host cell of the row the menu was last opened on; empty until then.
    const QString &LogMenuHost() const { return m_logMenuHost; }

    QTreeView *list() const;
    QMenu *hostMenu() const { return m_hostMenu; }
    const LogColumnSort &columnSort() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHostMenu();

    Dialogs &m_dialogs;
    ToolsLog &m_log;
    LogListView *m_list = nullptr;
    QMenu *m_hostMenu = nullptr;
    QString m_logMenuHost;
};

}  // namespace kox
