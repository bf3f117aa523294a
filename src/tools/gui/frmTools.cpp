#include "tools/gui/frmTools.h"

#include "common/Dialogs.h"
#include "common/EventWait.h"
#include "common/gui/FontSizeMenu.h"
#include "common/gui/FramePacer.h"
#include "common/gui/Printing.h"
#include "common/gui/TabFrame.h"
#include "common/gui/Twips.h"
#include "common/gui/WindowRuns.h"
#include "desktop/gui/HelpDocuments.h"
#include "store/HostFile.h"
#include "store/MonitorSettings.h"
#include "tools/ToolsFrameGeometry.h"
#include "tools/ToolsLog.h"
#include "tools/gui/ToolPage.h"
#include "tools/gui/ToolTabs.h"
#include "tools/gui/ToolsLogPage.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTabBar>

#include <algorithm>
#include <optional>

namespace kox {

namespace {

constexpr int kSmall = 8;
constexpr int kMedium = 10;
constexpr int kLarge = 11;
const QColor kNavy(0, 0, 128);
constexpr int kTabFontPoints = 8;
// Where the tab strip sits in the window, in twips.
constexpr int kStripLeft = 120;
constexpr int kStripTop = 120;
// The window's least size when it first shows, frame included, in twips.
const QSize kFirstOuterSize(7980, 4440);
// How long an unloaded window waits for its pages' work to end before it goes.
constexpr Millis kUnloadWaitLimit{10000};

}  // namespace

frmTools::frmTools(Services services, MonitorSettings &settings, ToolsLog &log, ToolsLinks links,
                   const QList<ToolPage *> &toolPages, QWidget *parent)
    : QMainWindow(parent), m_services(services), m_settings(settings), m_log(log), m_links(std::move(links)) {
    setObjectName(QStringLiteral("frmTools"));
    setWindowTitle(QStringLiteral("Korvane-OX Tools"));
    m_runs = new WindowRuns(this);

    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("ToolsArea"));
    area->setAutoFillBackground(true);
    QPalette pal = area->palette();
    pal.setColor(QPalette::Window, kNavy);
    area->setPalette(pal);
    setCentralWidget(area);

    // The tools change the window at every probe and reply: it is drawn once a frame.
    new FramePacer(this);
    TabStrip1 = new TabFrame(area);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->move(twipsToPixels(kStripLeft, *this), twipsToPixels(kStripTop, *this));
    // Small captions; the window's first size is wide enough for all of them,
    // and the strip scrolls to those a narrower window hides.
    QFont tabFont = TabStrip1->tabBar()->font();
    tabFont.setPointSize(kTabFontPoints);
    TabStrip1->tabBar()->setFont(tabFont);
    for (ToolPage *page : toolPages) {
        TabStrip1->addPage(page);
    }
    m_logPage = new ToolsLogPage(m_services.dialogs, m_log);
    TabStrip1->addPage(m_logPage);
    TabStrip1->setCurrentIndex(0);

    buildMenus();
    setListFontSize(kSmall);

    resize(firstOuterSize());
    applyLayout();
}

frmTools::~frmTools() = default;

