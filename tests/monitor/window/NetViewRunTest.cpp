#include "NetViewFixture.h"

#include <QLabel>

namespace kox::test {
namespace {

// The window with its own pass engine and run loop, on an empty host file so
// that no host is checked.
class NetViewRun : public NetViewFixture {
protected:
    void SetUp() override {
        writeFile(QStringLiteral("Host.dat"), {});
        writeFile(QStringLiteral("Korvane.ini"), "[Setup]\r\nRunInt=5\r\n");
        start();
    }
    QString status() const { return view->findChild<QLabel *>(QStringLiteral("Text2"))->text(); }
    QLabel *nextScan() const { return view->findChild<QLabel *>(QStringLiteral("Label35")); }
};

TEST_F(NetViewRun, RunOnceRunMonitorAndStopDriveTheRealPassAndLoop) {
    triggerAction(QStringLiteral("run1"));
    EXPECT_EQ(status(), QStringLiteral("* Test Completed *"));
    for (const char *name : {"run1", "Runl", "Stop", "Tools", "RunS", "RunL", "Setup"}) {
        EXPECT_TRUE(action(QString::fromLatin1(name))->isEnabled()) << name;
    }

    triggerAction(QStringLiteral("RunL"));
    EXPECT_EQ(settings.Schedule, 2);
    EXPECT_EQ(status(), QStringLiteral("Scans Completed: 1"));
    EXPECT_TRUE(nextScan()->isVisibleTo(view.get()));
    EXPECT_EQ(nextScan()->text(), QStringLiteral(" Next Scan in < 5 Minutes"));
    EXPECT_FALSE(action(QStringLiteral("run1"))->isEnabled());

    triggerAction(QStringLiteral("Stop"));
    EXPECT_EQ(status(), QStringLiteral("* Korvane-OX Waiting *"));
    EXPECT_FALSE(nextScan()->isVisibleTo(view.get()));
    EXPECT_TRUE(action(QStringLiteral("run1"))->isEnabled());
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

}  // namespace
}  // namespace kox::test
