#include "monitor/gui/NetView.h"

#include "common/Clock.h"
#include "common/Dialogs.h"
#include "common/EventWait.h"
#include "common/gui/FramePacer.h"
#include "desktop/gui/HelpDocuments.h"
#include "monitor/gui/MonitorIcons.h"
#include "monitor/gui/NetViewLayout.h"
#include "monitor/gui/NetViewMenus.h"
#include "monitor/gui/WaittimeRule.h"
#include "probes/Resolver.h"
#include "store/HostFile.h"
#include "store/MonitorSettings.h"
#include "store/SettingsStore.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeView>

#include <functional>

namespace kox {

const QString NetView::kToolsStoppedStatus = QStringLiteral("* Monitor Stopped by Tools *");
const QString NetView::kToolsStoppedReason = QStringLiteral("Monitoring stopped because Tools opened");

NetView::NetView(Services services, MonitorSettings &settings, QWidget *parent)
    : QMainWindow(parent), m_services(services), m_settings(settings) {
    setObjectName(QStringLiteral("NetView"));
    setWindowTitle(QStringLiteral("Korvane-OX Monitor"));
    setWindowIcon(MonitorIcons::window());
    // Right-clicks on the toolbar or the menu bar offer nothing.
    setContextMenuPolicy(Qt::NoContextMenu);
    m_layout = std::make_unique<NetViewLayout>(*this, m_hosts);
    m_menus = std::make_unique<NetViewMenus>(*this);
    // A pass changes a row and the status line at every host: the window is
    // drawn once a frame.
    new FramePacer(this);
    wireCommands();
}

void NetView::wireCommands() {
    const NetViewMenus::Buttons &button = m_menus->buttons();
    const NetViewMenus::Items &item = m_menus->items();
    const std::pair<QAction *, std::function<void()>> commands[] = {
        {button.runOnce, [this] { RunOnce(); }},
        {button.runMonitor, [this] { RunMonitor(); }},
        {button.stop, [this] { Stop(); }},
        {button.selectAll, [this] { SelectAll(); }},
        {button.clearAll, [this] { ClearAll(); }},
        {button.viewLog, [this] { ViewLog(); }},
        {button.tools, [this] { Tools(); }},
        {button.exit, [this] { Exit(); }},
        {item.runOnce, [this] { RunOnce(); }},
        {item.runMonitor, [this] { RunMonitor(); }},
        {item.reset, [this] { ResetCommand(); }},
        {item.selectAll, [this] { SelectAll(); }},
        {item.clearAll, [this] { ClearAll(); }},
        {item.viewLog, [this] { ViewLog(); }},
        {item.tools, [this] { Tools(); }},
        {item.exit, [this] { Exit(); }},
        {item.selectHostFile, [this] { SelectHostFile(); }},
        {item.setup, [this] { Setup(); }},
        {item.about,
         [this] {
             if (m_links.showAbout) {
                 m_links.showAbout();
             }
         }},
        {item.notes,
         [this] {
             if (m_links.openDocument) {
                 m_links.openDocument(kNotesDocument, m_runs.token());
             }
         }},
        {item.usersGuide,
         [this] {
             if (m_links.openDocument) {
                 m_links.openDocument(kUsersGuideDocument, m_runs.token());
             }
         }},
    };
    for (const auto &[action, run] : commands) {
        connect(action, &QAction::triggered, this, run);
    }
    // triggered, not toggled: only the user's click creates or removes the icon.
    connect(item.showInTray, &QAction::triggered, this, [this](bool on) {
        if (m_links.trayChanged) {
            m_links.trayChanged(on);
        }
    });
    for (const NetViewMenus::FontItem &font : m_menus->fontItems()) {
        const int points = font.points;
        connect(font.action, &QAction::triggered, this, [this, points] { setListFontSize(points); });
    }
    for (const NetViewMenus::HostItem &host : m_menus->hostItems()) {
        const HostCommand command = host.command;
        connect(host.action, &QAction::triggered, this, [this, command] { runHostCommand(command); });
    }

    // A double-click anywhere on the list, below the last row too, inverts the
    // tick of the selected row (the view's doubleClicked comes only on a row).
    QTreeView *list = m_layout->list();
    list->viewport()->installEventFilter(this);
    connect(list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { onListRightClicked(pos); });
}

NetView::~NetView() {
    // The program's end: a size still waiting for the end of its resize is stored.
    m_placement.storePendingSize();
}

void NetView::moveEvent(QMoveEvent *event) {
    QMainWindow::moveEvent(event);
    m_placement.fitStoredSize();
}

void NetView::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    m_placement.fitStoredSize();
    const QSize twips = outerSizeTwips();
    m_layout->fitToWindow(twips);
    m_placement.resized(twips);
}