void frmTools::buildMenus() {
    QMenu *logMenu = menuBar()->addMenu(QStringLiteral("&Log Menu"));
    logMenu->setObjectName(QStringLiteral("mnuLog"));
    QMenu *font = logMenu->addMenu(QStringLiteral("&Log Font"));
    font->setObjectName(QStringLiteral("mnuLogFont"));
    m_fontMenu = new FontSizeMenu(font, FontSizeMenu::smallMediumLarge(kSmall, kMedium, kLarge), kSmall);
    connect(m_fontMenu, &FontSizeMenu::sizeChosen, this, &frmTools::setListFontSize);
    connect(logMenu->addAction(QStringLiteral("&Clear Log")), &QAction::triggered, this, &frmTools::clearLog);
    connect(logMenu->addAction(QStringLiteral("&Print Log")), &QAction::triggered, this,
            [this] { printLog(); });
    connect(logMenu->addAction(QStringLiteral("&Save Log to File")), &QAction::triggered, this,
            [this] { saveLog(); });

    const struct {
        const char *name;
        const char *caption;
        void (frmTools::*command)();
    } items[] = {
        {"mnuMonitor", "&Monitor", &frmTools::backToMonitor},
        {"mnuNotes", "&Notes", &frmTools::openNotes},
        {"mnuExit", "&Exit", &frmTools::exitTools},
    };
    for (const auto &item : items) {
        QAction *action = menuBar()->addAction(QString::fromLatin1(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        connect(action, &QAction::triggered, this, item.command);
    }
}

QList<ToolPage *> frmTools::pages() const {
    QList<ToolPage *> out;
    for (int i = 0; i < TabStrip1->count(); ++i) {
        if (auto *p = qobject_cast<ToolPage *>(TabStrip1->widget(i))) {
            out << p;
        }
    }
    return out;
}

ToolPage *frmTools::page(const QString &key) const {
    return qobject_cast<ToolPage *>(TabStrip1->page(key));
}

bool frmTools::isUnloaded() const {
    return m_runs->isClosed();
}

QStringList frmTools::resetOrder() {
    return ToolTabs::resetOrder();
}

void frmTools::showTools() {
    if (!m_shown) {
        m_shown = true;
        // Measured again: the pages may have changed since the window was made.
        resize(firstOuterSize());
        // Centred as the outer size it is to have; the frame, once the window
        // system has drawn it, takes its room from the inside.
        if (const QScreen *display = screen() ? screen() : QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(display->availableGeometry().center());
            move(frame.topLeft());
        }
        m_fitOuterSize = true;
    }
    if (isMinimized()) {
        showNormal();
    } else {
        show();
    }
    fitOuterSize();
    raise();
    activateWindow();
}

QCoro::Task<> frmTools::reload() {
    const RunSource::Operation op = m_runs->begin();
    // A newer reload takes the pickers over; an older one still pausing gives up.
    const quint64 generation = ++m_reloadGeneration;
    const QList<ToolPage *> tools = pages();
    for (ToolPage *tool : tools) {
        tool->clearHosts();
    }
    const std::optional<QList<HostEntry>> entries = ReadHostFile(m_settings.HostFile);
    if (!entries) {
        co_return;
    }
    EventWait wait(m_services.clock, op.token());
    for (const HostEntry &entry : *entries) {
        for (ToolPage *tool : tools) {
            tool->addHost(entry);
        }
        co_await wait.next(Millis(1));
        if (!op || generation != m_reloadGeneration) {
            co_return;
        }
    }
}

void frmTools::setListFontSize(int points) {
    for (ToolPage *tool : pages()) {
        tool->setListFontSize(points);
    }
    m_fontMenu->check(points);
}

void frmTools::clearLog() {
    m_log.clear();
}

QCoro::Task<> frmTools::printLog() {
    // Read once the dialog has closed, and only while the window is there.
    const std::function<QStringList()> lines = [this] { return m_log.printLines(); };
    const std::function<void(int)> jobDone = [this](int copy) { Q_EMIT printJobDone(copy); };
    const RunToken token = m_runs->token();
    co_await printTextCopies(m_services.dialogs, this, token, lines, jobDone);
}

QCoro::Task<> frmTools::saveLog() {
    // Ends when the window is unloaded or goes: nothing is written then.
    const RunToken token = m_runs->token();
    const QString appPath = m_settings.AppPath;
    const QString start =
        appPath.isEmpty() ? QStringLiteral("Korvane.log") : appPath + QStringLiteral("/Korvane.log");
    const QString path = co_await m_services.dialogs.saveFileName(this, QStringLiteral("Save Log to File"),
                                                                  start, QStringLiteral("Log Files (*.log)"));
    if (!token || path.isEmpty()) {
        co_return;
    }
    // The chooser asked before an existing file was chosen (the saved event
    // log has the same default name): the file is then overwritten. A file
    // that cannot be written ends the command without a message.
    m_log.saveToFile(path);
}

void frmTools::backToMonitor() {
    for (const QString &key : resetOrder()) {
        if (ToolPage *tool = page(key)) {
            tool->reset();
        }
    }
    if (m_links.showMonitor) {
        m_links.showMonitor();
    }
    // The window stays loaded: the log and the pickers wait for the next visit.
    hide();
}

void frmTools::openNotes() {
    openHelpDocument(m_services.clock, m_services.dialogs, this, m_runs->token(), m_settings.AppPath,
                     kNotesDocument);
}

void frmTools::exitTools() {
    stopPages();
    close();
}

void frmTools::stopPages() {
    for (ToolPage *tool : pages()) {
        tool->stop();
    }
}

void frmTools::closeEvent(QCloseEvent *event) {
    event->accept();
    if (m_ending || isUnloaded()) {
        return;
    }
    stopPages();
    if (m_links.showInTray && m_links.showInTray()) {
        unload();
        return;
    }
    m_ending = true;
    if (m_links.endProgram) {
        m_links.endProgram();
    }
}

void frmTools::unload() {
    // Everything of the window goes, the log's rows included; the next Tools
    // command opens a fresh window.
    m_log.clear();
    deleteWhenPagesIdle();
    m_runs->closed();
}

QCoro::Task<> frmTools::deleteWhenPagesIdle() {
    // Counted among the window's operations, so that the deletion waits for it.
    const RunSource::Operation op = m_runs->begin();
    EventWait wait(m_services.clock, m_unloadWait.token());
    const std::function<bool()> idle = [this] {
        for (const ToolPage *tool : pages()) {
            if (tool->running()) {
                return false;
            }
        }
        return true;
    };
    co_await wait.until(idle, kUnloadWaitLimit, Millis(10));
}

QSize frmTools::firstOuterSize() {
    ensurePolished();
    // The strip and the frames keep their distances to the window's edges.
    const QSize stripLess = twipsToPixels(QSize(350, 1000), *this);
    const QSize frameLess = twipsToPixels(QSize(750, 1600), *this);
    QSize outer = twipsToPixels(kFirstOuterSize, *this);
    const QTabBar *tabs = TabStrip1->tabBar();
    // The tabs side by side, and a pixel of the strip's frame each side of them.
    outer.setWidth(std::max(outer.width(), tabs->sizeHint().width() + 2 + stripLess.width()));
    for (int i = 0; i < TabStrip1->count(); ++i) {
        if (auto *tool = qobject_cast<ToolPage *>(TabStrip1->widget(i))) {
            outer = outer.expandedTo(tool->leastWholeSize() + frameLess);
        } else {
            outer = outer.expandedTo(TabStrip1->widget(i)->minimumSizeHint() + frameLess);
        }
    }
    // Twips round to whole pixels: a pixel more keeps the frame no smaller.
    return outer == twipsToPixels(kFirstOuterSize, *this) ? outer : outer + QSize(1, 1);
}

void frmTools::fitOuterSize() {
    if (!m_fitOuterSize) {
        return;
    }
    const QSize decorations = frameGeometry().size() - size();
    if (decorations.isNull()) {
        // No frame known yet: a window manager tells it once it has framed
        // the window, before the window is first activated.
        return;
    }
    m_fitOuterSize = false;
    resize(firstOuterSize() - decorations);
}

bool frmTools::event(QEvent *event) {
    const bool handled = QMainWindow::event(event);
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Show: fitOuterSize(); break;
        case QEvent::WindowActivate:
            fitOuterSize();
            // Without a frame by now, there is none: the inside is the outer size.
            m_fitOuterSize = false;
            break;
        default: break;
    }
    return handled;
}

void frmTools::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    applyLayout();
}

