#pragma once

#include "common/RunSource.h"
#include "common/Services.h"
#include "monitor/HostListModel.h"
#include "monitor/MonitorPanel.h"
#include "monitor/gui/NetViewLinks.h"
#include "monitor/gui/NetViewPlacement.h"

#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QSize>

#include <memory>

namespace kox {

class NetViewLayout;
class NetViewMenus;
struct MonitorSettings;

// The Monitor window: the host list with each host's latest result, the check
// timeout, the status line and every command of the monitor. What lies beyond
// the window (the pass, the run loop, the tray, the other windows) it reaches
// through its links.
class NetView : public QMainWindow, public MonitorPanel {
    Q_OBJECT
public:
    // The status line, and the reason given beyond the window, when opening
    // Tools has stopped monitoring.
    static const QString kToolsStoppedStatus;
    static const QString kToolsStoppedReason;

    NetView(Services services, MonitorSettings &settings, QWidget *parent = nullptr);
    ~NetView() override;

    // The start-up: settings, stored size, the list from the host file, the
    // run loop when the settings ask for it. Shows the window.
    QCoro::Task<> Load(QString appPath);
    // The tray's "open": shows the window, afresh when it had been closed.
    void showFromTray();

    // The program wires the links once the window exists; tests set single links.
    NetViewLinks &links() { return m_links; }

    // MonitorPanel
    HostListModel &hostList() override { return m_hosts; }
    QString waittimeText() const override;
    void setStatus(const QString &text) override;
    void setNextScanText(const QString &text) override;
    void setNextScanVisible(bool visible) override;
    void setCommandEnabled(MonitorCommand command, bool enabled) override;
    QCoro::Task<> Reset() override;

    // The commands, as the toolbar and the menus run them.
    QCoro::Task<> RunOnce();
    QCoro::Task<> RunMonitor();
    QCoro::Task<> Stop();
    // The menu's Reset: as Stop, without moving the focus.
    QCoro::Task<> ResetCommand();
    void SelectAll();
    void ClearAll();
    void ViewLog();
    QCoro::Task<> Tools();
    QCoro::Task<> Setup();
    QCoro::Task<> SelectHostFile();
    QCoro::Task<> Exit();
    void setListFontSize(int points);
    bool showInTray() const;
    // Sets the Show in Tray check mark without creating or removing the icon
    // (the tray's own events keep the mark in step with the icon).
    void setShowInTrayChecked(bool checked);

    // The row selected when the list was last right-clicked (invalid: none).
    QPersistentModelIndex ContextItem;

    // The window's outer size in twips.
    QSize outerSizeTwips() const { return m_placement.outerSizeTwips(); }
    // The list's current size in twips.
    QSize listSizeTwips() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wireCommands();
    void resetState();
    // Stop and the menu's Reset: a pass under way ends at once and the list
    // keeps what it has checked; otherwise the full Reset.
    QCoro::Task<> endRun();
    // Says why monitoring stopped: `status` in the status line, `why` through
    // the link; an empty `why` takes the word back.
    void setStoppedNotice(const QString &status, const QString &why);
    int selectedRow() const;
    void onListDoubleClicked();
    void onListRightClicked(const QPoint &pos);
    void runHostCommand(HostCommand command);
    // Takes the run mode and checks the timeout; false when the timeout was refused.
    QCoro::Task<bool> takeRunMode(qint16 schedule);
    QCoro::Task<bool> validateWaittime();

    Services m_services;
    MonitorSettings &m_settings;
    NetViewLinks m_links;
    QString m_appPath;

    HostListModel m_hosts;
    std::unique_ptr<NetViewLayout> m_layout;
    std::unique_ptr<NetViewMenus> m_menus;
    NetViewPlacement m_placement{*this, m_services.clock, m_settings};

    quint64 m_resetGeneration = 0;
    bool m_closedToTray = false;
    bool m_ending = false;
    // Ended by the program's end and the window's destruction: a command
    // waiting on a dialog or the clock then returns without touching the window.
    RunSource m_runs;
};

}  // namespace kox