QCoro::Task<> NetView::Load(QString appPath) {
    const RunToken token = m_runs.token();
    m_appPath = appPath;
    if (m_links.clearPassFailed) {
        m_links.clearPassFailed();
    }
    QString settingsProblem;
    const WindowSizeTwips size = LoadSettings(m_settings, appPath, &settingsProblem);
    // Names are resolved in the order the settings name from here on.
    setAddrFamily(addrFamilyFromSetting(m_settings.AddrFamily));
    m_placement.applyStoredSize(QSize(size.width, size.height));
    show();
    m_placement.fitStoredSize();
    if (!settingsProblem.isEmpty()) {
        co_await m_services.dialogs.message(this, settingsProblem);
        if (!token) {
            co_return;
        }
    }

    co_await Reset();
    if (!token) {
        co_return;
    }
    m_hosts.setAllTicked(true);
    // No icon at the first start. A window opened afresh from the tray keeps
    // the mark of the icon that brought it back.
    setShowInTrayChecked(m_links.trayActive && m_links.trayActive());
    // The reset above has set the pass count to 0.
    if (m_settings.Schedule == 2 && m_links.startRunLoop) {
        co_await m_links.startRunLoop();
    }
}

void NetView::showFromTray() {
    if (m_closedToTray) {
        m_closedToTray = false;
        Load(m_appPath);
    } else {
        show();
    }
    showNormal();
    raise();
    activateWindow();
}

QSize NetView::listSizeTwips() const {
    return m_layout->listTwips();
}

QString NetView::waittimeText() const {
    return m_layout->waittime()->text();
}

void NetView::setStatus(const QString &text) {
    m_layout->status()->setText(text);
}

void NetView::setNextScanText(const QString &text) {
    m_layout->nextScan()->setText(text);
}

void NetView::setNextScanVisible(bool visible) {
    m_layout->nextScan()->setVisible(visible);
}

void NetView::setCommandEnabled(MonitorCommand command, bool enabled) {
    m_menus->setCommandEnabled(command, enabled);
}

void NetView::resetState() {
    // The run's counters, the timer, a pass still reading the host file and
    // its socket all belong to the run; it drops them here.
    if (m_links.resetRun) {
        m_links.resetRun();
    }
    setNextScanVisible(false);
    for (MonitorCommand command :
         {MonitorCommand::RunOnceButton, MonitorCommand::RunMonitorButton, MonitorCommand::StopButton,
          MonitorCommand::ToolsButton, MonitorCommand::RunOnceItem, MonitorCommand::RunMonitorItem}) {
        setCommandEnabled(command, true);
    }
    setStatus(QStringLiteral("* Korvane-OX Waiting *"));
    setStoppedNotice({}, {});
}

void NetView::setStoppedNotice(const QString &status, const QString &why) {
    if (!status.isEmpty()) {
        setStatus(status);
    }
    if (m_links.monitoringStopped) {
        m_links.monitoringStopped(why);
    }
}

