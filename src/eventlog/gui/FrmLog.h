#pragma once

#include "common/RunSource.h"
#include "eventlog/gui/FrmLogLinks.h"

#include <QMainWindow>
#include <QPersistentModelIndex>

#include <functional>

#include <qcoro/qcorotask.h>

class QAction;
class QMenu;
class QTreeView;

namespace kox {

class EventLog;
class FontSizeMenu;
class LogColumnSort;
class LogListView;
struct Services;
struct SortSettings;

// The event log window: the log's rows with their icons, column sorting, font
// size, clearing, saving, printing, and per row the host commands and the
// response-time graph. It is never closed by the user: it has no close box,
// "Exit" hides it, and the rows (held by the log) survive.
//
// The monitor creates it hidden when the first row is logged (or on "View Log")
// and shows it with showLog(). Closing it at the end of the program, or
// destroying it, ends a save or print still waiting on its dialog.
class FrmLog : public QMainWindow {
    Q_OBJECT
public:
    // appPath is the folder the save dialog starts in.
    FrmLog(Services &services, EventLog &log, SortSettings &sort, QString appPath = {},
           QWidget *parent = nullptr);
    ~FrmLog() override;

    // The program wires the links once the window exists; tests set single links.
    FrmLogLinks &links() { return m_links; }
    // The monitor's timeout box, read when a graph opens (its footnote shows it).
    void setTimeoutSource(std::function<QString()> timeoutText);
    // Shows the window in front of the others ("View Log").
    void showLog();

    // Commands of the menus.
    void setListFontSize(int points);
    void clearLog();
    QCoro::Task<> saveToFile();
    QCoro::Task<> printLog();
    // Opens the row menu at `globalPos` when a row is selected; false otherwise.
    bool openRowMenu(const QPoint &globalPos);
    QCoro::Task<> openGraph(QString host);

    QTreeView *list() const;
    QMenu *rowMenu() const { return m_rowMenu; }
    const LogColumnSort &columnSort() const;
    // The host the row menu's commands act on.
    QString popupHost() const;

Q_SIGNALS:
    // After each print job has ended (copy counts from 1).
    void printJobDone(int copy);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildRowMenu();
    void applyListLayout();

    Services &m_services;
    EventLog &m_log;
    QString m_appPath;
    std::function<QString()> m_timeoutText;
    FrmLogLinks m_links;

    LogListView *m_list = nullptr;
    QMenu *m_rowMenu = nullptr;
    FontSizeMenu *m_fontMenu = nullptr;
    QPersistentModelIndex m_popupRow;
    QString m_popupHost;
    // Counts the "Graph" requests: the wait cursor is the latest one's.
    quint64 m_graphRequests = 0;
    RunSource m_runs;
};

}  // namespace kox
