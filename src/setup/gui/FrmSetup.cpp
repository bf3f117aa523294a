#include "setup/gui/FrmSetup.h"

#include "common/Dialogs.h"
#include "common/gui/ControlBuilders.h"
#include "common/gui/TabFrame.h"
#include "setup/SetupCommands.h"
#include "setup/gui/SetupGeneralTab.h"
#include "setup/gui/SetupHostFileTab.h"
#include "setup/gui/SetupNotificationTab.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kox {

FrmSetup::FrmSetup(MonitorSettings &settings, Services services, AlertActions &alerts, SecretStore &secrets,
                   QWidget *parent)
    : QDialog(parent), m_settings(settings), m_services(services) {
    setObjectName(QStringLiteral("FrmSetup"));
    setWindowTitle(QStringLiteral("Korvane-OX Setup"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);

    TabStrip1 = new TabFrame(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    m_general = new SetupGeneralTab(TabStrip1);
    m_hostFile = new SetupHostFileTab(settings, services, TabStrip1);
    m_notification = new SetupNotificationTab(alerts, secrets, TabStrip1);
    TabStrip1->addPage(m_general);
    TabStrip1->addPage(m_hostFile);
    TabStrip1->addPage(m_notification);
    m_hostFile->links() = {
        [this] { refresh(); },
        [this] { reinitialiseOnHostTab(); },
        [this] {
            m_notification->uncheckEmailAlert();
            m_general->uncheckRunOnStart();
        },
    };

    cmdRefresh = setupButton(this, QStringLiteral("cmdRefresh"), QStringLiteral("&Refresh Settings"),
                             QStringLiteral(" Restore Saved Settings "));
    CMDSave = setupButton(this, QStringLiteral("CMDSave"), QStringLiteral("&Save"),
                          QStringLiteral(" Save and Apply Settings "));
    cmdApply = setupButton(this, QStringLiteral("cmdApply"), QStringLiteral("&Apply"),
                           QStringLiteral(" Applies Settings  without Saving "));
    cmdExit = setupButton(this, QStringLiteral("cmdExit"), QStringLiteral("E&xit"),
                          QStringLiteral(" Go Back to Korvane-OX Viewer Screen "));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdRefresh);
    buttons->addStretch(1);
    buttons->addWidget(CMDSave);
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TabStrip1);
    layout->addLayout(buttons);
    // A fixed border: the dialog keeps the size its contents need.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdRefresh, &QPushButton::clicked, this, &FrmSetup::refresh);
    connect(cmdApply, &QPushButton::clicked, this, [this] { apply(); });
    connect(CMDSave, &QPushButton::clicked, this, [this] { save(); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::close);
    connect(this, &QDialog::finished, this, [this] {
        m_runs.end();
        m_hostFile->endRuns();
    });
    connect(this, &QDialog::finished, this, &FrmSetup::exited);
}

void FrmSetup::showSetup() {
    // A dialog already open keeps what the user typed; it only comes to the front.
    if (!isVisible()) {
        TabStrip1->showPage(SetupGeneralTab::kKey);
        refresh();
        show();
    }
    raise();
    activateWindow();
}

SetupValues FrmSetup::values() const {
    SetupValues values;
    m_general->readValues(values);
    m_notification->readValues(values);
    return values;
}

void FrmSetup::showValues(const SetupValues &values) {
    m_general->showValues(values);
    m_notification->showValues(values);
}

void FrmSetup::refresh() {
    m_hostFile->showCurrentFile();
    SetupValues shown = values();
    const HostListing listing = SetupCommands(m_settings).refresh(shown);
    m_hostFile->showListing(listing);
    if (listing.opened) {
        showValues(shown);
    }
}

void FrmSetup::reinitialiseOnHostTab() {
    TabStrip1->showPage(SetupGeneralTab::kKey);
    refresh();
    TabStrip1->showPage(SetupHostFileTab::kKey);
}

QCoro::Task<> FrmSetup::apply() {
    SetupValues shown = values();
    const SetupOutcome outcome = SetupCommands(m_settings).apply(shown);
    showValues(shown);
    const RunToken token = m_runs.token();
    co_await m_services.dialogs.message(this, outcome.message);
    if (token && outcome.focusRunInterval) {
        TabStrip1->showPage(SetupGeneralTab::kKey);
        m_general->focusRunInterval();
    }
}

QCoro::Task<> FrmSetup::save() {
    SetupValues shown = values();
    const SetupOutcome outcome = SetupCommands(m_settings).save(shown);
    showValues(shown);
    const RunToken token = m_runs.token();
    // The password goes to the secret store once the file holds the login it
    // belongs to; a store that cannot keep it does not undo the other settings.
    QString passwordMessage;
    if (outcome.written) {
        const SmtpLogin after{m_settings.SMTPserv, m_settings.SMTPuser};
        passwordMessage = co_await m_notification->keepPassword(outcome.loginBefore, after);
        if (!token) {
            co_return;
        }
    }
    co_await m_services.dialogs.message(this, outcome.message);
    if (!token || passwordMessage.isEmpty()) {
        co_return;
    }
    co_await m_services.dialogs.message(this, passwordMessage, {}, Dialogs::Icon::Warning);
}

}  // namespace kox
