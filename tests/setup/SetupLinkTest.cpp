#include "setup/gui/SetupLink.h"

#include "alerts/AlertActions.h"
#include "monitor/window/NetViewFixture.h"
#include "setup/gui/FrmSetup.h"
#include "setup/gui/SetupHostFileTab.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kox {
namespace {

struct SilentAlerts final : AlertActions {
    QCoro::Task<> SendEmail() override { co_return; }
    QCoro::Task<> Calling() override { co_return; }
    QCoro::Task<> TestEmail(QString, QString, QString) override { co_return; }
    QCoro::Task<> TestPage(QString, QString) override { co_return; }
};

class SetupLinkTest : public test::NetViewFixture {};

TEST_F(SetupLinkTest, SetupOpensTheDialogAndExitReloadsTheMonitorList) {
    writeHosts({QStringLiteral("alpha"), QStringLiteral("beta")});
    start();
    SilentAlerts alerts;
    FrmSetup *setup = linkSetupDialog(*view, alerts);
    ASSERT_EQ(hosts(), QStringList({"alpha", "beta"}));

    action(QStringLiteral("Setup"))->trigger();
    ASSERT_TRUE(test::fastForwardUntil(
        clock, [&] { return setup->isVisible(); }, std::chrono::minutes(1)));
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

}  // namespace
}  // namespace kox
