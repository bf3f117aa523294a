#include "eventlog/gui/FrmLog.h"

#include "common/Dialogs.h"
#include "common/Services.h"
#include "common/gui/Twips.h"
#include "eventlog/EventLog.h"
#include "eventlog/LogListLayout.h"
#include "eventlog/LogText.h"
#include "eventlog/gui/LogIconDelegate.h"
#include "eventlog/gui/PrintedLines.h"
#include "eventlog/gui/frmGraph_ox.h"
#include "desktop/HostCommands.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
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

    auto *central = new QWidget;
    setCentralWidget(central);
    m_list = new QTreeView(central);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setModel(&m_log);
    m_list->setItemDelegate(new LogIconDelegate(m_list));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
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

    buildMenus();
    buildRowMenu();
    setListFontSize(kFontSizes[0]);

    const QSize start(twipsToPixels(11000, *this), twipsToPixels(6000, *this));
    m_list->setGeometry(0, 0, start.width() - twipsToPixels(300, *this),
                        start.height() - twipsToPixels(800, *this));
    resize(start);
}

FrmLog::~FrmLog() = default;

frmGraph_ox *FrmLog::graph() const {
    return m_graph;
}

void FrmLog::buildMenus() {
    QMenu *menu = menuBar()->addMenu(QStringLiteral("&Menu"));
    menu->setObjectName(QStringLiteral("mnuMenu"));
    QMenu *font = menu->addMenu(QStringLiteral("&Font"));
    font->setObjectName(QStringLiteral("mnuFont"));
    auto *sizes = new QActionGroup(this);
    sizes->setExclusive(true);
    const QString names[] = {QStringLiteral("&Small"), QStringLiteral("&Medium"), QStringLiteral("&Large")};
    for (int i = 0; i < 3; ++i) {
        QAction *action = font->addAction(names[i]);
        action->setCheckable(true);
        sizes->addAction(action);
        const int points = kFontSizes[i];
        connect(action, &QAction::triggered, this, [this, points] { setListFontSize(points); });
        m_fontActions.append(action);
    }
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
    for (int i = 0; i < m_fontActions.size(); ++i) {
        m_fontActions[i]->setChecked(kFontSizes[i] == points);
    }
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
    const QModelIndexList rows = m_list->selectionModel()->selectedRows(EventLog::HostColumn);
    if (rows.isEmpty()) {
        return false;
    }
    m_popupRow = rows.constFirst();
    m_popupHost = m_popupRow.data().toString();
    m_rowMenu->popup(globalPos);
    return true;
}

QCoro::Task<> FrmLog::openGraph(QString host) {
    QPointer<FrmLog> self(this);
    setCursor(Qt::WaitCursor);
    if (m_graph) {
        delete m_graph.data();
    }
    auto *graph = new frmGraph_ox(m_services, m_log, std::move(host), m_timeoutText(), this);
    m_graph = graph;
    graph->show();
    QPointer<frmGraph_ox> built(graph);
    co_await graph->build();
    // A later "Graph" may have replaced this one meanwhile; its own build restores the pointer.
    if (self && (!m_graph || m_graph == built)) {
        unsetCursor();
    }
}

QCoro::Task<> FrmLog::saveToFile() {
    QPointer<FrmLog> self(this);
    const QString start =
        m_appPath.isEmpty() ? QStringLiteral("Korvane.log") : m_appPath + QStringLiteral("/Korvane.log");
    const QString path = co_await m_services.dialogs.saveFileName(this, QStringLiteral("Save Log to File"),
                                                                  start, QStringLiteral("Log Files (*.log)"),
                                                                  /*confirmReplace=*/false);
    if (!self || path.isEmpty()) {
        co_return;
    }
    // A file error ends the command without a message; what was written stays.
    appendSavedLog(path, m_log);
}

QCoro::Task<> FrmLog::printLog() {
    QPointer<FrmLog> self(this);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    const bool accepted = co_await m_services.dialogs.printSetup(this, printer);
    if (!accepted || !self) {
        co_return;
    }
    // Copies are printed as separate jobs, so the printer must not repeat each one.
    const int copies = std::max(1, printer.copyCount());
    printer.setCopyCount(1);
    const QStringList lines = printedLogLines(m_log);
    for (int copy = 1; copy <= copies; ++copy) {
        QPainter painter;
        if (!painter.begin(&printer)) {
            co_return;
        }
        setPrintFontSize(painter, 10);
        // Only the first copy starts a fifteenth of the way down its page.
        const qreal top = copy == 1 ? painter.viewport().height() / 15.0 : 0.0;
        printLines(printer, painter, lines, top);
        painter.end();
        Q_EMIT printJobDone(copy);
    }
}

void FrmLog::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    applyListLayout();
}

void FrmLog::applyListLayout() {
    const QSize outer = frameGeometry().size();
    const auto g = logListGeometry(pixelsToTwips(outer.width(), *this), pixelsToTwips(outer.height(), *this));
    if (!g) {
        return;
    }
    m_list->resize(twipsToPixels(g->width, *this), twipsToPixels(g->height, *this));
    for (int c = 0; c < static_cast<int>(g->columnWidths.size()); ++c) {
        m_list->header()->resizeSection(c, twipsToPixels(g->columnWidths[c], *this));
    }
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
}

}  // namespace kox
