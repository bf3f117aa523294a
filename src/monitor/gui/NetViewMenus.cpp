#include "monitor/gui/NetViewMenus.h"

#include "common/gui/FontSizeMenu.h"
#include "common/gui/Twips.h"
#include "monitor/gui/MonitorIcons.h"
#include "monitor/gui/WindowSizeRule.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <optional>

namespace kox {

namespace {

QAction *addItem(QMenu *menu, const QString &name, const QString &caption) {
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

QMenu *addMenu(QMenuBar *bar, const QString &name, const QString &caption) {
    QMenu *menu = bar->addMenu(caption);
    menu->setObjectName(name);
    return menu;
}

}  // namespace

NetViewMenus::NetViewMenus(QMainWindow &window) {
    buildToolbar(window);
    buildMenus(window);
}

void NetViewMenus::buildToolbar(QMainWindow &window) {
    auto *toolbar = new QToolBar(QStringLiteral("Toolbar1"), &window);
    toolbar->setObjectName(QStringLiteral("Toolbar1"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar->setFixedHeight(twipsToPixels(630, window.logicalDpiY()));
    toolbar->setIconSize(QSize(32, 32));
    window.addToolBar(Qt::TopToolBarArea, toolbar);

    const struct {
        const char *key;
        const char *tooltip;
        const char *description;
        QAction *Buttons::*button;
        std::optional<MonitorCommand> command;
    } buttons[] = {
        {"run1", "Scan Host once", "Scan1", &Buttons::runOnce, MonitorCommand::RunOnceButton},
        {"Runl", "Monitor Host at Set Interval ", "runall", &Buttons::runMonitor,
         MonitorCommand::RunMonitorButton},
        {"Stop", " Reset Viewer ", "Stop All", &Buttons::stop, MonitorCommand::StopButton},
        {"SelAll", " Select All Host ", "Select All", &Buttons::selectAll, std::nullopt},
        {"ClAll", " Unselect All Host ", "Clear All", &Buttons::clearAll, std::nullopt},
        {"Log", " View Log File ", "Open Log", &Buttons::viewLog, std::nullopt},
        {"Tools", " Go to Tools ", "Open Setup", &Buttons::tools, MonitorCommand::ToolsButton},
        {"Exit1", " Exit Korvane-OX ", "Exit Korvane-OX", &Buttons::exit, std::nullopt},
    };
    int image = 1;
    for (const auto &b : buttons) {
        toolbar->addSeparator();
        // The description is the button's name; the toolbar shows the image only.
        QAction *action =
            toolbar->addAction(MonitorIcons::toolbar(image++), QString::fromLatin1(b.description));
        action->setObjectName(QString::fromLatin1(b.key));
        action->setToolTip(QString::fromLatin1(b.tooltip));
        m_buttons.*b.button = action;
        if (b.command) {
            m_commandActions.insert(*b.command, action);
        }
    }
    toolbar->addSeparator();
}

void NetViewMenus::buildMenus(QMainWindow &window) {
    QMenuBar *bar = window.menuBar();

    m_menuMenu = addMenu(bar, QStringLiteral("Menu"), QStringLiteral("&Menu"));
    m_items.runOnce = addItem(m_menuMenu, QStringLiteral("RunS"), QStringLiteral("Run &Once"));
    m_items.runMonitor = addItem(m_menuMenu, QStringLiteral("RunL"), QStringLiteral("Run &Monitor"));
    m_items.reset = addItem(m_menuMenu, QStringLiteral("Rest"), QStringLiteral("&Reset"));
    m_items.selectAll = addItem(m_menuMenu, QStringLiteral("SelectA"), QStringLiteral("&Select All"));
    m_items.clearAll = addItem(m_menuMenu, QStringLiteral("ClearA"), QStringLiteral("&Clear All"));
    m_items.viewLog = addItem(m_menuMenu, QStringLiteral("ViewL"), QStringLiteral("&View Log"));
    m_items.tools = addItem(m_menuMenu, QStringLiteral("Tool"), QStringLiteral("&Tools"));
    m_items.exit = addItem(m_menuMenu, QStringLiteral("Exit"), QStringLiteral("&Exit"));
    m_items.showInTray = addItem(m_menuMenu, QStringLiteral("MnHide"), QStringLiteral("Show in &Tray"));
    m_items.showInTray->setCheckable(true);
    m_commandActions.insert(MonitorCommand::RunOnceItem, m_items.runOnce);
    m_commandActions.insert(MonitorCommand::RunMonitorItem, m_items.runMonitor);

    QMenu *options = addMenu(bar, QStringLiteral("Options"), QStringLiteral("&Options"));
    m_items.selectHostFile =
        addItem(options, QStringLiteral("SelHostF"), QStringLiteral("Select &Host File"));
    m_items.setup = addItem(options, QStringLiteral("Setup"), QStringLiteral("&Setup"));
    m_commandActions.insert(MonitorCommand::SetupItem, m_items.setup);

    QMenu *font = addMenu(bar, QStringLiteral("font"), QStringLiteral("&Font"));
    m_fontMenu = new FontSizeMenu(font,
                                  {{QStringLiteral("&Small"), 9, QStringLiteral("Sml")},
                                   {QStringLiteral("&Medium"), 10, QStringLiteral("Med")},
                                   {QStringLiteral("&Large"), 11, QStringLiteral("Lrg")}},
                                  10);
    for (int i = 0; i < m_fontMenu->actions().size(); ++i) {
        m_fontItems.append({m_fontMenu->action(i), m_fontMenu->points(i)});
    }

    QMenu *help = addMenu(bar, QStringLiteral("Help"), QStringLiteral("&Help"));
    m_items.about = addItem(help, QStringLiteral("About"), QStringLiteral("&About"));
    m_items.notes = addItem(help, QStringLiteral("Notes"), QStringLiteral("&Notes"));
    m_items.usersGuide = addItem(help, QStringLiteral("Instructions"), QStringLiteral("&Users Guide"));

    m_rcMenu = new QMenu(QStringLiteral("RCMenu"), &window);
    m_rcMenu->setObjectName(QStringLiteral("RCMenu"));
    const struct {
        const char *name;
        const char *caption;
        HostCommand command;
    } hostItems[] = {{"RPing", "Ping", HostCommand::Ping},
                     {"RTrace", "Trace", HostCommand::Trace},
                     {"RTelnet", "Telent", HostCommand::Telnet},
                     {"RARP", "ARP", HostCommand::Arp}};
    for (const auto &item : hostItems) {
        QAction *action =
            addItem(m_rcMenu, QString::fromLatin1(item.name), QString::fromLatin1(item.caption));
        m_hostItems.append({action, item.command});
    }
}

void NetViewMenus::setCommandEnabled(MonitorCommand command, bool enabled) {
    if (command == MonitorCommand::MenuMenu) {
        m_menuMenu->menuAction()->setEnabled(enabled);
        return;
    }
    if (QAction *action = m_commandActions.value(command)) {
        action->setEnabled(enabled);
    }
}

void NetViewMenus::checkFontItem(int points) {
    m_fontMenu->check(points == 9 || points == 11 ? points : 10);
}

}  // namespace kox
