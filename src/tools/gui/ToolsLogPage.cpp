#include "tools/gui/ToolsLogPage.h"

#include "common/gui/TopInsertListView.h"
#include "desktop/HostCommands.h"
#include "eventlog/LogListLayout.h"
#include "tools/ToolsLog.h"
#include "tools/gui/ToolTabs.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>

namespace kox {

ToolsLogPage::ToolsLogPage(Dialogs &dialogs, ToolsLog &log, QWidget *parent)
    : ToolPage(ToolTabs::log(), parent),
      m_dialogs(dialogs),
      m_log(log),
      // The text columns' order starts ascending and turns at every click, so
      // the first click on one of them sorts Z to A.
      m_columnSort(log, log.sortSettings(), Qt::AscendingOrder) {
    m_list = new TopInsertListView(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setModel(&m_log);
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setToolTip(ToolsLog::legend());
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView *header = m_list->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    connect(header, &QHeaderView::sectionClicked, this, &ToolsLogPage::onHeaderClicked);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { openHostMenu(m_list->viewport()->mapToGlobal(pos)); });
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

bool ToolsLogPage::openHostMenu(const QPoint &globalPos) {
    const QModelIndexList rows = m_list->selectionModel()->selectedRows(ToolsLog::HostColumn);
    if (rows.isEmpty()) {
        return false;
    }
    m_logMenuHost = rows.constFirst().data().toString();
    m_hostMenu->popup(globalPos);
    return true;
}

void ToolsLogPage::onHeaderClicked(int section) {
    m_columnSort.columnClicked(section + 1);
    QHeaderView *header = m_list->header();
    header->setSortIndicator(m_columnSort.sortColumn(), m_columnSort.sortOrder());
    header->setSortIndicatorShown(true);
}

void ToolsLogPage::shareColumns() {
    const QList<int> widths = logColumnWidths(m_list->viewport()->width(), m_log.schema().columnPercents);
    for (int c = 0; c < widths.size(); ++c) {
        m_list->header()->resizeSection(c, widths[c]);
    }
}

bool ToolsLogPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::ToolTip) {
            const auto *help = static_cast<QHelpEvent *>(event);
            QToolTip::showText(help->globalPos(), ToolsLog::legend(), m_list->viewport());
            return true;
        }
        // A scroll bar coming or going changes the inside width: the columns
        // are shared out again.
        if (event->type() == QEvent::Resize) {
            shareColumns();
        }
    }
    return ToolPage::eventFilter(watched, event);
}

}  // namespace kox
