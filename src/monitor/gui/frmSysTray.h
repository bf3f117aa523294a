#pragma once

#include "common/RunSource.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

class QAction;
class QMenu;

namespace kox {

// The notification-area icon with its pop-up menu. It turns what the tray
// host reports into mouse events and menu clicks; the Monitor window decides
// what they mean (see MonitorTray). The icon shows from construction until
// unload() or destruction.
class frmSysTray : public QObject {
    Q_OBJECT
public:
    // The tip holds at most this many characters.
    static constexpr int kToolTipLength = 63;

    enum class Mouse { Move, LeftDown, LeftUp, LeftDoubleClick, RightDown, RightUp, RightDoubleClick };

    explicit frmSysTray(const QIcon &icon = {}, QObject *parent = nullptr);
    ~frmSysTray() override;

    // Adds a menu item ("-" makes a separator) and returns its index; the
    // default item is drawn in bold.
    int AddMenuItem(const QString &caption, const QString &key, bool isDefault);
    int DefaultMenuIndex() const { return m_defaultIndex; }

    QString ToolTip() const { return m_toolTip; }
    void setToolTip(const QString &text);
    QIcon IconHandle() const { return m_icon; }
    void setIconHandle(const QIcon &icon);

    // Pops the menu up at the mouse pointer. The tray host already shows it on
    // a right click; this is for callers that want it elsewhere.
    void ShowMenu();

    // Removes the icon at once and deletes the object once control returns to
    // the event loop, so it is safe from inside its own events.
    void unload();
    bool unloaded() const { return m_unloaded; }

    // One mouse event of the icon, as the platform reports it.
    void mouseEvent(Mouse mouse);

    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    QMenu *menu() const { return m_menu; }

    static QString fitToolTip(const QString &text);

Q_SIGNALS:
    void SysTrayMouseDown(int button);
    void SysTrayMouseUp(int button);
    void SysTrayMouseMove();
    void SysTrayDoubleClick(int button);
    void MenuClick(int index, const QString &key);
    // After a left double-click or a menu click: the icon is still there, so
    // "Show in &Tray" should carry its check mark.
    void checkMarkWanted();

private:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void menuTriggered(int index);

    QSystemTrayIcon *m_trayIcon;
    QMenu *m_menu;
    QList<QAction *> m_items;
    int m_defaultIndex = 0;
    QString m_toolTip;
    QIcon m_icon;
    bool m_unloaded = false;
    // Ended by unload() and by destruction: a handler of one of the icon's
    // signals may unload or delete it, and nothing more is emitted then.
    RunSource m_runs;
};

}  // namespace kox
