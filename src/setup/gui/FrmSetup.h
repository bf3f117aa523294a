#pragma once

#include "common/Services.h"
#include "setup/SetupValues.h"
#include "store/MonitorSettings.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

class QPushButton;
class QTabWidget;

namespace kox {

class AlertActions;
class SetupGeneralTab;
class SetupHostFileTab;
class SetupNotificationTab;

// The Setup dialog: edits the running settings, the settings file and the host
// list. It is not modal; the Monitor window stays usable while it is open.
class FrmSetup : public QDialog {
    Q_OBJECT
public:
    FrmSetup(MonitorSettings &settings, Services services, AlertActions &alerts, QWidget *parent = nullptr);

    // Opening: the General tab in front, the settings and host list loaded from
    // their files, the dialog shown and raised. An open dialog is only raised.
    void showSetup();

    SetupValues values() const;
    void showValues(const SetupValues &values);

    QTabWidget *TabStrip1;
    SetupGeneralTab *general;
    SetupHostFileTab *hostFile;
    SetupNotificationTab *notification;
    QPushButton *cmdRefresh;
    QPushButton *CMDSave;
    QPushButton *cmdApply;
    QPushButton *cmdExit;

Q_SIGNALS:
    // The dialog has been closed (Exit, the close box or Escape): the Monitor
    // window resets and reloads its host list.
    void exited();

private:
    void refresh();
    void reinitialiseOnHostTab();
    QCoro::Task<> apply();
    QCoro::Task<> save();
    QCoro::Task<> testEmail();
    QCoro::Task<> testPage();

    QCoro::Task<> addHost();
    void deleteHost();
    void moveUp();
    void moveDown();
    QCoro::Task<> selectHostFile();
    QCoro::Task<> createHostFile();
    QCoro::Task<> saveHostFileAs();
    QCoro::Task<> editHostFile();

    MonitorSettings &m_settings;
    Services m_services;
    AlertActions &m_alerts;
};

}  // namespace kox
