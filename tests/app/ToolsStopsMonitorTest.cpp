#include "ApplicationFixture.h"

#include "monitor/gui/MonitorTray.h"
#include "monitor/gui/frmSysTray.h"
#include "tools/gui/ToolsWindowHost.h"
#include "tools/gui/frmTools.h"

#include <QLabel>

namespace kox::test {
namespace {

using namespace std::chrono_literals;

const QString kTray = QStringLiteral("Korvane-OX");

struct ToolsCase {
    const char *name;
    const char *ini;          // the settings file
    bool runMonitor;          // Run Monitor waits for its next pass when Tools opens
    bool stops;               // opening Tools stops monitoring and says so
    const char *statusAfter;  // the status line once Tools is open
    friend void PrintTo(const ToolsCase &c, std::ostream *os) { *os << c.name; }
};

// Opening Tools from the Monitor window, with the real run loop on the
// simulated clock: it stops a running Run Monitor and says so in the status
// line, the tray's tip and the event log; with nothing running it says
// nothing; with ToolsKeepsMonitor the passes go on behind the Tools window.
class ToolsStopsMonitor : public ApplicationFixture, public ::testing::WithParamInterface<ToolsCase> {
protected:
    void SetUp() override {
        writeFile(QStringLiteral("Host.dat"), {});
        writeFile(QStringLiteral("Korvane.ini"), GetParam().ini);
        start();
    }
    QString status() const { return view->findChild<QLabel *>(QStringLiteral("Text2"))->text(); }
    QStringList logStatuses() {
        QStringList out;
        for (int row = 0; row < eventLog().size(); ++row) {
            out << eventLog().at(row).Status;
        }
        return out;
    }
};

TEST_P(ToolsStopsMonitor, OpeningToolsSaysWhetherMonitoringStopped) {
    const ToolsCase &c = GetParam();
    if (c.runMonitor) {
        triggerAction(QStringLiteral("RunL"));
        ASSERT_EQ(status(), QStringLiteral("Scans Completed: 1"));
    }
    triggerAction(QStringLiteral("Tools"));
    frmTools *tools = program->tools().window();
    ASSERT_NE(tools, nullptr);
    ASSERT_TRUE(tools->isVisible());
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(status(), QString::fromLatin1(c.statusAfter));
    const QString why = QStringLiteral("Monitoring stopped because Tools opened");
    EXPECT_EQ(logStatuses(), c.stops ? QStringList{why} : QStringList{});
    EXPECT_EQ(program->tray().toolTip(), c.stops ? kTray + QStringLiteral(": ") + why : kTray);

    // An interval and a half later: a stopped run has started no pass, a kept
    // one its second.
    fastForwardUntil(
        clock, [] { return false; }, 90s);
    const bool keeps = c.runMonitor && !c.stops;
    EXPECT_EQ(status(), keeps ? QStringLiteral("Scans Completed: 2") : QString::fromLatin1(c.statusAfter));

    // Back in the Monitor window the status line still tells; the next run
    // takes the word back.
    tools->findChild<QAction *>(QStringLiteral("mnuMonitor"))->trigger();
    ASSERT_TRUE(view->isVisible());
    if (!keeps) {
        EXPECT_EQ(status(), QString::fromLatin1(c.statusAfter));
    }
    triggerAction(QStringLiteral("Stop"));
    triggerAction(QStringLiteral("run1"));
    EXPECT_EQ(status(), QStringLiteral("* Test Completed *"));
    EXPECT_EQ(program->tray().toolTip(), kTray);
    EXPECT_EQ(logStatuses(), c.stops ? QStringList{why} : QStringList{});
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolsStopsMonitor,
    ::testing::Values(ToolsCase{"RunningLoopStops", "[Setup]\r\nRunInt=1\r\n", true, true,
                                "* Monitor Stopped by Tools *"},
                      ToolsCase{"IdleSaysNothing", "[Setup]\r\nRunInt=1\r\nToolsKeepsMonitor=0\r\n", false,
                                false, "* Korvane-OX Waiting *"},
                      ToolsCase{"KeptLoopGoesOn", "[Setup]\r\nRunInt=1\r\nToolsKeepsMonitor=1\r\n", true,
                                false, "Scans Completed: 1"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kox::test