QCoro::Task<> NetView::Reset() {
    const RunToken token = m_runs.token();
    // A newer reset (a second click of Stop, a host file chosen meanwhile)
    // takes over the list; an older fill still pausing between rows gives up.
    const quint64 generation = ++m_resetGeneration;
    resetState();
    m_hosts.clear();
    const QString hostFile = m_settings.HostFile;
    QString refusal;
    const std::optional<QList<HostEntry>> entries = ReadHostFile(hostFile, &refusal);
    if (!entries) {
        // Texts go to awaited calls as named values: this compiler can destroy
        // temporaries of a co_await expression twice.
        const QString text = refusal.isEmpty()
                                 ? QStringLiteral(
                                       "No Host file has been specified. Please select setup and "
                                       "create or select a Host file")
                                 : refusal;
        co_await m_services.dialogs.message(this, text);
        if (token) {
            CreateEmptyHostFile(hostFile);
        }
        co_return;
    }
    if (!refusal.isEmpty()) {
        // Lines left out for their length: the rest of the list is filled.
        co_await m_services.dialogs.message(this, refusal);
        if (!token || generation != m_resetGeneration) {
            co_return;
        }
    }
    EventWait wait(m_services.clock, token);
    for (const HostEntry &entry : *entries) {
        m_hosts.appendEntry(entry);
        co_await wait.next(Millis(1));
        if (!token || generation != m_resetGeneration) {
            co_return;
        }
    }
    m_hosts.setAllTicked(true);
}

QCoro::Task<bool> NetView::takeRunMode(qint16 schedule) {
    // The run mode is taken even when the timeout is then refused.
    m_settings.Schedule = schedule;
    setStoppedNotice({}, {});
    m_layout->waittime()->setFocus();
    return validateWaittime();
}

QCoro::Task<bool> NetView::validateWaittime() {
    const RunToken token = m_runs.token();
    if (WaittimeRule::isValid(m_layout->waittime()->text())) {
        co_return true;
    }
    const QString text = WaittimeRule::invalidMessage();
    co_await m_services.dialogs.message(this, text);
    if (token) {
        m_layout->waittime()->setText(WaittimeRule::defaultText());
    }
    co_return false;
}

QCoro::Task<> NetView::RunOnce() {
    const RunToken token = m_runs.token();
    if (!co_await takeRunMode(1) || !token) {
        co_return;
    }
    if (m_links.netRun) {
        co_await m_links.netRun();
        if (!token) {
            co_return;
        }
    }
    setCommandEnabled(MonitorCommand::RunOnceItem, true);
    setCommandEnabled(MonitorCommand::RunMonitorItem, true);
}

QCoro::Task<> NetView::RunMonitor() {
    const RunToken token = m_runs.token();
    if (m_links.beginRunMonitor) {
        m_links.beginRunMonitor();
    }
    if (!co_await takeRunMode(2) || !token) {
        co_return;
    }
    if (m_links.startRunLoop) {
        co_await m_links.startRunLoop();
    }
}

QCoro::Task<> NetView::Stop() {
    m_layout->waittime()->setFocus();
    co_await endRun();
}

QCoro::Task<> NetView::ResetCommand() {
    co_await endRun();
}

QCoro::Task<> NetView::endRun() {
    if (m_links.passRunning && m_links.passRunning()) {
        // The rows the pass has checked keep their results, the others what
        // they showed; a fill still under way gives up.
        ++m_resetGeneration;
        resetState();
        co_return;
    }
    co_await Reset();
}

void NetView::SelectAll() {
    m_hosts.setAllTicked(true);
}

void NetView::ClearAll() {
    m_hosts.setAllTicked(false);
}

void NetView::ViewLog() {
    if (m_links.showLog) {
        m_links.showLog();
    }
}

QCoro::Task<> NetView::Tools() {
    const RunToken token = m_runs.token();
    // With ToolsKeepsMonitor the run goes on behind the Tools window;
    // otherwise the reset stops it, and the window says so.
    if (m_settings.ToolsKeepsMonitor != 1) {
        const bool wasMonitoring = m_links.monitoring && m_links.monitoring();
        co_await Reset();
        if (!token) {
            co_return;
        }
        if (wasMonitoring) {
            setStoppedNotice(kToolsStoppedStatus, kToolsStoppedReason);
        }
    }
    if (!m_links.showTools) {
        co_return;
    }
    m_links.showTools();
    hide();
}

