#include "ApplicationFixture.h"

#include "monitor/gui/frmAbout.h"

#include <QLabel>
#include <QMenu>
#include <QTcpServer>
#include <QTest>

namespace kox::test {
namespace {

using namespace std::chrono_literals;

quint16 refusedLoopbackPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();  // free again once the server is gone
}

// A real Monitor window in the middle of a TCP pass whose hosts are refused, so
// that every attempt waits out its timeout: the commands that stay enabled work
// while the pass waits, a tick changed meanwhile counts for the hosts not yet
// reached, and Exit ends the program at once.
class PassResponsiveness : public ApplicationFixture {
protected:
    void SetUp() override {
        writeHosts({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")});
        writeFile(QStringLiteral("Korvane.ini"),
                  QStringLiteral("[Setup]\r\nPing=False\r\nLog=True\r\nPortA=%1\r\nPortB=%2\r\n")
                      .arg(refusedLoopbackPort())
                      .arg(refusedLoopbackPort())
                      .toUtf8());
        start();
    }

    QString status() const { return view->findChild<QLabel *>(QStringLiteral("Text2"))->text(); }
    bool untilStatus(const QString &text) {
        return runSimUntil(
            clock, [&] { return status() == text; }, 10s, 5ms);
    }
    void doubleClickRow(int row) {
        const QPoint cell = list()->visualRect(list()->model()->index(row, 1)).center();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, cell);
    }
    bool menuEnabled(const char *name) const {
        return view->findChild<QMenu *>(QString::fromLatin1(name))->menuAction()->isEnabled();
    }
};

TEST_F(PassResponsiveness, CommandsWorkWhileAPassWaitsAndExitEndsItAtOnce) {
    action(QStringLiteral("run1"))->trigger();
    ASSERT_TRUE(untilStatus(QStringLiteral("Now Testing Host #1")));

    // Stop and the menu's Reset end the pass; the run commands wait for its end.
    for (const char *name : {"SelAll", "ClAll", "Log", "Exit1", "SelHostF", "Stop", "Rest"}) {
        EXPECT_TRUE(action(QString::fromLatin1(name))->isEnabled()) << name;
    }
    for (const char *name : {"run1", "Runl", "RunS", "RunL", "Tools", "Setup"}) {
        EXPECT_FALSE(action(QString::fromLatin1(name))->isEnabled()) << name;
    }
    EXPECT_TRUE(menuEnabled("Menu"));
    EXPECT_TRUE(menuEnabled("font"));
    EXPECT_TRUE(menuEnabled("Help"));

    action(QStringLiteral("ClAll"))->trigger();
    EXPECT_EQ(ticks(), (QList<bool>{false, false, false}));
    action(QStringLiteral("SelAll"))->trigger();
    EXPECT_EQ(ticks(), (QList<bool>{true, true, true}));
    doubleClickRow(1);
    EXPECT_EQ(ticks(), (QList<bool>{true, false, true}));
    action(QStringLiteral("Sml"))->trigger();
    EXPECT_DOUBLE_EQ(list()->font().pointSizeF(), 9);
    action(QStringLiteral("About"))->trigger();
    frmAbout *about = view->findChild<frmAbout *>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    about->close();
    // None of it disturbed the pass.
    EXPECT_EQ(status(), QStringLiteral("Now Testing Host #1"));

    // Host 2 was unticked before the pass reached it.
    ASSERT_TRUE(untilStatus(QStringLiteral("Now Testing Host #3")));
    ASSERT_EQ(eventLog().size(), 1);
    EXPECT_EQ(eventLog().at(0).Host, QStringLiteral("127.0.0.1"));

    action(QStringLiteral("Exit1"))->trigger();
    EXPECT_TRUE(programEnded);
    // The pass, woken later, neither tests nor logs nor writes the window.
    const QString statusAtExit = status();
    const RowColour colourAtExit = view->hostList().at(2).colour;
    fastForwardUntil(
        clock, [] { return false; }, 30s);
    EXPECT_EQ(status(), statusAtExit);
    EXPECT_EQ(eventLog().size(), 1);
    EXPECT_EQ(view->hostList().at(2).colour, colourAtExit);
}

}  // namespace
}  // namespace kox::test
