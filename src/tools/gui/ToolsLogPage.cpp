#include "tools/gui/ToolsLogPage.h"

#include "desktop/HostCommands.h"
#include "eventlog/gui/LogListView.h"
#include "tools/ToolsLog.h"
#include "tools/gui/ToolTabs.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>

namespace kox {

ToolsLogPage::ToolsLogPage(Dialogs &dialogs, ToolsLog &log, QWidget *parent)
    : ToolPage(ToolTabs::log(), parent), m_dialogs(dialogs), m_log(log) {
    // The text columns' order starts ascending and turns at every click, so
    // the first click on one of them sorts Z to A.
    m_list = new LogListView(m_log, log.sortSettings(), Qt::AscendingOrder, this);
    m_list->setRootIsDecorated(false);
    m_list->setToolTip(ToolsLog::legend());
    connect(m_list, &LogListView::menuRequested, this, &ToolsLogPage::openHostMenu);
    // The legend shows over the rows too, where the cells would show their text.
    m_list->viewport()->installEventFilter(this);
    addResultList(m_list);
    // The list fills the frame.
    followFrame(m_list, QSize(0, 0));
    buildHostMenu();
}

ToolsLogPage::~ToolsLogPage() = default;

void ToolsLogPage::buildHostMenu() {
    m_hostMenu = new QMenu(this);
    m_hostMenu->setObjectName(QStringLiteral("Rmenu"));
    const struct {
        const char *caption;
        HostCommand command;
    } items[] = {
        {"&Ping", HostCommand::Ping},
        {"&Trace", HostCommand::Trace},
        {"&Arp", HostCommand::Arp},
        {"&Telnet", HostCommand::Telnet},
    };
    for (const auto &item : items) {
        const HostCommand command = item.command;
        connect(m_hostMenu->addAction(QString::fromLatin1(item.caption)), &QAction::triggered, this,
                [this, command] {
                    RunHostCommand(m_dialogs, this, HostMenu::ToolsLog, command, m_logMenuHost, true);
                });
    }
}

QTreeView *ToolsLogPage::list() const {
    return m_list;
}

const LogColumnSort &ToolsLogPage::columnSort() const {
    return m_list->columnSort();
}

bool ToolsLogPage::openHostMenu(const QPoint &globalPos) {
    const QModelIndex host = m_list->selectedCell(ToolsLog::HostColumn);
    if (!host.isValid()) {
        return false;
    }
    m_logMenuHost = host.data().toString();
    m_hostMenu->popup(globalPos);
    return true;
}

bool ToolsLogPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_list->viewport() && event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        QToolTip::showText(help->globalPos(), ToolsLog::legend(), m_list->viewport());
        return true;
    }
    return ToolPage::eventFilter(watched, event);
}

}  // namespace kox
