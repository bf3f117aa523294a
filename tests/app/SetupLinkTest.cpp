#include "ApplicationFixture.h"

#include "probes/Resolver.h"
#include "setup/gui/FrmSetup.h"
#include "support/Await.h"
#include "support/EventLoop.h"
#include "support/HostsFile.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>

#include <optional>

namespace kox::test {
namespace {

// The Setup dialog in the program: opened by the Monitor window's Setup
// command, and its Exit resets the Monitor window.
class SetupLinkTest : public ApplicationFixture {
protected:
    FrmSetup *open() {
        start();
        FrmSetup *setup = &program->setup();
        action(QStringLiteral("Setup"))->trigger();
        EXPECT_TRUE(fastForwardUntil(
            clock, [&] { return setup->isVisible(); }, std::chrono::minutes(1)));
        return setup;
    }
    template <typename T>
    T *control(const FrmSetup *setup, const char *name) {
        T *found = setup->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

TEST_F(SetupLinkTest, SetupOpensTheDialogAndExitReloadsTheMonitorList) {
    writeHosts({QStringLiteral("alpha"), QStringLiteral("beta")});
    FrmSetup *setup = open();
    ASSERT_EQ(hosts(), QStringList({"alpha", "beta"}));
    EXPECT_FALSE(setup->isModal());
    EXPECT_EQ(setup->parentWidget(), view);
    auto *list = control<QListWidget>(setup, "LstHost");
    EXPECT_EQ(list->count(), 2);

    control<QLineEdit>(setup, "txtHost")->setText(QStringLiteral("gamma"));
    control<QPushButton>(setup, "cmdOK")->click();
    list->setCurrentRow(2);
    control<QPushButton>(setup, "cmUP")->click();
    // The Monitor list is a snapshot until the dialog is left.
    EXPECT_EQ(hosts(), QStringList({"alpha", "beta"}));

    control<QPushButton>(setup, "cmdExit")->click();
    EXPECT_FALSE(setup->isVisible());
    ASSERT_TRUE(fastForwardUntil(
        clock, [&] { return hosts().size() == 3; }, std::chrono::minutes(1)));
    EXPECT_EQ(hosts(), QStringList({"alpha", "gamma", "beta"}));
}

TEST_F(SetupLinkTest, TestCommandsRefuseTextsThatAreNotWholeNumbers) {
    writeHosts({QStringLiteral("alpha")});
    FrmSetup *setup = open();
    const MonitorSettings before = settings();
    control<QLineEdit>(setup, "txtSMTPP")->setText(QStringLiteral("25x"));
    control<QLineEdit>(setup, "TxtMail")->setText(QStringLiteral("changed@example.org"));
    control<QPushButton>(setup, "TestEmail")->click();
    control<QLineEdit>(setup, "TxtCom")->setText(QStringLiteral("x"));
    control<QLineEdit>(setup, "txtPageNo")->setText(QStringLiteral("999"));
    control<QPushButton>(setup, "TestCall")->click();
    ASSERT_TRUE(fastForwardUntil(
        clock, [&] { return dialogs.shown.size() >= 2; }, std::chrono::minutes(1)));
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("whole number")))
        << dialogs.shown[0].text.toStdString();
    EXPECT_TRUE(dialogs.shown[1].text.contains(QStringLiteral("whole number")))
        << dialogs.shown[1].text.toStdString();
    EXPECT_EQ(settings().SMTPml, before.SMTPml);
    EXPECT_EQ(settings().MyName, before.MyName);
    EXPECT_EQ(settings().ComP, before.ComP);
    EXPECT_EQ(settings().Dial, before.Dial);
}

// The order host names are resolved in reaches the program's one resolver
// from the settings file at start-up and from Setup's Apply.
TEST_F(SetupLinkTest, StartUpAndApplyHandTheAddressFamilyOrderToTheResolver) {
    const auto restore = qScopeGuard([] { setAddrFamily(AddrFamily::V4First); });
    writeHosts({QStringLiteral("dual.kox.test")});
    writeFile(QStringLiteral("Korvane.ini"), "[Setup]\r\nAddrFamily=6\r\n");
    const auto lookup = [this] {
        std::optional<QString> found;
        auto keeper = storeInto(GetIPFromHostName(QStringLiteral("dual.kox.test")), &found);
        EXPECT_TRUE(spinUntil([&] { return found.has_value(); }, std::chrono::seconds(10)));
        return found.value_or(QString());
    };
    withHostsFile(QStringLiteral("127.0.0.77 dual.kox.test\nfd00:77::77 dual.kox.test\n"), [&] {
        FrmSetup *setup = open();
        EXPECT_EQ(currentAddrFamily(), AddrFamily::V6Only);
        EXPECT_EQ(lookup(), QStringLiteral("fd00:77::77"));
        auto *choice = control<QComboBox>(setup, "CboAddrFamily");
        EXPECT_EQ(choice->currentText(), QStringLiteral("IPv6 Only"));
        choice->setCurrentIndex(choice->findText(QStringLiteral("IPv4 First, then IPv6")));
        control<QPushButton>(setup, "cmdApply")->click();
        EXPECT_EQ(currentAddrFamily(), AddrFamily::V4First);
        EXPECT_EQ(lookup(), QStringLiteral("127.0.0.77"));
        QFile ini(dir.filePath(QStringLiteral("Korvane.ini")));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_EQ(ini.readAll(), QByteArray("[Setup]\r\nAddrFamily=6\r\n")) << "Apply writes nothing";
    });
}

}  // namespace
}  // namespace kox::test
