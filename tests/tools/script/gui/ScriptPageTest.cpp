#include "tools/script/gui/ScriptPage.h"

#include "../DeviceEmulator.h"
#include "../FloodConsole.h"
#include "common/SystemClock.h"
#include "common/gui/Twips.h"
#include "probes/SocketControl.h"
#include "store/HostFile.h"
#include "store/MonitorSettings.h"
#include "support/EventLoop.h"
#include "support/HeapInUse.h"
#include "support/ScriptedDialogs.h"
#include "tools/script/ScriptTerminal.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace kox::test {
namespace {

struct LogRow {
    QString code;
    ScanResult result;
};

class ScriptPageTest : public ::testing::Test {
protected:
    ScriptPageTest() : page(ToolContext{Services{clock, dialogs}, settings, writeLog()}) {
        settings.AppPath = dir.path();
        settings.HostFile = dir.filePath(QStringLiteral("Host.dat"));
        // The size of a tool's frame in the Tools window at its first show.
        page.resize(twipsToPixels(QSize(7980 - 350 - 400, 4440 - 1000 - 600), page));
        page.show();
    }

    std::function<void(const QString &, const ScanResult &)> writeLog() {
        return [this](const QString &code, const ScanResult &result) { log.append({code, result}); };
    }
    template <typename T>
    T *child(const char *name) {
        T *found = page.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString writeFile(const QString &name, const QByteArray &content) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        file.close();
        return file.fileName();
    }
    void reload(const QList<HostEntry> &entries) {
        QByteArray content;
        page.clearHosts();
        for (const HostEntry &entry : entries) {
            content += hostEntryLine(entry);
            page.addHost(entry);
        }
        writeFile(QStringLiteral("Host.dat"), content);
    }
    QString screen() { return child<QPlainTextEdit>("rtfTerminalScreen")->toPlainText(); }
    QString status() { return child<QPlainTextEdit>("txtMessages")->toPlainText(); }
    bool connectTo(quint16 port) {
        child<QComboBox>("CboScript")->setEditText(QStringLiteral("127.0.0.1"));
        child<QLineEdit>("txtScriptPort")->setText(QString::number(port));
        child<QPushButton>("cmdConnect")->click();
        return spinUntil([&] { return child<QPushButton>("cmdDisconnect")->isEnabled(); }, 5s);
    }
    // Saves the page as it is drawn when KOX_SCREENSHOT_DIR names a folder.
    void screenshot(const QString &name) {
        const QString folder = qEnvironmentVariable("KOX_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(page.grab().save(QDir(folder).filePath(name)));
        }
    }

    QTemporaryDir dir;
    SystemClock clock;
    // A wait the page's end woke resumes here, before the clock goes.
    PostedEventsDrain drain;
    ScriptedDialogs dialogs;
    MonitorSettings settings;
    QList<LogRow> log;
    ScriptPage page;
};

TEST_F(ScriptPageTest, ShowsItsControlsWithTheirDefaultsAndTips) {
    EXPECT_EQ(page.tab().caption, QStringLiteral("Script-OX"));
    EXPECT_EQ(page.tab().key, QStringLiteral("Script"));
    EXPECT_EQ(page.tab().toolTip, QStringLiteral("Run Scripts to network Devises"));

    const struct {
        const char *name;
        QString text;
        QString toolTip;
        bool enabled;
    } controls[] = {
        {"txtScriptPort", QStringLiteral("23"), QStringLiteral("Set port to connect"), true},
        {"cmdSTClear", QStringLiteral("&Reset"), QString(), true},
        {"cmdConnect", QStringLiteral("&Connect"), QStringLiteral(" Send connection request "), true},
        {"cmdDisconnect", QStringLiteral("&Disconnect"), QStringLiteral(" Disconnect port connection "),
         false},
        {"cmdScriptHost", QStringLiteral("Script &Host"), QStringLiteral(" Send Script to selected Host"),
         true},
        {"cmdGetHost", QStringLiteral("Script &All"), QStringLiteral(" Run Script on multiple selected Host"),
         true},
        {"cmdCHK", QStringLiteral("&Chk ALL"), QStringLiteral(" Select all Host "), true},
        {"cmdUnchk", QStringLiteral("&UnChk ALL"), QStringLiteral(" Unselect all Host "), true},
        {"cmdScriptAll", QStringLiteral("Run Script"), QStringLiteral("Run script on selected Host"), true},
        {"cmdOK", QStringLiteral("&Close"), QStringLiteral(" Close Window"), true},
    };
    for (const auto &c : controls) {
        SCOPED_TRACE(c.name);
        QWidget *widget = child<QWidget>(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->property("text").toString(), c.text);
        EXPECT_EQ(widget->toolTip(), c.toolTip);
        EXPECT_EQ(widget->isEnabled(), c.enabled);
    }
    auto *host = child<QComboBox>("CboScript");
    EXPECT_TRUE(host->isEditable());
    EXPECT_EQ(host->currentText(), QStringLiteral("Host"));
    EXPECT_EQ(host->toolTip(), QStringLiteral(" Select Host to connect to "));
    EXPECT_TRUE(child<QPlainTextEdit>("txtMessages")->isReadOnly());
    EXPECT_TRUE(child<QPlainTextEdit>("rtfTerminalScreen")->isReadOnly());
    EXPECT_FALSE(child<QFrame>("Frame2")->isVisible());
    auto *list = child<QTreeWidget>("ListView3");
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Host"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Description"));

    page.setListFontSize(11);
    EXPECT_EQ(child<QPlainTextEdit>("rtfTerminalScreen")->font().pointSize(), 11);
}

