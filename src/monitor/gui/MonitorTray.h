#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace kox {

class Dialogs;
class frmSysTray;

// The Monitor window's side of the tray icon: "Show in &Tray" creates and
// removes the icon; the icon's menu and double-clicks bring the window back or
// close it. While the icon exists the window's Exit and close box only hide it.
class MonitorTray : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> showMonitor;       // show the Monitor window and bring it to the front
        std::function<void()> closeMonitor;      // close the Monitor window (its Exit command)
        std::function<void(bool)> setCheckMark;  // the check mark of "Show in &Tray"
    };

    static const QString kNoTrayText;

    MonitorTray(Dialogs &dialogs, QWidget *monitor, Hooks hooks,
                std::function<bool()> trayAvailable = defaultTrayAvailable, QObject *parent = nullptr);
    ~MonitorTray() override;

    // "Show in &Tray" was clicked and its check mark is now `checked`. Where the
    // desktop has no notification area the user is told so and the mark goes off,
    // for a window hidden without an icon could never be brought back.
    QCoro::Task<> showInTray(bool checked);

    // The icon exists: Exit and the close box hide the window instead of ending the program.
    bool active() const;
    // Removes the icon (the Exit path of the program).
    void remove();

    // A balloon at the icon, for a notice no notification service took; false
    // (and nothing shown) while there is no icon.
    bool showMessage(const QString &title, const QString &text);

    // Why monitoring was stopped, shown in the icon's tip after the program's
    // name ("" for none); kept for an icon created later.
    void setStoppedReason(const QString &why);
    // The tip the icon shows, or would show once it is created.
    QString toolTip() const;

    frmSysTray *tray() const { return m_tray; }

    static bool defaultTrayAvailable();

Q_SIGNALS:
    // The user clicked a balloon of showMessage().
    void messageClicked();

private:
    void create();
    void menuClick(const QString &key);

    Dialogs &m_dialogs;
    QPointer<QWidget> m_monitor;
    Hooks m_hooks;
    std::function<bool()> m_trayAvailable;
    QPointer<frmSysTray> m_tray;
    QString m_stoppedReason;
};

}  // namespace kox