void frmTools::applyLayout() {
    const QSize outer = frameGeometry().size();
    const QSize twips(pixelsToTwips(outer.width(), logicalDpiX()),
                      pixelsToTwips(outer.height(), logicalDpiY()));
    const std::optional<ToolsFrameGeometry> g = ToolsFrameGeometry::forWindow(twips);
    if (!g || g->tabStrip.width() <= 0 || g->tabStrip.height() <= 0) {
        return;
    }
    const QSize strip = twipsToPixels(g->tabStrip, *this);
    TabStrip1->resize(strip);
    if (g->frame.width() <= 0 || g->frame.height() <= 0) {
        return;
    }
    // Every page is one frame of the strip: the pane's padding leaves each page
    // the frame's size, whichever page is in front.
    const QSize frame = twipsToPixels(g->frame, *this);
    const int across = std::max(0, strip.width() - frame.width());
    const int down = std::max(0, strip.height() - frame.height() - TabStrip1->tabBar()->sizeHint().height());
    const QString padding = QStringLiteral("QTabWidget#TabStrip1::pane { padding: %1px %2px %3px %4px; }")
                                .arg(down / 2)
                                .arg(across - across / 2)
                                .arg(down - down / 2)
                                .arg(across / 2);
    // A new style sheet polishes every control of every page again: only on a change.
    if (padding != TabStrip1->styleSheet()) {
        TabStrip1->setStyleSheet(padding);
    }
}

}  // namespace kox
