#include "tools/script/ScriptTerminal.h"

#include "DeviceEmulator.h"
#include "common/SimClock.h"
#include "probes/SocketControl.h"
#include "store/HostFile.h"
#include "store/MonitorSettings.h"
#include "support/EventLoop.h"
#include "support/HeapInUse.h"
#include "support/NetNs.h"
#include "support/ScriptedDialogs.h"
#include "tools/script/ScriptPanel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace kox::test {
namespace {

const QString kLoopback = QStringLiteral("127.0.0.1");
const QString kScriptRun = QStringLiteral("Script Run\r\n");
const QString kNoScript = QStringLiteral("Unable to open script file");
const QString kRunAllQuestion =
    QStringLiteral("This will run the script on all selected host. Are you sure you wish to continue");

// The tab as plain fields.
class TestPanel final : public ScriptPanel {
public:
    QWidget *dialogParent() override { return nullptr; }
    QString host = kLoopback;
    QString port = QStringLiteral("23");
    QMap<ScriptButton, bool> enabled{
        {ScriptButton::Connect, true}, {ScriptButton::Disconnect, false}, {ScriptButton::ScriptAll, true}};
    QStringList captions;
    QString status;
    QString screen;
    bool busy = false;
    int focused = 0;
    QList<bool> ticked;

    QString hostText() const override { return host; }
    void setHostText(const QString &text) override { host = text; }
    QString portText() const override { return port; }
    void setButtonEnabled(ScriptButton button, bool on) override { enabled[button] = on; }
    void setScriptAllCaption(const QString &caption) override { captions << caption; }
    void Write2StatusBox(const QString &text) override { status += text; }
    void clearStatus() override { status.clear(); }
    int bells = 0;
    void writeScreen(qsizetype fromLine, const QString &text) override {
        QStringList lines = screen.split(QLatin1Char('\n')).mid(0, fromLine);
        lines << text;
        screen = lines.join(QLatin1Char('\n'));
    }
    void bell() override { ++bells; }
    void setBusy(bool on) override { busy = on; }
    void focusTerminal() override { ++focused; }
    int hostRowCount() const override { return static_cast<int>(ticked.size()); }
    bool hostRowTicked(int row) const override { return ticked.value(row); }

    // The state after a disconnect: Connect and Script All given back.
    bool idle() const {
        return enabled[ScriptButton::Connect] && enabled[ScriptButton::ScriptAll] &&
               !enabled[ScriptButton::Disconnect] && !busy;
    }
};

struct LogRow {
    QString code;
    ScanResult result;
};

QCoro::Task<> markDone(QCoro::Task<> task, bool *done) {
    co_await std::move(task);
    *done = true;
}

// The terminal with its tab, clock, dialogs, files and tools log.
struct Rig {
    QTemporaryDir dir;
    SimClock clock;
    ScriptedDialogs dialogs;
    MonitorSettings settings;
    QList<LogRow> log;
    TestPanel panel;
    std::unique_ptr<ScriptTerminal> terminal;

    Rig() {
        settings.AppPath = dir.path();
        settings.HostFile = dir.filePath(QStringLiteral("Host.dat"));
        const auto writeLog = [this](const QString &code, const ScanResult &result) {
            log.append({code, result});
        };
        terminal = std::make_unique<ScriptTerminal>(
            panel, ToolContext{Services{clock, dialogs}, settings, writeLog});
    }
    int state() { return terminal->Winsock4().State(); }
    QString writeFile(const QString &name, const QByteArray &content) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        file.close();
        return file.fileName();
    }
    // Runs a command to its end: the simulated clock moves 10 ms per
    // millisecond of real time, so loopback peers answer long before a
    // connection wait of 3 s runs out.
    bool finish(QCoro::Task<> task, Millis simLimit = 20s) {
        bool done = false;
        markDone(std::move(task), &done);
        return pacedSimUntil(
            clock, [&] { return done; }, simLimit);
    }
    bool connectTo(quint16 port) {
        panel.host = kLoopback;
        panel.port = QString::number(port);
        return finish(terminal->Connect()) &&
               pacedSimUntil(
                   clock, [this] { return state() == SocketControl::StateConnected; }, 5s);
    }
    QStringList logStatuses() const {
        QStringList statuses;
        for (const LogRow &row : log) {
            statuses << row.result.Status;
        }
        return statuses;
    }
};

