#include "monitor/gui/frmSysTray.h"

#include "monitor/gui/AppIcon.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace kox {

frmSysTray::frmSysTray(const QIcon &icon, QObject *parent)
    : QObject(parent),
      m_trayIcon(new QSystemTrayIcon(this)),
      m_menu(new QMenu),
      m_toolTip(QStringLiteral("Network Monitor and testing tools")),
      m_icon(icon.isNull() ? applicationIcon() : icon) {
    setObjectName(QStringLiteral("Sys Tray Interface"));
    m_menu->setTitle(QStringLiteral("&Popup"));
    m_trayIcon->setIcon(m_icon);
    m_trayIcon->setToolTip(m_toolTip);
    m_trayIcon->setContextMenu(m_menu);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &frmSysTray::activated);
    m_trayIcon->show();
}

frmSysTray::~frmSysTray() {
    m_trayIcon->hide();
    delete m_menu;
}

int frmSysTray::AddMenuItem(const QString &caption, const QString &key, bool isDefault) {
    const int index = m_items.size();
    // A separator keeps no text: the menu would draw it beside the line.
    QAction *action = caption == QLatin1String("-") ? m_menu->addSeparator() : m_menu->addAction(caption);
    action->setData(key);
    // Queued, so that whatever the click leads to (hiding the menu, closing the
    // program) happens after the menu has finished handling the mouse.
    connect(
        action, &QAction::triggered, this, [this, index] { menuTriggered(index); }, Qt::QueuedConnection);
    m_items << action;
    if (isDefault) {
        m_defaultIndex = index;
        m_menu->setDefaultAction(action);
    }
    return index;
}

QString frmSysTray::fitToolTip(const QString &text) {
    if (text.size() <= kToolTipLength) {
        return text;
    }
    int length = kToolTipLength;
    if (text.at(length - 1).isHighSurrogate()) {
        --length;  // never leave half a character
    }
    return text.left(length);
}

void frmSysTray::setToolTip(const QString &text) {
    m_toolTip = fitToolTip(text);
    m_trayIcon->setToolTip(m_toolTip);
}

void frmSysTray::setIconHandle(const QIcon &icon) {
    if (icon.cacheKey() == m_icon.cacheKey()) {
        return;
    }
    m_icon = icon;
    m_trayIcon->setIcon(m_icon);
}

void frmSysTray::ShowMenu() {
    m_menu->popup(QCursor::pos());
    m_menu->activateWindow();
}

void frmSysTray::unload() {
    if (m_unloaded) {
        return;
    }
    m_unloaded = true;
    m_runs.end();
    m_menu->hide();
    m_trayIcon->hide();
    deleteLater();
}

void frmSysTray::mouseEvent(Mouse mouse) {
    if (m_unloaded) {
        return;
    }
    switch (mouse) {
        case Mouse::Move: Q_EMIT SysTrayMouseMove(); break;
        case Mouse::LeftDown: Q_EMIT SysTrayMouseDown(1); break;
        case Mouse::LeftUp: Q_EMIT SysTrayMouseUp(1); break;
        case Mouse::RightDown: Q_EMIT SysTrayMouseDown(2); break;
        case Mouse::RightUp: Q_EMIT SysTrayMouseUp(2); break;
        case Mouse::RightDoubleClick: Q_EMIT SysTrayDoubleClick(2); break;
        case Mouse::LeftDoubleClick: {
            const RunToken token = m_runs.token();
            Q_EMIT SysTrayDoubleClick(1);
            if (token) {
                Q_EMIT checkMarkWanted();
            }
            break;
        }
    }
}

// Tray hosts report whole clicks, not button presses: a click becomes a press
// and a release of its button. They report double-clicks of the left button only.
void frmSysTray::activated(QSystemTrayIcon::ActivationReason reason) {
    const RunToken token = m_runs.token();
    auto press = [&](Mouse down, Mouse up) {
        mouseEvent(down);
        if (token) {
            mouseEvent(up);
        }
    };
    switch (reason) {
        case QSystemTrayIcon::Trigger: press(Mouse::LeftDown, Mouse::LeftUp); break;
        case QSystemTrayIcon::Context: press(Mouse::RightDown, Mouse::RightUp); break;
        case QSystemTrayIcon::DoubleClick: mouseEvent(Mouse::LeftDoubleClick); break;
        case QSystemTrayIcon::MiddleClick:
        case QSystemTrayIcon::Unknown: break;
    }
}

void frmSysTray::menuTriggered(int index) {
    if (m_unloaded) {
        return;
    }
    const RunToken token = m_runs.token();
    Q_EMIT MenuClick(index, m_items.at(index)->data().toString());
    if (token) {
        Q_EMIT checkMarkWanted();
    }
}

}  // namespace kox
