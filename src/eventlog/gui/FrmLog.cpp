#include "eventlog/gui/FrmLog.h"

#include "common/Dialogs.h"
#include "common/Services.h"
#include "common/gui/FontSizeMenu.h"
#include "common/gui/FramePacer.h"
#include "common/gui/Printing.h"
#include "common/gui/TopInsertListView.h"
#include "common/gui/Twips.h"
#include "desktop/HostCommands.h"
#include "eventlog/EventLog.h"
#include "eventlog/LogListLayout.h"
#include "eventlog/LogText.h"
#include "eventlog/gui/LogIconDelegate.h"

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
    : QMainWindow(parent),
      m_services(services),
      m_log(log),
      m_columnSort(log, sort),
      m_appPath(std::move(appPath)),
      m_timeoutText([] { return QStringLiteral("2000"); }) {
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
    m_list = new TopInsertListView(central);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setModel(&m_log);
    m_list->setItemDelegate(new LogIconDelegate(m_list));
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setIconSize(QSize(16, 16));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView *header = m_list->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    connect(header, &QHeaderView::sectionClicked, this, &FrmLog::onHeaderClicked);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { openRowMenu(m_list->viewport()->mapToGlobal(pos)); });
    // A new row puts the log back in newest-first order: the heading's arrow goes.
    const auto hideArrow = [this] { m_list->header()->setSortIndicatorShown(false); };
    connect(&m_log, &QAbstractItemModel::rowsInserted, this, hideArrow);
    connect(&m_log, &QAbstractItemModel::modelReset, this, hideArrow);
    // A vertical scroll bar coming or going resizes the inside of the list: the
    // columns are shared out again so that they still fit.
    m_list->viewport()->installEventFilter(this);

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

void FrmLog::setListFontSize(int points) {
    QFont font = m_list->font();
    font.setPointSize(points);
    m_list->setFont(font);
    m_fontMenu->check(points);
}

void FrmLog::clearLog() {
    m_log.clear();
}

void FrmLog::onHeaderClicked(int section) {
    m_columnSort.columnClicked(section + 1);
    QHeaderView *header = m_list->header();
    header->setSortIndicator(m_columnSort.sortColumn(), m_columnSort.sortOrder());
    header->setSortIndicatorShown(true);
}

QString FrmLog::popupHost() const {
    // The row keeps its identity through sorts and new rows; if it has gone
    // (cleared or trimmed), the host it showed when the menu opened still counts.
    return m_popupRow.isValid() ? m_popupRow.data().toString() : m_popupHost;
}

bool FrmLog::openRowMenu(const QPoint &globalPos) {
    const QModelIndexList rows = m_list->selectionModel()->selectedRows(m_log.schema().hostColumn);
    if (rows.isEmpty()) {
        return false;
    }
    m_popupRow = rows.constFirst();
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
    m_followsWindow = g.has_value();
    if (!g) {
        return;
    }
    m_list->resize(twipsToPixels(g->width, *this), twipsToPixels(g->height, *this));
    shareColumns();
}

void FrmLog::shareColumns() {
    const QList<int> widths = logColumnWidths(m_list->viewport()->width(), m_log.schema().columnPercents);
    for (int c = 0; c < widths.size(); ++c) {
        m_list->header()->resizeSection(c, widths[c]);
    }
}

bool FrmLog::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize && watched == m_list->viewport() && m_followsWindow) {
        shareColumns();
    }
    return QMainWindow::eventFilter(watched, event);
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
