#pragma once

#include "desktop/HostCommands.h"
#include "monitor/MonitorPanel.h"

#include <QList>
#include <QMap>

class QAction;
class QMainWindow;
class QMenu;

namespace kox {

class FontSizeMenu;

// The Monitor window's toolbar, menu bar and host list pop-up: item names,
// captions with their access keys, tooltips, images and check marks. The
// window connects the items to its commands.
class NetViewMenus {
public:
    // The toolbar buttons, left to right.
    struct Buttons {
        QAction *runOnce = nullptr;
        QAction *runMonitor = nullptr;
        QAction *stop = nullptr;
        QAction *selectAll = nullptr;
        QAction *clearAll = nullptr;
        QAction *viewLog = nullptr;
        QAction *tools = nullptr;
        QAction *exit = nullptr;
    };
    // The menu bar's items, menu by menu.
    struct Items {
        QAction *runOnce = nullptr;
        QAction *runMonitor = nullptr;
        QAction *reset = nullptr;
        QAction *selectAll = nullptr;
        QAction *clearAll = nullptr;
        QAction *viewLog = nullptr;
        QAction *tools = nullptr;
        QAction *exit = nullptr;
        QAction *showInTray = nullptr;  // checkable

        QAction *selectHostFile = nullptr;
        QAction *setup = nullptr;

        QAction *about = nullptr;
        QAction *notes = nullptr;
        QAction *usersGuide = nullptr;
    };
    // "&Font": one checked item of an exclusive group.
    struct FontItem {
        QAction *action;
        int points;
    };
    struct HostItem {
        QAction *action;
        HostCommand command;
    };

    // Adds the toolbar and the menus to `window`; the pop-up is a child of the
    // window, never on the menu bar.
    explicit NetViewMenus(QMainWindow &window);

    const Buttons &buttons() const { return m_buttons; }
    const Items &items() const { return m_items; }
    const QList<FontItem> &fontItems() const { return m_fontItems; }
    const QList<HostItem> &hostItems() const { return m_hostItems; }
    QMenu *hostPopup() const { return m_rcMenu; }

    void setCommandEnabled(MonitorCommand command, bool enabled);
    // Moves the font check mark to the item of `points`; any size but 9 and
    // 11 is Medium.
    void checkFontItem(int points);

private:
    void buildToolbar(QMainWindow &window);
    void buildMenus(QMainWindow &window);

    Buttons m_buttons;
    Items m_items;
    QList<FontItem> m_fontItems;
    QList<HostItem> m_hostItems;
    QMap<MonitorCommand, QAction *> m_commandActions;
    FontSizeMenu *m_fontMenu = nullptr;
    QMenu *m_menuMenu = nullptr;
    QMenu *m_rcMenu = nullptr;
};

}  // namespace kox