// Whether the process holds the file at `path` open.
bool holdsOpen(const QString &path) {
    const QString file = QFileInfo(path).canonicalFilePath();
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : descriptors.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(descriptors.filePath(fd)).symLinkTarget() == file) {
            return true;
        }
    }
    return false;
}

quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The socket events against a device: the connection, its data (every LF
// shown as CR LF) and the device hanging up.
TEST(ScriptTerminal, ShowsWhatTheHostSendsUntilItHangsUp) {
    DeviceEmulator device(QHostAddress::LocalHost, 0, QByteArray());
    ASSERT_TRUE(device.ready());
    Rig rig;
    rig.panel.status = QStringLiteral("old\r\n");
    rig.panel.screen = QStringLiteral("old");
    rig.panel.port = QString::number(device.port());

    bool done = false;
    markDone(rig.terminal->Connect(), &done);
    EXPECT_TRUE(rig.panel.busy);
    EXPECT_FALSE(rig.panel.enabled[ScriptButton::Connect]);
    EXPECT_FALSE(rig.panel.enabled[ScriptButton::ScriptAll]);
    EXPECT_EQ(rig.panel.screen, QString());
    EXPECT_EQ(rig.panel.focused, 1);
    const QString connecting = QStringLiteral("Connecting to: 127.0.0.1 Port ") + rig.panel.port + "\r\n";
    EXPECT_EQ(rig.panel.status, connecting);

    ASSERT_TRUE(pacedSimUntil(
        rig.clock, [&] { return rig.state() == SocketControl::StateConnected && done; }, 5s));
    EXPECT_EQ(rig.panel.status, connecting + QStringLiteral("Connection to the server is successful\r\n"));
    EXPECT_TRUE(rig.panel.enabled[ScriptButton::Disconnect]);
    EXPECT_TRUE(rig.panel.busy) << "the busy pointer stays until the first data";

    device.send("a\nb");
    ASSERT_TRUE(spinUntil([&] { return rig.terminal->screenText() == QStringLiteral("a\nb"); }, 5s));
    EXPECT_EQ(rig.panel.screen, QStringLiteral("a\nb"));
    EXPECT_FALSE(rig.panel.busy);
    device.send("\r\n");
    ASSERT_TRUE(spinUntil([&] { return rig.terminal->screenText() == QStringLiteral("a\nb\n"); }, 5s));
    EXPECT_EQ(rig.panel.screen, QStringLiteral("a\nb\n"));

    device.hangUp();
    ASSERT_TRUE(spinUntil([&] { return rig.state() == SocketControl::StateClosed; }, 5s));
    EXPECT_TRUE(rig.panel.status.endsWith(QStringLiteral("successful\r\nDisconnected from server\r\n")));
    EXPECT_TRUE(rig.panel.idle());
}

// The terminal on a device at ::1, typed with or without brackets: the host
// as typed in the status box, the connection, the device's data and its
// hanging up, as over IPv4.
TEST(ScriptTerminal, ConnectsToADeviceOnIPv6Loopback) {
    for (const QString &typed : {QStringLiteral("::1"), QStringLiteral("[::1]")}) {
        SCOPED_TRACE(typed.toStdString());
        DeviceEmulator device(QHostAddress::LocalHostIPv6, 0, QByteArray());
        ASSERT_TRUE(device.ready());
        Rig rig;
        rig.panel.host = typed;
        rig.panel.port = QString::number(device.port());
        bool done = false;
        markDone(rig.terminal->Connect(), &done);
        ASSERT_TRUE(pacedSimUntil(
            rig.clock, [&] { return rig.state() == SocketControl::StateConnected && done; }, 5s));
        EXPECT_EQ(rig.panel.status, QStringLiteral("Connecting to: ") + typed + " Port " + rig.panel.port +
                                        "\r\nConnection to the server is successful\r\n");
        device.send("ok\n");
        ASSERT_TRUE(spinUntil([&] { return rig.terminal->screenText() == QStringLiteral("ok\n"); }, 5s));
        device.hangUp();
        ASSERT_TRUE(spinUntil([&] { return rig.state() == SocketControl::StateClosed; }, 5s));
        EXPECT_TRUE(rig.panel.status.endsWith(QStringLiteral("successful\r\nDisconnected from server\r\n")));
        EXPECT_TRUE(rig.panel.idle());
    }
}

// A connection that cannot start or fails: the message, the status texts,
// the buttons given back, the socket closed.
TEST(ScriptTerminal, ConnectionsThatFail) {
    const quint16 refused = closedPort();
    const struct {
        const char *name;
        QString host;
        QString port;
        QString status;
        QStringList messages;
    } cases[] = {
        {"no host",
         QString(),
         QStringLiteral("23"),
         QStringLiteral("old\r\n"),
         {QStringLiteral("Please select a Host")}},
        {"port not a number",
         kLoopback,
         QStringLiteral("23x"),
         QStringLiteral("Connecting to: 127.0.0.1 Port 23x\r\n Unable to open port"),
         {}},
        {"port out of range",
         kLoopback,
         QStringLiteral("70000"),
         QStringLiteral("Connecting to: 127.0.0.1 Port 70000\r\n Unable to open port"),
         {}},
        {"refused",
         kLoopback,
         QString::number(refused),
         QStringLiteral("Connecting to: 127.0.0.1 Port %1\r\n"
                        "A Winsock Error has occurred.  Error No. 10061 Connection refused\r\n")
             .arg(refused),
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.panel.status = QStringLiteral("old\r\n");
        rig.panel.host = c.host;
        rig.panel.port = c.port;
        ASSERT_TRUE(rig.finish(rig.terminal->Connect()));
        ASSERT_TRUE(pacedSimUntil(
            rig.clock, [&] { return rig.panel.status == c.status; }, 5s))
            << rig.panel.status.toStdString();
        EXPECT_EQ(rig.dialogs.texts(), c.messages);
        EXPECT_TRUE(rig.panel.idle());
        EXPECT_EQ(rig.state(), SocketControl::StateClosed);
    }
}

// The script's fields go out one after the other, each ended by LF, the next
// one 100 ms after the previous on the program's clock.
TEST(ScriptTerminal, SendsEachLineHundredMillisecondsAfterThePrevious) {
    DeviceEmulator device;
    ASSERT_TRUE(device.ready());
    Rig rig;
    ASSERT_TRUE(rig.connectTo(device.port()));
    rig.dialogs.fileNames.enqueue(rig.writeFile(QStringLiteral("show.txt"), "show ver\r\nexit\r\n"));

    bool done = false;
    markDone(rig.terminal->ScriptHost(), &done);
    ASSERT_TRUE(spinUntil([&] { return device.received(0) == "show ver\n"; }, 5s));
    EXPECT_TRUE(rig.terminal->running());
    rig.clock.advance(99ms);
    spinUntil([] { return false; }, 50ms);
    EXPECT_EQ(device.received(0), "show ver\n") << "nothing more within 100 ms";
    rig.clock.advance(1ms);
    ASSERT_TRUE(spinUntil([&] { return device.received(0) == "show ver\nexit\n"; }, 5s));
    EXPECT_FALSE(done);
    rig.clock.advance(100ms);
    ASSERT_TRUE(spinUntil([&] { return done; }, 5s));
    EXPECT_TRUE(rig.panel.status.endsWith(kScriptRun));
    EXPECT_FALSE(rig.terminal->running());
    EXPECT_EQ(rig.state(), SocketControl::StateConnected) << "the connection stays open";
    // What the device echoed and answered is on the display.
    const QString shown = QStringLiteral("Router> show ver\nRouter OS Version 12.1\nRouter> exit\nRouter> ");
    ASSERT_TRUE(spinUntil([&] { return rig.terminal->screenText() == shown; }, 5s))
        << rig.terminal->screenText().toStdString();
    EXPECT_EQ(rig.panel.screen, shown);
}

// The pause before the next field counts from when a field has left the
// socket, not from when it was handed over: time that passes before the
// first field leaves does not shorten the pause after it.
TEST(ScriptTerminal, CountsTheSpacingFromWhenAFieldHasLeft) {
    DeviceEmulator device;
    ASSERT_TRUE(device.ready());
    Rig rig;
    ASSERT_TRUE(rig.connectTo(device.port()));
    rig.dialogs.fileNames.enqueue(rig.writeFile(QStringLiteral("show.txt"), "show ver\r\nexit\r\n"));

    bool done = false;
    markDone(rig.terminal->ScriptHost(), &done);
    EXPECT_GT(rig.terminal->Winsock4().BytesToSend(), 0) << "the first field is handed over, not yet sent";
    rig.clock.advance(150ms);
    ASSERT_TRUE(spinUntil([&] { return device.received(0) == "show ver\n"; }, 5s));
    spinUntil([] { return false; }, 50ms);
    EXPECT_EQ(device.received(0), "show ver\n")
        << "the second field waits 100 ms from the first one's leaving";
    rig.clock.advance(99ms);
    spinUntil([] { return false; }, 50ms);
    EXPECT_EQ(device.received(0), "show ver\n");
    rig.clock.advance(1ms);
    ASSERT_TRUE(spinUntil([&] { return device.received(0) == "show ver\nexit\n"; }, 5s));
    rig.clock.advance(100ms);
    ASSERT_TRUE(spinUntil([&] { return done; }, 5s));
    EXPECT_TRUE(rig.panel.status.endsWith(kScriptRun));
}

// What a console sends is drawn as a terminal draws it: its backspaces, line
// ends, tabs, bell and the ANSI/VT100 cursor and erase sequences, each case
// on a connection of its own.
TEST(ScriptTerminal, DrawsWhatAConsoleSendsAsATerminalDoes) {
    DeviceEmulator console(QHostAddress::LocalHost, 0, QByteArray(), DeviceEmulator::Echo::Console);
    ASSERT_TRUE(console.ready());
    const struct {
        const char *name;
        QByteArray sent;
        QString shown;
        int bells = 0;
    } cases[] = {
        {"backspace moves back without erasing", "abc\b\bX", QStringLiteral("aXc")},
        {"backspaces echoed as BS blank BS", "typo\b \b\b \bpe", QStringLiteral("type")},
        {"backspace stops at the line start", "\b\bab", QStringLiteral("ab")},
        {"CR returns to the line start", "50%\r60%", QStringLiteral("60%")},
        {"CR LF", "a\r\nb", QStringLiteral("a\nb")},
        {"LF starts the next line at its start", "ab\ncd", QStringLiteral("ab\ncd")},
        {"tab stops every eight columns", "a\tb\tc", QStringLiteral("a       b       c")},
        {"tab from a stop", "abcdefgh\tX", QStringLiteral("abcdefgh        X")},
        {"BEL rings and shows nothing", "a\ab", QStringLiteral("ab"), 1},
        {"Latin-1 text", "caf\xe9", QStringLiteral("caf\u00e9")},
        {"colours show as nothing", "\x1b[1;31mred\x1b[0m!", QStringLiteral("red!")},
        {"erase to the line end", "abcdef\x1b[3D\x1b[K", QStringLiteral("abc")},
        {"erase from the line start", "abcdef\x1b[3D\x1b[1K", QStringLiteral("    ef")},
        {"erase the line, the cursor stays", "abcdef\x1b[2KX", QStringLiteral("      X")},
        {"erase characters", "abcdef\x1b[5D\x1b[2X", QStringLiteral("a  def")},
        {"delete characters", "abcdef\x1b[4D\x1b[2P", QStringLiteral("abef")},
        {"insert blanks", "abef\x1b[2D\x1b[2@cd", QStringLiteral("abcdef")},
        {"cursor up", "one\r\ntwo\x1b[AX", QStringLiteral("oneX\ntwo")},
        {"cursor down, same column", "a\x1b[2Bb", QStringLiteral("a\n\n b")},
        {"cursor forward leaves blanks", "a\x1b[3Cb", QStringLiteral("a   b")},
        {"cursor column", "abcdef\x1b[2GX", QStringLiteral("aXcdef")},
        {"cursor position from the screen's top", "x\r\ny\x1b[1;3HZ", QStringLiteral("x Z\ny")},
        {"cursor position without numbers is home", "ab\r\ncd\x1b[HX", QStringLiteral("Xb\ncd")},
        {"home and erase the screen", "old\r\nlines\x1b[H\x1b[2Jnew", QStringLiteral("new")},
        {"erase below the cursor", "a\r\nb\r\nc\x1b[2;1H\x1b[J", QStringLiteral("a\n")},
        {"delete a line", "a\r\nb\r\nc\x1b[2;1H\x1b[M", QStringLiteral("a\nc")},
        {"insert a line", "a\r\nc\x1b[2;1H\x1b[Lb", QStringLiteral("a\nb\nc")},
        {"save and restore the cursor",
         "ab\x1b"
         "7\r\ncd\x1b"
         "8X",
         QStringLiteral("abX\ncd")},
        {"CSI save and restore", "ab\x1b[s\r\ncd\x1b[uX", QStringLiteral("abX\ncd")},
        {"reverse index at the top adds a line above", "a\x1bMb", QStringLiteral(" b\na")},
        {"reset",
         "old\x1b"
         "cnew",
         QStringLiteral("new")},
        {"window title ended by BEL", "\x1b]0;title\atext", QStringLiteral("text")},
        {"window title ended by ESC backslash", "\x1b]2;t\x1b\\ok", QStringLiteral("ok")},
        {"private modes", "\x1b[?25lhid\x1b[?25h", QStringLiteral("hid")},
        {"character set", "\x1b(Bab", QStringLiteral("ab")},
    };
    Rig rig;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int connections = console.connections();
        ASSERT_TRUE(rig.connectTo(console.port()));
        ASSERT_TRUE(spinUntil([&] { return console.connections() == connections + 1; }, 5s));
        rig.panel.bells = 0;
        console.send(c.sent);
        const bool drawn = spinUntil([&] { return rig.terminal->screenText() == c.shown; }, 5s);
        spinUntil([] { return false; }, 10ms);
        EXPECT_TRUE(drawn) << rig.terminal->screenText().toStdString();
        EXPECT_EQ(rig.terminal->screenText(), c.shown);
        EXPECT_EQ(rig.panel.screen, c.shown) << "the display follows the screen";
        EXPECT_EQ(rig.panel.bells, c.bells);
        rig.terminal->Disconnect();
    }

    // Typing on the console: typo, two backspaces and pe make "type".
    ASSERT_TRUE(rig.connectTo(console.port()));
    for (const QString &key :
         {QStringLiteral("typo"), QStringLiteral("\b"), QStringLiteral("\b"), QStringLiteral("pe")}) {
        rig.terminal->KeyTyped(key);
    }
    ASSERT_TRUE(spinUntil([&] { return rig.terminal->screenText() == QStringLiteral("type"); }, 5s))
        << rig.terminal->screenText().toStdString();
    EXPECT_EQ(rig.panel.screen, QStringLiteral("type"));
    rig.terminal->KeyTyped(QStringLiteral("\r"));
    ASSERT_TRUE(spinUntil([&] { return rig.terminal->screenText() == QStringLiteral("type\n"); }, 5s));
}

// The fields of a script file by the host file's reading rule.
TEST(ScriptTerminal, ReadsTheScriptFieldByField) {
    DeviceEmulator device;
    ASSERT_TRUE(device.ready());
    Rig rig;
    ASSERT_TRUE(rig.connectTo(device.port()));
    const struct {
        const char *name;
        QByteArray script;
        QByteArray sent;
    } cases[] = {
        {"one field a line", "show ver\r\nexit\r\n", "show ver\nexit\n"},
        {"a comma splits a line", "interface e0, shutdown\r\n", "interface e0\nshutdown\n"},
        {"a quoted line is one field", "\"interface e0, shutdown\"\r\n", "interface e0, shutdown\n"},
        {"empty lines at the end", "show ver\r\n\r\n\r\n   \r\n", "show ver\n"},
        {"empty lines between, LF only, no last line end", "conf t\n\n  \nend", "conf t\nend\n"},
        {"an empty file", "", ""},
        {"a line longer than a read goes out whole, then its LF",
         QByteArray("x").repeated(200000) + "\r\nexit\r\n", QByteArray("x").repeated(200000) + "\nexit\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = device.received(0).size();
        const QString path = rig.writeFile(QStringLiteral("script.txt"), c.script);
        rig.dialogs.fileNames.enqueue(path);
        rig.panel.status.clear();
        ASSERT_TRUE(rig.finish(rig.terminal->ScriptHost()));
        ASSERT_TRUE(spinUntil([&] { return device.received(0).size() - before >= c.sent.size(); }, 5s));
        spinUntil([] { return false; }, 20ms);
        EXPECT_EQ(device.received(0).mid(before), c.sent);
        EXPECT_EQ(rig.panel.status, kScriptRun);
        EXPECT_EQ(rig.terminal->ScriptFile(), path);
        EXPECT_TRUE(rig.dialogs.shown.isEmpty());
        EXPECT_EQ(rig.dialogs.fileDialogFilters.last(), QStringLiteral("text Files (*.txt)"));
        EXPECT_EQ(rig.dialogs.fileDialogStartPaths.last(), rig.settings.AppPath);
    }
}

// A script of tens of megabytes of short lines plays its first lines at once,
// holding no more than a small part of it, and Disconnect lets it go at once.
TEST(ScriptTerminal, PlaysALargeScriptAsItIsRead) {
    DeviceEmulator device;
    ASSERT_TRUE(device.ready());
    Rig rig;
    ASSERT_TRUE(rig.connectTo(device.port()));
    const QString path =
        rig.writeFile(QStringLiteral("large.txt"), QByteArray("show ver\r\n").repeated(4 << 20));
    const qint64 before = heapInUse();
    rig.dialogs.fileNames.enqueue(path);

    bool done = false;
    markDone(rig.terminal->ScriptHost(), &done);
    const QByteArray threeLines = QByteArray("show ver\n").repeated(3);
    ASSERT_TRUE(pacedSimUntil(
        rig.clock, [&] { return device.received(0).size() >= threeLines.size(); }, 5s));
    EXPECT_EQ(device.received(0).first(threeLines.size()), threeLines);
    EXPECT_TRUE(holdsOpen(path));
    EXPECT_LT(heapInUse() - before, qint64(16) << 20) << "the script is not held whole";
    EXPECT_TRUE(rig.terminal->running());

    rig.terminal->Disconnect();
    ASSERT_TRUE(spinUntil([&] { return done; }, 2s)) << "the play ends without waiting out its pause";
    EXPECT_FALSE(rig.terminal->running());
    EXPECT_FALSE(holdsOpen(path));
    EXPECT_LT(heapInUse() - before, qint64(1) << 20) << "Disconnect lets the script go";
    EXPECT_FALSE(rig.panel.status.contains(kScriptRun));
    EXPECT_TRUE(rig.dialogs.shown.isEmpty());
}

// Script Host to a host that does not answer within 3 s sends nothing and
// shows nothing beyond the status texts; a cancelled chooser or an unreadable
// script shows its message.
TEST(ScriptTerminal, ScriptHostThatCannotPlay) {
    NetNs net;
    const NetNs::Peer silent = net.addPeer();
    net.makeSilent(silent.ns);
    {
        Rig rig;
        rig.panel.host = silent.address;
        rig.dialogs.fileNames.enqueue(rig.writeFile(QStringLiteral("s.txt"), "show ver\r\n"));
        bool done = false;
        markDone(rig.terminal->ScriptHost(), &done);
        ASSERT_TRUE(runSimUntil(
            rig.clock, [&] { return done; }, 10s, 10ms));
        EXPECT_GE(rig.clock.monotonic(), 3000ms);
        EXPECT_TRUE(rig.dialogs.shown.isEmpty());
        EXPECT_EQ(rig.panel.status, QStringLiteral("Connecting to: ") + silent.address + " Port 23\r\n");
        EXPECT_NE(rig.state(), SocketControl::StateConnected);
        EXPECT_FALSE(rig.terminal->running());
    }

    DeviceEmulator device;
    ASSERT_TRUE(device.ready());
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "chooser cancelled" : "script missing");
        Rig rig;
        ASSERT_TRUE(rig.connectTo(device.port()));
        if (!cancelled) {
            rig.dialogs.fileNames.enqueue(rig.dir.filePath(QStringLiteral("missing.txt")));
        }
        ASSERT_TRUE(rig.finish(rig.terminal->ScriptHost()));
        EXPECT_EQ(rig.dialogs.texts(), QStringList{kNoScript});
        EXPECT_FALSE(rig.panel.status.contains(kScriptRun));
    }
    spinUntil([] { return false; }, 20ms);
    EXPECT_EQ(device.receivedByAll(), QByteArray());
}

