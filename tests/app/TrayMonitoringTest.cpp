#include "ApplicationFixture.h"

#include <QLabel>

namespace kox::test {
namespace {

// With the tray icon on, Exit and the close box put the Monitor window away,
// and Run Monitor goes on starting passes at its interval.
class TrayMonitoring : public ApplicationFixture {
protected:
    void SetUp() override {
        writeFile(QStringLiteral("Host.dat"), {});
        writeFile(QStringLiteral("Korvane.ini"), "[Setup]\r\nRunInt=1\r\n");
        start();
    }
    QString status() const { return view->findChild<QLabel *>(QStringLiteral("Text2"))->text(); }
    bool waitForStatus(const QString &text) {
        return fastForwardUntil(
            clock, [&] { return status() == text; }, std::chrono::minutes(2));
    }
};

TEST_F(TrayMonitoring, PassesGoOnWhileTheWindowIsInTheTray) {
    triggerAction(QStringLiteral("RunL"));
    ASSERT_EQ(status(), QStringLiteral("Scans Completed: 1"));
    view->setShowInTrayChecked(true);

    triggerAction(QStringLiteral("Exit"));
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(waitForStatus(QStringLiteral("Scans Completed: 2")));

    view->show();
    view->close();  // the close box
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(waitForStatus(QStringLiteral("Scans Completed: 3")));
    EXPECT_FALSE(programEnded);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

}  // namespace
}  // namespace kox::test

namespace kox::test {
namespace {

// The tray menu's "Close" takes the check mark off and closes the window,
// which may be hidden in the tray at the time: the program must still end.
TEST_F(TrayMonitoring, CloseFromTheTrayEndsTheProgramWhileTheWindowIsHidden) {
    triggerAction(QStringLiteral("RunL"));
    view->setShowInTrayChecked(true);
    triggerAction(QStringLiteral("Exit"));
    ASSERT_FALSE(view->isVisible());

    view->setShowInTrayChecked(false);
    view->close();
    EXPECT_TRUE(programEnded);
}

}  // namespace
}  // namespace kox::test