// Keys typed on the display or its picture box reach the device byte for
// byte, one at a time, and are shown only through its echo; nothing is sent
// once disconnected.
TEST_F(ScriptPageTest, TypedKeysReachTheHostByteForByte) {
    DeviceEmulator device;
    ASSERT_TRUE(device.ready());
    ASSERT_TRUE(connectTo(device.port()));
    ASSERT_TRUE(spinUntil([&] { return screen() == QStringLiteral("Router> "); }, 5s));
    EXPECT_EQ(status(),
              QStringLiteral("Connecting to: 127.0.0.1 Port %1\nConnection to the server is successful\n")
                  .arg(device.port()));
    EXPECT_EQ(page.cursor().shape(), Qt::ArrowCursor);

    auto *display = child<QPlainTextEdit>("rtfTerminalScreen");
    auto *picture = child<QFrame>("Picture1");
    QTest::keyClicks(display, QStringLiteral("ab"));
    QTest::keyClick(display, Qt::Key_Left);
    QTest::keyClick(display, Qt::Key_F1);
    QTest::keyClick(display, Qt::Key_Return);
    QTest::keyClick(picture, Qt::Key_Backspace);
    QTest::keyClick(picture, Qt::Key_Escape);
    QTest::keyClick(picture, Qt::Key_Tab);
    QTest::keyClick(picture, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(picture, Qt::Key_Z);
    const QByteArray typed("ab\r\x08\x1b\t\x03z");
    ASSERT_TRUE(spinUntil([&] { return device.received(0) == typed; }, 5s))
        << device.received(0).toHex().data();
    // The echo as a terminal draws it: the CR returns to the line start and
    // the Escape makes the tab and z after it a sequence of its own. The
    // device writes its prompt after the echo of what came in one piece, so
    // the prompt covers the first one or follows the tab.
    const QStringList drawings{QStringLiteral("Router> ab"), QStringLiteral("Router> Router> ")};
    ASSERT_TRUE(spinUntil([&] { return drawings.contains(screen()) && device.received(0) == typed; }, 5s))
        << screen().toStdString();
    spinUntil([] { return false; }, 50ms);
    EXPECT_TRUE(drawings.contains(screen())) << screen().toStdString();

    child<QPushButton>("cmdDisconnect")->click();
    EXPECT_TRUE(status().endsWith(QStringLiteral("Disconnected from server\n")));
    EXPECT_TRUE(child<QPushButton>("cmdConnect")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("cmdDisconnect")->isEnabled());
    QTest::keyClick(display, Qt::Key_Q);
    spinUntil([] { return false; }, 50ms);
    EXPECT_EQ(device.received(0), typed);

    child<QPushButton>("cmdSTClear")->click();
    EXPECT_EQ(status(), QString());
    EXPECT_EQ(screen(), QString());
}

// A console takes back what Backspace erases: typo, two backspaces and pe
// show as "type", and Enter starts the next line with the prompt.
TEST_F(ScriptPageTest, ConsoleEchoOfBackspacesTakesCharactersBack) {
    DeviceEmulator console(QHostAddress::LocalHost, 0, DeviceEmulator::kPrompt,
                           DeviceEmulator::Echo::Console);
    ASSERT_TRUE(console.ready());
    ASSERT_TRUE(connectTo(console.port()));
    ASSERT_TRUE(spinUntil([&] { return screen() == QStringLiteral("Router> "); }, 5s));
    auto *display = child<QPlainTextEdit>("rtfTerminalScreen");
    QTest::keyClicks(display, QStringLiteral("typo"));
    QTest::keyClick(display, Qt::Key_Backspace);
    QTest::keyClick(display, Qt::Key_Backspace);
    QTest::keyClicks(display, QStringLiteral("pe"));
    ASSERT_TRUE(spinUntil([&] { return screen() == QStringLiteral("Router> type"); }, 5s))
        << screen().toStdString();
    QTest::keyClick(display, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return screen() == QStringLiteral("Router> type\nRouter> "); }, 5s))
        << screen().toStdString();
    EXPECT_EQ(console.received(0), QByteArray("typo\b\bpe\r"));
}