// The tools window's reset during a Script All run; the Script All host
// file of three ticked entries whose second host is silent.
struct ScriptAllRig : Rig {
    NetNs net;
    NetNs::Peer silent;
    DeviceEmulator first;
    std::unique_ptr<DeviceEmulator> third;

    ScriptAllRig() : silent(net.addPeer()) {
        net.makeSilent(silent.ns);
        // The third host is another loopback address, on the same port.
        third = std::make_unique<DeviceEmulator>(QHostAddress(QStringLiteral("127.0.0.2")), first.port());
        panel.port = QString::number(first.port());
    }
    bool ready() const { return first.ready() && third->ready(); }
    void writeHosts(const QList<HostEntry> &entries, const QList<bool> &ticks) {
        QByteArray content;
        for (const HostEntry &entry : entries) {
            content += hostEntryLine(entry);
        }
        writeFile(QStringLiteral("Host.dat"), content);
        panel.ticked = ticks;
    }
    void answerRun(const QByteArray &script) {
        dialogs.answers.enqueue(Dialogs::Answer::Ok);
        dialogs.fileNames.enqueue(writeFile(QStringLiteral("run.txt"), script));
    }
};

TEST(ScriptTerminal, ScriptAllLogsEveryTickedHost) {
    ScriptAllRig rig;
    ASSERT_TRUE(rig.ready());
    rig.writeHosts({{kLoopback, QStringLiteral("first")},
                    {rig.silent.address, QStringLiteral("silent")},
                    {QStringLiteral("127.0.0.2"), QStringLiteral("third")},
                    {kLoopback, QStringLiteral("not ticked")}},
                   {true, true, true, false});
    rig.answerRun("show ver\r\nexit\r\n");

    bool done = false;
    markDone(rig.terminal->RunScript(), &done);
    EXPECT_EQ(rig.panel.captions, QStringList{QStringLiteral("Stop &All")});
    EXPECT_TRUE(rig.terminal->running());
    ASSERT_TRUE(pacedSimUntil(
        rig.clock, [&] { return done; }, 30s));

    ASSERT_EQ(rig.dialogs.shown.size(), 1);
    EXPECT_EQ(rig.dialogs.shown[0].text, kRunAllQuestion);
    EXPECT_EQ(rig.dialogs.shown[0].buttons, Dialogs::Buttons::OkCancel);
    ASSERT_EQ(rig.log.size(), 3);
    EXPECT_EQ(rig.logStatuses(), (QStringList{QStringLiteral("Connected"), QStringLiteral("Unsuccessful"),
                                              QStringLiteral("Connected")}));
    const QStringList hosts{kLoopback, rig.silent.address, QStringLiteral("127.0.0.2")};
    const QStringList infos{QStringLiteral("Script Run"), QString(), QStringLiteral("Script Run")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rig.log[i].code, QStringLiteral("ST"));
        EXPECT_EQ(rig.log[i].result.Host, hosts[i]);
        EXPECT_EQ(rig.log[i].result.Description, infos[i]);
        EXPECT_EQ(rig.log[i].result.Delay, QStringLiteral("n/a"));
    }
    EXPECT_EQ(rig.first.connections(), 1) << "the unticked entry is passed over";
    EXPECT_EQ(rig.first.received(0), "show ver\nexit\n");
    EXPECT_EQ(rig.third->connections(), 1);
    EXPECT_EQ(rig.third->received(0), "show ver\nexit\n");
    EXPECT_TRUE(rig.panel.status.startsWith(QStringLiteral("Connecting to: 127.0.0.2 Port ")));
    EXPECT_TRUE(rig.panel.status.endsWith(
        QStringLiteral("Script Run\r\nDisconnected from server\r\nRun all Complete\r\n")));
    EXPECT_EQ(rig.panel.captions, (QStringList{QStringLiteral("Stop &All"), QStringLiteral("Script &All")}));
    EXPECT_EQ(rig.panel.host, QString());
    EXPECT_TRUE(rig.panel.idle());
    EXPECT_FALSE(rig.terminal->running());
}

