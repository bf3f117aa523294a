#include "setup/gui/SetupLink.h"

#include "alerts/gui/Alerts.h"
#include "alerts/gui/SMTPMail.h"
#include "alerts/gui/TestDialer.h"
#include "monitor/gui/NetViewFixture.h"
#include "setup/gui/FrmSetup.h"
#include "setup/gui/SetupHostFileTab.h"
#include "setup/gui/SetupNotificationTab.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kox {
namespace {

class SetupLinkTest : public test::NetViewFixture {
protected:
    FrmSetup *open() {
        start();
        alerts = std::make_unique<Alerts>(
            services, settings, eventLog, [] {}, view.get());
        FrmSetup *setup = linkSetupDialog(*view, *alerts);
        action(QStringLiteral("Setup"))->trigger();
        EXPECT_TRUE(test::fastForwardUntil(
            clock, [&] { return setup->isVisible(); }, std::chrono::minutes(1)));
        return setup;
    }
    std::unique_ptr<Alerts> alerts;
};

TEST_F(SetupLinkTest, SetupOpensTheDialogAndExitReloadsTheMonitorList) {
    writeHosts({QStringLiteral("alpha"), QStringLiteral("beta")});
    FrmSetup *setup = open();
    ASSERT_EQ(hosts(), QStringList({"alpha", "beta"}));
    EXPECT_FALSE(setup->isModal());
    EXPECT_EQ(setup->hostFile->LstHost->count(), 2);

    setup->hostFile->txtHost->setText(QStringLiteral("gamma"));
    setup->hostFile->cmdOK->click();
    setup->hostFile->selectRow(2);
    setup->hostFile->cmUP->click();
    // The Monitor list is a snapshot until the dialog is left.
    EXPECT_EQ(hosts(), QStringList({"alpha", "beta"}));

    setup->cmdExit->click();
    EXPECT_FALSE(setup->isVisible());
    ASSERT_TRUE(test::fastForwardUntil(
        clock, [&] { return hosts().size() == 3; }, std::chrono::minutes(1)));
    EXPECT_EQ(hosts(), QStringList({"alpha", "gamma", "beta"}));
}

TEST_F(SetupLinkTest, TestCommandsRefuseTextsThatAreNotWholeNumbers) {
    writeHosts({QStringLiteral("alpha")});
    FrmSetup *setup = open();
    const MonitorSettings before = settings;
    setup->notification->txtSMTPP->setText(QStringLiteral("25x"));
    setup->notification->TxtMail->setText(QStringLiteral("changed@example.org"));
    setup->notification->TestEmail->click();
    setup->notification->TxtCom->setText(QStringLiteral("x"));
    setup->notification->txtPageNo->setText(QStringLiteral("999"));
    setup->notification->TestCall->click();
    ASSERT_TRUE(test::fastForwardUntil(
        clock, [&] { return dialogs.shown.size() >= 2; }, std::chrono::minutes(1)));
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("whole number")))
        << dialogs.shown[0].text.toStdString();
    EXPECT_TRUE(dialogs.shown[1].text.contains(QStringLiteral("whole number")))
        << dialogs.shown[1].text.toStdString();
    EXPECT_EQ(settings.SMTPml, before.SMTPml);
    EXPECT_EQ(settings.MyName, before.MyName);
    EXPECT_EQ(settings.ComP, before.ComP);
    EXPECT_EQ(settings.Dial, before.Dial);
}

}  // namespace
}  // namespace kox