// The window's reload fills the host box and the Script All list; the panel's
// buttons tick, untick and close.
TEST_F(ScriptPageTest, ScriptAllPanelListsAndTicksTheHosts) {
    child<QComboBox>("CboScript")->setEditText(QStringLiteral("router"));
    reload({{QStringLiteral("alpha"), QStringLiteral("first")},
            {QStringLiteral("10.0.0.2"), QStringLiteral(".")}});
    auto *host = child<QComboBox>("CboScript");
    ASSERT_EQ(host->count(), 2);
    EXPECT_EQ(host->itemText(1), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(host->currentText(), QStringLiteral("router"));
    auto *list = child<QTreeWidget>("ListView3");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("alpha"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("first"));
    EXPECT_FALSE(page.hostRowTicked(0));

    auto *panel = child<QFrame>("Frame2");
    child<QPushButton>("cmdGetHost")->click();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry().left(), 0);
    EXPECT_LT(panel->width(), page.width());
    child<QPushButton>("cmdCHK")->click();
    EXPECT_TRUE(page.hostRowTicked(0) && page.hostRowTicked(1));
    child<QPushButton>("cmdUnchk")->click();
    EXPECT_FALSE(page.hostRowTicked(0) || page.hostRowTicked(1));

    // A host name longer than the column's first width is shown in full, and
    // the column narrows again for short names after a reload.
    const QAbstractItemView *view = list;
    const auto hostsInFull = [list, view] { return list->columnWidth(0) >= view->sizeHintForColumn(0); };
    const QString longName = QStringLiteral("gateway.branch-office.example.net");
    reload({{QStringLiteral("alpha"), QStringLiteral("first")}, {longName, QStringLiteral("far")}});
    spinUntil(hostsInFull, 1s);
    EXPECT_GT(view->sizeHintForColumn(0), list->header()->defaultSectionSize());
    EXPECT_TRUE(hostsInFull()) << list->columnWidth(0) << " < " << view->sizeHintForColumn(0);
    const int longWidth = list->columnWidth(0);
    reload({{QStringLiteral("alpha"), QStringLiteral("first")}});
    spinUntil([&] { return list->columnWidth(0) < longWidth; }, 1s);
    EXPECT_LT(list->columnWidth(0), longWidth);
    EXPECT_TRUE(hostsInFull()) << list->columnWidth(0) << " < " << view->sizeHintForColumn(0);

    child<QPushButton>("cmdOK")->click();
    EXPECT_FALSE(panel->isVisible());

    page.clearHosts();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(host->count(), 0);
}