// Run Script while a run is on asks it to stop: it ends after its current host.
TEST(ScriptTerminal, RunScriptDuringARunStopsAfterTheCurrentHost) {
    ScriptAllRig rig;
    ASSERT_TRUE(rig.ready());
    rig.writeHosts({{kLoopback, QStringLiteral("1")},
                    {kLoopback, QStringLiteral("2")},
                    {kLoopback, QStringLiteral("3")}},
                   {true, true, true});
    rig.answerRun("show ver\r\nshow ver\r\nexit\r\n");

    bool done = false;
    markDone(rig.terminal->RunScript(), &done);
    ASSERT_TRUE(pacedSimUntil(
        rig.clock, [&] { return rig.first.received(0).startsWith("show ver\n"); }, 10s));
    ASSERT_TRUE(rig.finish(rig.terminal->RunScript())) << "the second click returns at once";
    EXPECT_TRUE(rig.terminal->ScriptAllStop());
    ASSERT_TRUE(pacedSimUntil(
        rig.clock, [&] { return done; }, 30s));
    EXPECT_EQ(rig.first.connections(), 1);
    EXPECT_EQ(rig.first.received(0), "show ver\nshow ver\nexit\n")
        << "the current host gets its whole script";
    EXPECT_EQ(rig.logStatuses(), QStringList{QStringLiteral("Connected")});
    EXPECT_EQ(rig.dialogs.shown.size(), 1) << "the stop asks nothing";
    EXPECT_TRUE(rig.panel.status.endsWith(QStringLiteral("Run all Complete\r\n")));
    EXPECT_EQ(rig.panel.captions.last(), QStringLiteral("Script &All"));
}