QCoro::Task<> NetView::Setup() {
    const RunToken token = m_runs.token();
    co_await Reset();
    if (token && m_links.showSetup) {
        m_links.showSetup();
    }
}

QCoro::Task<> NetView::SelectHostFile() {
    const RunToken token = m_runs.token();
    const QFileInfo current(m_settings.HostFile);
    const QString start = current.exists() ? current.absoluteFilePath() : current.absolutePath();
    const QString title = QStringLiteral("Select Host File");
    const QString filter = QStringLiteral("Dat Files (*.DAT)");
    const QString chosen = co_await m_services.dialogs.openFileName(this, title, start, filter);
    if (!token || chosen.isEmpty()) {
        co_return;
    }
    WriteHostFileSetting(m_settings, QFileInfo(chosen).absoluteFilePath());
    co_await Reset();
}

QCoro::Task<> NetView::Exit() {
    // A second Exit while the program ends (the Tools window closing as every
    // window closes) has nothing left to do.
    if (m_ending) {
        co_return;
    }
    if (showInTray()) {
        hide();
        co_return;
    }
    // The list is not reloaded on the way out: the run is stopped and the
    // program ends at once.
    resetState();
    m_placement.storePendingSize();
    if (m_links.closeTray) {
        m_links.closeTray();
    }
    if (m_links.closeLog) {
        m_links.closeLog();
    }
    m_ending = true;
    // The window closes for good: what still waits in it ends.
    m_runs.end();
    if (m_links.endProgram) {
        m_links.endProgram();
    }
    co_return;
}

void NetView::closeEvent(QCloseEvent *event) {
    event->accept();
    if (m_ending) {
        return;
    }
    if (showInTray()) {
        // Closed but alive in the tray; the tray's "open" starts the window afresh.
        m_closedToTray = true;
        return;
    }
    Exit();
}

void NetView::setListFontSize(int points) {
    QTreeView *list = m_layout->list();
    QFont font = list->font();
    font.setPointSizeF(points);
    list->setFont(font);
    m_menus->checkFontItem(points);
}

bool NetView::showInTray() const {
    return m_menus->items().showInTray->isChecked();
}

void NetView::setShowInTrayChecked(bool checked) {
    m_menus->items().showInTray->setChecked(checked);
}

int NetView::selectedRow() const {
    const QModelIndexList rows = m_layout->list()->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool NetView::eventFilter(QObject *watched, QEvent *event) {
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if (!(press || doubleClick) || watched != m_layout->list()->viewport()) {
        return QMainWindow::eventFilter(watched, event);
    }
    const QTreeView *list = m_layout->list();
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    if (doubleClick) {
        onListDoubleClicked();
    }
    // Below the last row a click leaves the selection alone, so the selected
    // row stays the one a double-click there inverts.
    return !list->indexAt(mouse->position().toPoint()).isValid();
}

void NetView::onListDoubleClicked() {
    const int row = selectedRow();
    if (row >= 0) {
        m_hosts.toggleTicked(row);
    }
}

void NetView::onListRightClicked(const QPoint &pos) {
    const int row = selectedRow();
    ContextItem = row >= 0 ? QPersistentModelIndex(m_hosts.index(row, 0)) : QPersistentModelIndex();
    m_menus->hostPopup()->popup(m_layout->list()->viewport()->mapToGlobal(pos));
}

void NetView::runHostCommand(HostCommand command) {
    if (!m_links.hostCommand) {
        return;
    }
    const bool rowSelected = ContextItem.isValid();
    const QString host = rowSelected ? m_hosts.at(ContextItem.row()).Host : QString();
    m_links.hostCommand(command, host, rowSelected);
}

}  // namespace kox
