#include "monitor/gui/MonitorTray.h"

#include "common/Dialogs.h"
#include "monitor/gui/frmSysTray.h"

#include <QSystemTrayIcon>
#include <QWidget>

namespace kox {

const QString MonitorTray::kNoTrayText = QStringLiteral(
    "This desktop has no notification area (system tray), so Korvane-OX cannot keep an icon there. "
    "The Monitor window stays open.");

MonitorTray::MonitorTray(Dialogs &dialogs, QWidget *monitor, Hooks hooks, std::function<bool()> trayAvailable,
                         QObject *parent)
    : QObject(parent),
      m_dialogs(dialogs),
      m_monitor(monitor),
      m_hooks(std::move(hooks)),
      m_trayAvailable(std::move(trayAvailable)) {}

MonitorTray::~MonitorTray() {
    delete m_tray.data();
}

bool MonitorTray::defaultTrayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QCoro::Task<> MonitorTray::showInTray(bool checked) {
    if (!checked) {
        remove();
        co_return;
    }
    if (m_tray) {
        co_return;
    }
    if (!m_trayAvailable()) {
        m_hooks.setCheckMark(false);
        co_await m_dialogs.message(m_monitor, kNoTrayText, {}, Dialogs::Icon::Information);
        co_return;
    }
    create();
}

bool MonitorTray::active() const {
    return m_tray && !m_tray->unloaded();
}

void MonitorTray::remove() {
    if (m_tray) {
        m_tray->unload();
        m_tray = nullptr;
    }
}

bool MonitorTray::showMessage(const QString &title, const QString &text) {
    if (!active()) {
        return false;
    }
    m_tray->trayIcon()->showMessage(title, text, QSystemTrayIcon::Warning);
    return true;
}

void MonitorTray::create() {
    m_tray = new frmSysTray(m_monitor ? m_monitor->windowIcon() : QIcon());
    m_tray->AddMenuItem(QStringLiteral("&Open Korvane-OX"), QStringLiteral("open"), true);
    m_tray->AddMenuItem(QStringLiteral("-"), QString(), false);
    m_tray->AddMenuItem(QStringLiteral("&Close"), QStringLiteral("close"), false);
    m_tray->setToolTip(toolTip());

    // The tray host shows the menu on a right click by itself.
    connect(m_tray, &frmSysTray::SysTrayDoubleClick, this, [this](int) { m_hooks.showMonitor(); });
    connect(m_tray, &frmSysTray::MenuClick, this, [this](int, const QString &key) { menuClick(key); });
    connect(m_tray, &frmSysTray::checkMarkWanted, this, [this] { m_hooks.setCheckMark(true); });
    connect(m_tray->trayIcon(), &QSystemTrayIcon::messageClicked, this, &MonitorTray::messageClicked);
}

void MonitorTray::setStoppedReason(const QString &why) {
    // Every reset withdraws the reason: an unchanged tip is not sent again.
    if (why == m_stoppedReason) {
        return;
    }
    m_stoppedReason = why;
    if (m_tray) {
        m_tray->setToolTip(toolTip());
    }
}

QString MonitorTray::toolTip() const {
    const QString name = QStringLiteral("Korvane-OX");
    return m_stoppedReason.isEmpty() ? name : name + QStringLiteral(": ") + m_stoppedReason;
}

void MonitorTray::menuClick(const QString &key) {
    if (key == QLatin1String("open")) {
        m_hooks.showMonitor();
    } else if (key == QLatin1String("close")) {
        // With the icon gone the window's close ends the program.
        m_hooks.setCheckMark(false);
        remove();
        m_hooks.closeMonitor();
    }
}

}  // namespace kox
