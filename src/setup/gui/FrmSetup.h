#pragma once

#include "common/RunSource.h"
#include "common/Services.h"
#include "setup/SetupValues.h"
#include "store/MonitorSettings.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

class QPushButton;

namespace kox {

class AlertActions;
class SecretStore;
class SetupGeneralTab;
class SetupHostFileTab;
class SetupNotificationTab;
class TabFrame;
struct MonitorSettings;

// The Setup dialog: edits the running settings, the settings file and the host
// list. It is not modal; the Monitor window stays usable while it is open. The
// dialog holds its three tabs and the commands below them (Refresh, Save,
// Apply, Exit); each tab handles its own commands. Closing the dialog ends
// the commands still waiting on a message or a chooser.
class FrmSetup : public QDialog {
    Q_OBJECT
public:
    // `secrets` keeps the SMTP password that Save is given; it outlives the dialog.
    FrmSetup(MonitorSettings &settings, Services services, AlertActions &alerts, SecretStore &secrets,
             QWidget *parent = nullptr);

    // Opening: the General tab in front, the settings and host list loaded from
    // their files, the dialog shown and raised. An open dialog is only raised.
    void showSetup();

    // The commands below the tabs, as their buttons run them.
    QCoro::Task<> apply();
    QCoro::Task<> save();

Q_SIGNALS:
    // The dialog has been closed (Exit, the close box or Escape): the Monitor
    // window resets and reloads its host list.
    void exited();

private:
    SetupValues values() const;
    void showValues(const SetupValues &values);
    void refresh();
    void reinitialiseOnHostTab();

    MonitorSettings &m_settings;
    Services m_services;

    TabFrame *TabStrip1;
    SetupGeneralTab *m_general;
    SetupHostFileTab *m_hostFile;
    SetupNotificationTab *m_notification;
    QPushButton *cmdRefresh;
    QPushButton *CMDSave;
    QPushButton *cmdApply;
    QPushButton *cmdExit;

    RunSource m_runs;
};

}  // namespace kox
