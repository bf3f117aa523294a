#include "eventlog/gui/FrmLog.h"

#include "common/Dialogs.h"
#include "common/Services.h"
#include "common/gui/FontSizeMenu.h"
#include "common/gui/FramePacer.h"
#include "common/gui/Printing.h"
#include "common/gui/Twips.h"
#include "desktop/HostCommands.h"
#include "eventlog/EventLog.h"
#include "eventlog/LogListLayout.h"
#include "eventlog/LogText.h"
#include "eventlog/gui/LogIconDelegate.h"
#include "eventlog/gui/LogListView.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>

namespace kox {

namespace {

constexpr int kFontSizes[] = {8, 10, 12};

}  // namespace

FrmLog::FrmLog(Services &services, EventLog &log, SortSettings &sort, QString appPath, QWidget *parent)
    : QMainWindow(parent), m_services(services), m_log(log), m_appPath(std::move(appPath)), m_timeoutText([] {
          return QStringLiteral("2000");
      }) {
    setObjectName(QStringLiteral("FrmLog"));
    setWindowTitle(QStringLiteral("Korvane-OX LOG"));
    // No close box: the window is hidden, never closed, so the log stays at hand.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    // Rows come at every host of a pass: the window is drawn once a frame.
    new FramePacer(this);

    auto *central = new QWidget;
    setCentralWidget(central);
    m_list = new LogListView(m_log, sort, Qt::DescendingOrder, central);
    m_list->setItemDelegate(new LogIconDelegate(m_list));
    m_list->setIconSize(QSize(16, 16));
    // The columns follow the inside width once the window is big enough for
    // the list to follow the window (applyListLayout).
    m_list->setFollowsWidth(false);
    connect(m_list, &LogListView::menuRequested, this, &FrmLog::openRowMenu);
    // A new row puts the log back in newest-first order: the heading's arrow goes.
    const auto hideArrow = [this] { m_list->header()->setSortIndicatorShown(false); };
    connect(&m_log, &QAbstractItemModel::rowsInserted, this, hideArrow);
    connect(&m_log, &QAbstractItemModel::modelReset, this, hideArrow);

    buildMenus();
    buildRowMenu();
    setListFontSize(kFontSizes[0]);

    const QSize start(twipsToPixels(11000, *this), twipsToPixels(6000, *this));
    m_list->setGeometry(0, 0, start.width() - twipsToPixels(300, *this),
                        start.height() - twipsToPixels(800, *this));
    resize(start);
}

FrmLog::~FrmLog() = default;

void FrmLog::buildMenus() {
    QMenu *menu = menuBar()->addMenu(QStringLiteral("&Menu"));
    menu->setObjectName(QStringLiteral("mnuMenu"));
    QMenu *font = menu->addMenu(QStringLiteral("&Font"));
    font->setObjectName(QStringLiteral("mnuFont"));
    m_fontMenu = new FontSizeMenu(
        font, FontSizeMenu::smallMediumLarge(kFontSizes[0], kFontSizes[1], kFontSizes[2]), kFontSizes[0]);
    connect(m_fontMenu, &FontSizeMenu::sizeChosen, this, &FrmLog::setListFontSize);
    QAction *clear = menu->addAction(QStringLiteral("&Clear Log"));
    connect(clear, &QAction::triggered, this, &FrmLog::clearLog);
    QAction *save = menu->addAction(QStringLiteral("&Save to File"));
    connect(save, &QAction::triggered, this, [this] { saveToFile(); });
    QAction *print = menu->addAction(QStringLiteral("&Print"));
    connect(print, &QAction::triggered, this, [this] { printLog(); });

    QAction *exit = menuBar()->addAction(QStringLiteral("&Exit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    connect(exit, &QAction::triggered, this, &QWidget::hide);
}

void FrmLog::buildRowMenu() {
    m_rowMenu = new QMenu(this);
    m_rowMenu->setObjectName(QStringLiteral("RCMenu"));
    const auto hostCommand = [this](HostCommand command) {
        return [this, command] {
            RunHostCommand(m_services.dialogs, this, HostMenu::EventLog, command, popupHost(), true);
        };
    };
    connect(m_rowMenu->addAction(QStringLiteral("Ping")), &QAction::triggered, this,
            hostCommand(HostCommand::Ping));
    connect(m_rowMenu->addAction(QStringLiteral("Telnet")), &QAction::triggered, this,
            hostCommand(HostCommand::Telnet));
    connect(m_rowMenu->addAction(QStringLiteral("Trace Route")), &QAction::triggered, this,
            hostCommand(HostCommand::Trace));
    connect(m_rowMenu->addAction(QStringLiteral("Graph")), &QAction::triggered, this,
            [this] { openGraph(popupHost()); });
}

void FrmLog::setTimeoutSource(std::function<QString()> timeoutText) {
    if (timeoutText) {
        m_timeoutText = std::move(timeoutText);
    }
}

void FrmLog::showLog() {
    if (isMinimized()) {
        showNormal();
    } else {
        show();
    }
    raise();
    activateWindow();
}

QTreeView *FrmLog::list() const {
    return m_list;
}

const LogColumnSort &FrmLog::columnSort() const {
    return m_list->columnSort();
}

void FrmLog::setListFontSize(int points) {
    m_list->setFontPointSize(points);
    m_fontMenu->check(points);
}

void FrmLog::clearLog() {
    m_log.clear();
}

QString FrmLog::popupHost() const {
    // The row keeps its identity through sorts and new rows; if it has gone
    // (cleared or trimmed), the host it showed when the menu opened still counts.
    return m_popupRow.isValid() ? m_popupRow.data().toString() : m_popupHost;
}

bool FrmLog::openRowMenu(const QPoint &globalPos) {
    const QModelIndex host = m_list->selectedCell(m_log.schema().hostColumn);
    if (!host.isValid()) {
        return false;
    }
    m_popupRow = host;
    m_popupHost = m_popupRow.data().toString();
    m_rowMenu->popup(globalPos);
    return true;
}

QCoro::Task<> FrmLog::openGraph(QString host) {
    if (!m_links.openGraph) {
        co_return;
    }
    const RunToken token = m_runs.token();
    const quint64 request = ++m_graphRequests;
    setCursor(Qt::WaitCursor);
    const QString timeoutText = m_timeoutText();
    co_await m_links.openGraph(this, std::move(host), timeoutText);
    if (!token) {
        co_return;
    }
    // A later "Graph" has replaced this one meanwhile: the cursor is its build's.
    if (request == m_graphRequests) {
        unsetCursor();
    }
}

QCoro::Task<> FrmLog::saveToFile() {
    const RunToken token = m_runs.token();
    const QString start =
        m_appPath.isEmpty() ? QStringLiteral("Korvane.log") : m_appPath + QStringLiteral("/Korvane.log");
    const QString path = co_await m_services.dialogs.saveFileName(this, QStringLiteral("Save Log to File"),
                                                                  start, QStringLiteral("Log Files (*.log)"),
                                                                  /*confirmReplace=*/false);
    if (!token || path.isEmpty()) {
        co_return;
    }
    // A file error ends the command without a message; what was written stays.
    saveLogToFile(path, m_log);
}

QCoro::Task<> FrmLog::printLog() {
    const RunToken token = m_runs.token();
    // Both are called only while the run is on, so the window is there.
    const std::function<QStringList()> lines = [this] { return printedLogLines(m_log); };
    const std::function<void(int)> jobDone = [this](int copy) { Q_EMIT printJobDone(copy); };
    co_await printTextCopies(m_services.dialogs, this, token, lines, jobDone);
}

void FrmLog::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    applyListLayout();
}

void FrmLog::applyListLayout() {
    const QSize outer = frameGeometry().size();
    const auto g = logListGeometry(pixelsToTwips(outer.width(), *this), pixelsToTwips(outer.height(), *this));
    m_list->setFollowsWidth(g.has_value());
    if (!g) {
        return;
    }
    m_list->resize(twipsToPixels(g->width, *this), twipsToPixels(g->height, *this));
    m_list->shareColumns();
}

void FrmLog::closeEvent(QCloseEvent *event) {
    // A close from the window system (a shortcut or a window-manager menu) only
    // hides the window; a close by the program itself, such as at exit, is let through.
    if (event->spontaneous()) {
        event->ignore();
        hide();
        return;
    }
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) {
        m_runs.end();
    }
}

}  // namespace kox
