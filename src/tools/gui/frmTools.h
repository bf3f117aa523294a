#pragma once

#include "common/RunSource.h"
#include "common/Services.h"
#include "tools/gui/ToolsLinks.h"

#include <QList>
#include <QMainWindow>

#include <qcoro/qcorotask.h>

class QMenu;

namespace kox {

class FontSizeMenu;
class TabFrame;
class ToolPage;
class ToolsLog;
class ToolsLogPage;
class WindowRuns;
struct MonitorSettings;

// The Tools window: the tab strip `TabStrip1` with one page per tool, in the
// order handed in, and the Log tab with the tools log last; the log menu, the
// way back to the Monitor window, the notes and the exit. It refills the
// tools' host pickers from the host file (`reload`) and knows its pages only
// as ToolPages.
//
// Closing it while "Show in &Tray" is checked unloads it: its pages stop, the
// log is emptied, and the window deletes itself once no operation of its own
// or of a page is under way (it is then never deleted directly). Without the
// tray, closing it ends the program.
class frmTools : public QMainWindow {
    Q_OBJECT
public:
    // The window takes the pages over.
    frmTools(Services services, MonitorSettings &settings, ToolsLog &log, ToolsLinks links,
             const QList<ToolPage *> &toolPages, QWidget *parent = nullptr);
    ~frmTools() override;

    // Shows the window in front, centred on the screen the first time.
    void showTools();
    // Empties every page's host picker, then gives each page the hosts of the
    // host file one at a time, in file order, pausing 1 ms after each. A
    // missing host file leaves the pickers empty, without a message. A later
    // reload takes over from one still under way.
    QCoro::Task<> reload();

    // The commands of the menus.
    void setListFontSize(int points);
    void clearLog();
    QCoro::Task<> printLog();
    QCoro::Task<> saveLog();
    // "&Monitor": the tools' resets in their order, then back to the Monitor window.
    void backToMonitor();
    void openNotes();
    void exitTools();

    TabFrame *tabStrip() const { return TabStrip1; }
    // The window's size when it first shows, frame included: large enough for
    // all the tabs side by side and for every page's controls whole, and never
    // smaller than the window's own first size.
    QSize firstOuterSize();
    ToolsLogPage *logPage() const { return m_logPage; }
    QList<ToolPage *> pages() const;
    ToolPage *page(const QString &key) const;
    // The window has been unloaded and waits to be deleted.
    bool isUnloaded() const;

    // The keys whose resets "&Monitor" runs, in its order.
    static QStringList resetOrder();

Q_SIGNALS:
    // After each print job has ended (copy counts from 1).
    void printJobDone(int copy);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void applyLayout();
    // The window's first size, frame included, once the frame is known.
    void fitOuterSize();
    void stopPages();
    void unload();
    QCoro::Task<> deleteWhenPagesIdle();

    Services m_services;
    MonitorSettings &m_settings;
    ToolsLog &m_log;
    ToolsLinks m_links;

    TabFrame *TabStrip1 = nullptr;
    ToolsLogPage *m_logPage = nullptr;
    FontSizeMenu *m_fontMenu = nullptr;
    WindowRuns *m_runs = nullptr;
    // The wait for the pages' operations after an unload; ended only when the
    // window goes.
    RunSource m_unloadWait;
    quint64 m_reloadGeneration = 0;
    bool m_shown = false;
    bool m_fitOuterSize = false;
    bool m_ending = false;
};

}  // namespace kox
