#include "setup/gui/FrmSetup.h"

#include "alerts/AlertActions.h"
#include "common/Dialogs.h"
#include "common/gui/ControlBuilders.h"
#include "desktop/TextEditorLauncher.h"
#include "setup/HostListEditor.h"
#include "setup/HostPathText.h"
#include "setup/SetupCommands.h"
#include "setup/gui/SetupGeneralTab.h"
#include "setup/gui/SetupHostFileTab.h"
#include "setup/gui/SetupNotificationTab.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kox {

namespace {

const QString kHostFileFilter = QStringLiteral("Dat Files (*.dat *.DAT)");

enum Tab { GeneralTab = 0, HostFileTab = 1, NotificationTab = 2 };

}  // namespace

FrmSetup::FrmSetup(MonitorSettings &settings, Services services, AlertActions &alerts, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_services(services), m_alerts(alerts) {
    setObjectName(QStringLiteral("FrmSetup"));
    setWindowTitle(QStringLiteral("Korvane-OX Setup"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);

    TabStrip1 = new QTabWidget(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    general = new SetupGeneralTab(TabStrip1);
    hostFile = new SetupHostFileTab(TabStrip1);
    notification = new SetupNotificationTab(TabStrip1);
    TabStrip1->addTab(general, QStringLiteral("General"));
    TabStrip1->addTab(hostFile, QStringLiteral("Host File"));
    TabStrip1->addTab(notification, QStringLiteral("Error Notification"));
    TabStrip1->setTabToolTip(GeneralTab, QStringLiteral(" Configure 'Run Loop', Log File and Scan Type "));
    TabStrip1->setTabToolTip(HostFileTab, QStringLiteral(" Edit and Save Host List / Host Files "));
    TabStrip1->setTabToolTip(NotificationTab, QStringLiteral(" Configure 'Run Loop' Error Notification "));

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
    connect(this, &QDialog::finished, this, &FrmSetup::exited);
    connect(notification->TestEmail, &QPushButton::clicked, this, [this] { testEmail(); });
    connect(notification->TestCall, &QPushButton::clicked, this, [this] { testPage(); });

    connect(hostFile->CmdAdd, &QPushButton::clicked, hostFile, &SetupHostFileTab::openAddPanel);
    connect(hostFile->cmdCancel, &QPushButton::clicked, hostFile, &SetupHostFileTab::closeAddPanel);
    connect(hostFile->cmdOK, &QPushButton::clicked, this, [this] { addHost(); });
    connect(hostFile->txtHost, &QLineEdit::returnPressed, hostFile->cmdOK, &QPushButton::click);
    connect(hostFile->txtDescription, &QLineEdit::returnPressed, hostFile->cmdOK, &QPushButton::click);
    connect(hostFile->CmdDel, &QPushButton::clicked, this, &FrmSetup::deleteHost);
    connect(hostFile->cmUP, &QPushButton::clicked, this, &FrmSetup::moveUp);
    connect(hostFile->cmdDown, &QPushButton::clicked, this, &FrmSetup::moveDown);
    connect(hostFile->cmdOpenHost, &QPushButton::clicked, this, [this] { selectHostFile(); });
    connect(hostFile->cmdOpenNew, &QPushButton::clicked, this, [this] { createHostFile(); });
    connect(hostFile->cmdSaveHost, &QPushButton::clicked, this, [this] { saveHostFileAs(); });
    connect(hostFile->HostEdit, &QPushButton::clicked, this, [this] { editHostFile(); });
}

void FrmSetup::showSetup() {
    // A dialog already open keeps what the user typed; it only comes to the front.
    if (!isVisible()) {
        TabStrip1->setCurrentIndex(GeneralTab);
        refresh();
        show();
    }
    raise();
    activateWindow();
}

SetupValues FrmSetup::values() const {
    SetupValues values;
    general->read(values);
    notification->read(values);
    return values;
}

void FrmSetup::showValues(const SetupValues &values) {
    general->show(values);
    notification->show(values);
}

void FrmSetup::refresh() {
    hostFile->Label3->setText(shortHostPath(m_settings.HostFile));
    SetupValues shown = values();
    const HostListing listing = SetupCommands(m_settings).refresh(shown);
    hostFile->showListing(listing);
    if (listing.opened) {
        showValues(shown);
    }
}

void FrmSetup::reinitialiseOnHostTab() {
    TabStrip1->setCurrentIndex(GeneralTab);
    refresh();
    TabStrip1->setCurrentIndex(HostFileTab);
}

QCoro::Task<> FrmSetup::apply() {
    SetupValues shown = values();
    const SetupOutcome outcome = SetupCommands(m_settings).apply(shown);
    showValues(shown);
    QPointer<FrmSetup> self(this);
    co_await m_services.dialogs.message(this, outcome.message);
    if (self && outcome.focusRunInterval) {
        TabStrip1->setCurrentIndex(GeneralTab);
        general->TxtRunI->setFocus();
    }
}

QCoro::Task<> FrmSetup::save() {
    SetupValues shown = values();
    const SetupOutcome outcome = SetupCommands(m_settings).save(shown);
    showValues(shown);
    co_await m_services.dialogs.message(this, outcome.message);
}

QCoro::Task<> FrmSetup::testEmail() {
    co_await m_alerts.TestEmail(notification->TxtMail->text(), notification->txtSMTP->text(),
                                notification->txtSMTPP->text());
}

QCoro::Task<> FrmSetup::testPage() {
    co_await m_alerts.TestPage(notification->txtPageNo->text(), notification->TxtCom->text());
}

QCoro::Task<> FrmSetup::addHost() {
    HostListEditor editor(m_settings);
    const auto outcome = editor.add(hostFile->txtHost->text(), hostFile->txtDescription->text());
    using Result = HostListEditor::AddResult;
    if (outcome.result == Result::Added) {
        const HostListing listing = editor.list();
        hostFile->showListing(listing);
        hostFile->selectRow(listing.count() - 1);
        // Only the dialog's boxes: the running settings change on Apply or Save.
        notification->ChkMail->setChecked(false);
        general->Chk1Run->setChecked(false);
        hostFile->clearAddPanel();
        hostFile->txtHost->setFocus();
        co_return;
    }
    QPointer<FrmSetup> self(this);
    co_await m_services.dialogs.message(this, outcome.message, outcome.title);
    if (!self) {
        co_return;
    }
    if (outcome.result == Result::NotWritten) {
        hostFile->showListing(editor.list());
    }
    (outcome.result == Result::DescriptionNotStorable ? hostFile->txtDescription : hostFile->txtHost)
        ->setFocus();
}

void FrmSetup::deleteHost() {
    HostListEditor editor(m_settings);
    if (hostFile->selectedRow() >= 0) {
        editor.remove(hostFile->selectedText());
    }
    hostFile->showListing(editor.list());
}

void FrmSetup::moveUp() {
    const int row = hostFile->selectedRow();
    const auto result = HostListEditor(m_settings).moveUp(row);
    if (result == HostListEditor::MoveResult::Nothing) {
        return;
    }
    refresh();
    if (result == HostListEditor::MoveResult::Moved) {
        hostFile->selectRow(row - 1);
    }
}

void FrmSetup::moveDown() {
    const int row = hostFile->selectedRow();
    const auto result = HostListEditor(m_settings).moveDown(row, hostFile->LstHost->count());
    if (result == HostListEditor::MoveResult::Nothing) {
        return;
    }
    refresh();
    if (result == HostListEditor::MoveResult::Moved) {
        hostFile->selectRow(row + 1);
    }
}

QCoro::Task<> FrmSetup::selectHostFile() {
    QPointer<FrmSetup> self(this);
    const QString path = co_await m_services.dialogs.openFileName(this, QStringLiteral("Select Host File"),
                                                                  m_settings.AppPath, kHostFileFilter);
    if (!self || path.isEmpty()) {
        co_return;
    }
    HostListEditor(m_settings).select(path);
    reinitialiseOnHostTab();
}

QCoro::Task<> FrmSetup::createHostFile() {
    QPointer<FrmSetup> self(this);
    // A save-mode chooser, because the user types the name of a file that need
    // not exist yet.
    const QString path = co_await m_services.dialogs.saveFileName(
        this, QStringLiteral("Create New Host File"), m_settings.AppPath, kHostFileFilter,
        /*confirmReplace=*/false);
    if (!self || path.isEmpty()) {
        co_return;
    }
    const QString failure = HostListEditor(m_settings).createNew(path);
    if (!failure.isEmpty()) {
        co_await m_services.dialogs.message(this, failure);
        co_return;
    }
    reinitialiseOnHostTab();
    hostFile->Label3->setText(path);
}

QCoro::Task<> FrmSetup::saveHostFileAs() {
    QPointer<FrmSetup> self(this);
    const QString path = co_await m_services.dialogs.saveFileName(this, QStringLiteral("Save Host File As"),
                                                                  m_settings.AppPath, kHostFileFilter);
    if (!self || path.isEmpty()) {
        co_return;
    }
    const auto outcome = HostListEditor(m_settings).saveAs(path);
    if (!outcome.message.isEmpty()) {
        co_await m_services.dialogs.message(this, outcome.message);
        co_return;
    }
    reinitialiseOnHostTab();
}

QCoro::Task<> FrmSetup::editHostFile() {
    if (!TextEditorLauncher::open(m_settings.HostFile)) {
        co_await m_services.dialogs.message(this, QStringLiteral(" File not found "));
    }
}

}  // namespace kox