// Runs that do not start: the question answered Cancel, the chooser
// cancelled, the host file missing.
TEST(ScriptTerminal, ScriptAllThatDoesNotStart) {
    const struct {
        const char *name;
        Dialogs::Answer answer;
        bool chooseScript;
        bool hostFile;
        QStringList messages;
        int choosers;
        QStringList captions;
    } cases[] = {
        {"cancelled question", Dialogs::Answer::Cancel, true, true, {kRunAllQuestion}, 0, {}},
        {"cancelled chooser",
         Dialogs::Answer::Ok,
         false,
         true,
         {kRunAllQuestion, kNoScript},
         1,
         {QStringLiteral("Script &All")}},
        {"no host file",
         Dialogs::Answer::Ok,
         true,
         false,
         {kRunAllQuestion},
         1,
         {QStringLiteral("Stop &All"), QStringLiteral("Script &All")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        if (c.hostFile) {
            rig.writeFile(QStringLiteral("Host.dat"), hostEntryLine({kLoopback, QStringLiteral("x")}));
        }
        rig.panel.ticked = {true};
        rig.dialogs.answers.enqueue(c.answer);
        if (c.chooseScript) {
            rig.dialogs.fileNames.enqueue(rig.writeFile(QStringLiteral("run.txt"), "exit\r\n"));
        }
        ASSERT_TRUE(rig.finish(rig.terminal->RunScript()));
        EXPECT_EQ(rig.dialogs.texts(), c.messages);
        EXPECT_EQ(rig.dialogs.fileDialogTitles.size(), c.choosers);
        EXPECT_EQ(rig.panel.captions, c.captions);
        EXPECT_TRUE(rig.log.isEmpty());
        EXPECT_EQ(rig.panel.status, QString());
        EXPECT_FALSE(rig.terminal->running());
    }
}

// The Tools window's reset of the tool ends a run at once: nothing more is
// tried, shown or logged.
TEST(ScriptTerminal, EndAllEndsARunAtOnce) {
    ScriptAllRig rig;
    ASSERT_TRUE(rig.ready());
    rig.writeHosts({{rig.silent.address, QStringLiteral("silent")}, {kLoopback, QStringLiteral("first")}},
                   {true, true});
    rig.answerRun("exit\r\n");
    bool done = false;
    markDone(rig.terminal->RunScript(), &done);
    ASSERT_TRUE(runSimUntil(
        rig.clock, [&] { return rig.clock.monotonic() >= 1000ms; }, 2s, 10ms));
    rig.terminal->endAll();
    EXPECT_FALSE(rig.terminal->running());
    EXPECT_EQ(rig.panel.captions.last(), QStringLiteral("Script &All"));
    EXPECT_EQ(rig.panel.status, QString());
    EXPECT_TRUE(rig.panel.idle());
    ASSERT_TRUE(spinUntil([&] { return done; }, 2s)) << "the run returns without waiting out the clock";
    runSimUntil(
        rig.clock, [] { return false; }, 10s, 10ms);
    EXPECT_TRUE(rig.log.isEmpty());
    EXPECT_EQ(rig.first.connections(), 0);
    EXPECT_FALSE(rig.clock.hasPending());
}

// The terminal destroyed while a command waits on a dialog or between two
// script lines: the command returns without touching it.
TEST(ScriptTerminal, DestroyedWhileACommandWaits) {
    DeviceEmulator device;
    ASSERT_TRUE(device.ready());
    {
        Rig rig;
        rig.dialogs.holdOpen = true;
        bool done = false;
        markDone(rig.terminal->RunScript(), &done);
        ASSERT_EQ(rig.dialogs.openDialogs(), 1);
        rig.terminal.reset();
        rig.dialogs.answerOpen();
        ASSERT_TRUE(spinUntil([&] { return done; }, 2s));
        EXPECT_EQ(rig.dialogs.fileDialogTitles.size(), 0);
    }
    {
        Rig rig;
        ASSERT_TRUE(rig.connectTo(device.port()));
        rig.dialogs.fileNames.enqueue(rig.writeFile(QStringLiteral("s.txt"), "a\r\nb\r\n"));
        bool done = false;
        markDone(rig.terminal->ScriptHost(), &done);
        ASSERT_FALSE(done);
        rig.terminal.reset();
        ASSERT_TRUE(spinUntil([&] { return done; }, 2s));
        EXPECT_FALSE(rig.clock.hasPending());
        EXPECT_TRUE(rig.dialogs.shown.isEmpty());
    }
}

}  // namespace
}  // namespace kox::test