// A Script All run through the buttons against two devices: the button reads
// "Stop &All" while it runs, each host gets the script and an ST row; then a
// Script Host over a fresh connection. The page is saved as drawn after each.
TEST_F(ScriptPageTest, ScriptAllAndScriptHostThroughTheButtons) {
    DeviceEmulator router;
    ASSERT_TRUE(router.ready());
    DeviceEmulator core(QHostAddress(QStringLiteral("127.0.0.2")), router.port());
    ASSERT_TRUE(core.ready());
    reload({{QStringLiteral("127.0.0.1"), QStringLiteral("router")},
            {QStringLiteral("127.0.0.2"), QStringLiteral("core switch")}});
    child<QLineEdit>("txtScriptPort")->setText(QString::number(router.port()));
    const QString script = writeFile(QStringLiteral("show.txt"), "show ver\r\nexit\r\n");

    child<QPushButton>("cmdGetHost")->click();
    child<QPushButton>("cmdCHK")->click();
    dialogs.answers.enqueue(Dialogs::Answer::Ok);
    dialogs.fileNames.enqueue(script);
    child<QPushButton>("cmdScriptAll")->click();
    auto *scriptAll = child<QPushButton>("cmdGetHost");
    EXPECT_EQ(scriptAll->text(), QStringLiteral("Stop &All"));
    EXPECT_TRUE(page.running());
    ASSERT_TRUE(spinUntil([&] { return !page.running(); }, 10s));
    EXPECT_EQ(scriptAll->text(), QStringLiteral("Script &All"));
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1].result.Host, QStringLiteral("127.0.0.2"));
    EXPECT_EQ(log[1].result.Status, QStringLiteral("Connected"));
    EXPECT_EQ(router.received(0), "show ver\nexit\n");
    EXPECT_EQ(core.received(0), "show ver\nexit\n");
    EXPECT_TRUE(status().endsWith(QStringLiteral("Run all Complete\n")));
    screenshot(QStringLiteral("script-all.png"));

    child<QPushButton>("cmdOK")->click();
    child<QComboBox>("CboScript")->setEditText(QStringLiteral("127.0.0.1"));
    dialogs.fileNames.enqueue(script);
    child<QPushButton>("cmdScriptHost")->click();
    ASSERT_TRUE(spinUntil([&] { return status().endsWith(QStringLiteral("Script Run\n")); }, 10s));
    ASSERT_TRUE(spinUntil([&] { return screen().endsWith(QStringLiteral("exit\nRouter> ")); }, 5s));
    EXPECT_EQ(router.received(1), "show ver\nexit\n");
    EXPECT_EQ(screen(), QStringLiteral("Router> show ver\nRouter OS Version 12.1\nRouter> exit\nRouter> "));
    EXPECT_TRUE(
        dialogs.texts() ==
        QStringList{QStringLiteral("This will run the script on all selected host. Are you sure you wish to "
                                   "continue")});
    screenshot(QStringLiteral("script-host.png"));

    // The Tools window's reset of the tool.
    page.reset();
    EXPECT_EQ(page.terminal().Winsock4().State(), SocketControl::StateClosed);
    EXPECT_EQ(status(), QString());
    EXPECT_EQ(screen(), QString());
}

// A console that floods the display: whatever the stream, the display, the
// terminal's model and the process hold a bounded amount, and the window
// answers all along (a timer of 20 ms never waits long for its turn).
TEST_F(ScriptPageTest, AFloodingConsoleKeepsTheDisplayBounded) {
    constexpr qint64 kMiB = qint64(1) << 20;
    const struct {
        const char *name;
        QByteArray pattern;
        qint64 total;
    } cases[] = {
        {"one line without end", "x", 256 * kMiB},
        {"a line redrawn over and over", "progress 42%\r", 64 * kMiB},
        {"short lines", "a line of text\r\n", 64 * kMiB},
        {"a sequence that never ends", "\x1b[1;31m\x1b]0;", 64 * kMiB},
    };
    auto *display = child<QPlainTextEdit>("rtfTerminalScreen");
    const qsizetype bound = TerminalScreen::kCapacity + TerminalScreen::kCapacity / 8;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FloodConsole console(c.pattern, c.total, 30s);
        ASSERT_TRUE(console.ready());
        const qint64 before = heapInUse();
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticker;
        ticker.setInterval(20);
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        ASSERT_TRUE(connectTo(console.port()));
        sinceTick.start();
        ticker.start();
        qsizetype largestModel = 0;
        qsizetype largestDocument = 0;
        qint64 largestGrowth = 0;
        const bool ended = spinUntil(
            [&] {
                qsizetype model = 0;
                for (const QString &line : page.terminal().screen().lines()) {
                    model += line.size() + 1;
                }
                largestModel = std::max(largestModel, model);
                largestDocument = std::max<qsizetype>(largestDocument, display->document()->characterCount());
                largestGrowth = std::max(largestGrowth, heapInUse() - before);
                return console.done() && !child<QPushButton>("cmdDisconnect")->isEnabled();
            },
            60s);
        ticker.stop();
        EXPECT_TRUE(ended) << console.sent() << " bytes sent";
        // A slow build (a sanitizer's) may not take the whole flood in the
        // console's time, but many times what the display keeps.
        EXPECT_GE(console.sent(), std::min(c.total, 16 * kMiB));
        EXPECT_LE(largestModel, bound);
        EXPECT_LE(largestDocument, bound);
        EXPECT_LT(largestGrowth, 48 * kMiB);
        EXPECT_LT(longestGap, 1000) << "ms without the window answering";
        child<QPushButton>("cmdSTClear")->click();
        EXPECT_LT(heapInUse() - before, 8 * kMiB) << "kept after Reset";
    }
}

}  // namespace
}  // namespace kox::test
