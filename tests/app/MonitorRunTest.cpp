#include "ApplicationFixture.h"

#include <QLabel>
#include <QMenu>
#include <QTcpServer>

namespace kox::test {
namespace {

// The window with its own pass engine and run loop, on an empty host file so
// that no host is checked.
class NetViewRun : public ApplicationFixture {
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
    EXPECT_EQ(settings().Schedule, 2);
    EXPECT_EQ(status(), QStringLiteral("Scans Completed: 1"));
    EXPECT_TRUE(nextScan()->isVisibleTo(view));
    EXPECT_EQ(nextScan()->text(), QStringLiteral(" Next Scan in < 5 Minutes"));
    EXPECT_FALSE(action(QStringLiteral("run1"))->isEnabled());

    triggerAction(QStringLiteral("Stop"));
    EXPECT_EQ(status(), QStringLiteral("* Korvane-OX Waiting *"));
    EXPECT_FALSE(nextScan()->isVisibleTo(view));
    EXPECT_TRUE(action(QStringLiteral("run1"))->isEnabled());
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

}  // namespace
}  // namespace kox::test

namespace kox::test {
namespace {

quint16 closedLoopbackPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();  // free again once the server is gone
}

// Select Host File stays enabled during a pass: choosing another file resets the
// list under the pass, which then stops testing and ends without a message.
TEST_F(NetViewRun, SelectingAHostFileDuringAPassStopsThePassQuietly) {
    writeHosts({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")});
    writeHosts({QStringLiteral("127.0.0.9"), QStringLiteral("127.0.0.8")}, QStringLiteral("Other.dat"));
    writeFile(QStringLiteral("Korvane.ini"),
              QStringLiteral("[Setup]\r\nPing=False\r\nLog=True\r\nPortA=%1\r\nPortB=%2\r\n")
                  .arg(closedLoopbackPort())
                  .arg(closedLoopbackPort())
                  .toUtf8());
    start();
    ASSERT_EQ(hosts().size(), 3);

    action(QStringLiteral("run1"))->trigger();
    // The first host's refused attempts each wait out the 2000 ms timeout.
    ASSERT_TRUE(runSimUntil(
        clock, [&] { return status() == QStringLiteral("Now Testing Host #1"); }, std::chrono::seconds(1)));
    dialogs.fileNames.enqueue(path(QStringLiteral("Other.dat")));
    action(QStringLiteral("SelHostF"))->trigger();
    ASSERT_TRUE(runSimUntil(
        clock, [&] { return action(QStringLiteral("run1"))->isEnabled(); }, std::chrono::seconds(30),
        std::chrono::milliseconds(5)));
    fastForwardUntil(
        clock, [] { return false; }, std::chrono::seconds(30));

    EXPECT_EQ(hosts(), (QStringList{QStringLiteral("127.0.0.9"), QStringLiteral("127.0.0.8")}));
    EXPECT_EQ(settings().HostFile, path(QStringLiteral("Other.dat")));
    EXPECT_EQ(status(), QStringLiteral("* Korvane-OX Waiting *"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    for (int row = 0; row < eventLog().size(); ++row) {
        EXPECT_EQ(eventLog().at(row).Host, QStringLiteral("127.0.0.1"));  // nobody after the first host
    }
    EXPECT_TRUE(view->findChild<QMenu *>(QStringLiteral("Menu"))->isEnabled());
}

}  // namespace
}  // namespace kox::test
