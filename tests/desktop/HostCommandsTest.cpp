#include "desktop/HostCommands.h"
#include "support/EventLoop.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utility>

#include <gtest/gtest.h>

namespace kox {
namespace {

// A private folder with a recording terminal and stand-ins for the network
// tools. The terminal notes its arguments and then runs the command line it
// was given, as a real one would; each tool notes the arguments it received.
class HostCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("bin")));
        m_savedPath = qgetenv("PATH");
        m_savedTerminal = qgetenv("TERMINAL");
        for (const char *tool : {"ping", "traceroute", "telnet", "arp"}) {
            writeScript(bin(QString::fromLatin1(tool)),
                        QStringLiteral("for a; do printf '%s\\0' \"$a\"; done > \"$0.args.tmp\"\n"
                                       "/bin/mv \"$0.args.tmp\" \"$0.args\"\n"));
        }
        writeScript(terminal(), QStringLiteral("for a; do printf '%s\\0' \"$a\"; done > \"$0.args\"\n"
                                               "shift\n"
                                               "SHELL=/bin/true \"$@\" </dev/null >/dev/null 2>&1\n"));
        qputenv("PATH", bin({}).toLocal8Bit());
        qputenv("TERMINAL", terminal().toLocal8Bit());
    }

    void TearDown() override {
        qputenv("PATH", m_savedPath);
        if (m_savedTerminal.isNull()) {
            qunsetenv("TERMINAL");
        } else {
            qputenv("TERMINAL", m_savedTerminal);
        }
    }

    QString bin(const QString &name) const { return m_dir.filePath(QStringLiteral("bin/") + name); }
    QString terminal() const { return m_dir.filePath(QStringLiteral("term")); }
    QString marker() const { return m_dir.filePath(QStringLiteral("pwned")); }

    static void writeScript(const QString &path, const QString &body) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body.toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    static std::optional<QStringList> readArgs(const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        QStringList args = QString::fromUtf8(file.readAll()).split(QChar(0));
        args.removeLast();  // after the last terminator
        return args;
    }

    // Runs one menu command the way a window does and returns the messages shown.
    QStringList run(HostMenu menu, HostCommand command, const QString &host, bool rowSelected = true) {
        test::ScriptedDialogs dialogs;
        QCoro::Task<> task = RunHostCommand(dialogs, nullptr, menu, command, host, rowSelected);
        EXPECT_TRUE(test::spinUntil([&] { return task.isReady(); }));
        return dialogs.texts();
    }

    // Waits for the tool to note its arguments; nothing when it never ran.
    std::optional<QStringList> toolArgs(const QString &tool, std::chrono::milliseconds limit) {
        const QString path = bin(tool) + QStringLiteral(".args");
        test::spinUntil([&] { return QFile::exists(path); }, limit);
        return readArgs(path);
    }

    QTemporaryDir m_dir;
    QByteArray m_savedPath;
    QByteArray m_savedTerminal;
};

TEST_F(HostCommandsTest, EachItemRunsItsToolWithTheHostAsOneArgumentInTheTerminal) {
    struct Case {
        HostMenu menu;
        HostCommand command;
        QString host;
        QString tool;
        QStringList received;
    };
    const QString touch = QStringLiteral("touch ") + marker();
    const QList<Case> cases = {
        {HostMenu::Monitor, HostCommand::Ping, QStringLiteral("a;") + touch, "ping", {"a;" + touch}},
        {HostMenu::Monitor, HostCommand::Trace, "$(" + touch + ")", "traceroute", {"$(" + touch + ")"}},
        {HostMenu::Monitor, HostCommand::Telnet, QStringLiteral("it's"), "telnet", {"it's"}},
        {HostMenu::Monitor, HostCommand::Arp, "`" + touch + "`", "arp", {"-a", "`" + touch + "`"}},
        {HostMenu::ToolsLog, HostCommand::Ping, QStringLiteral("a b\" c"), "ping", {"a b\" c"}},
        {HostMenu::EventLog, HostCommand::Trace, QStringLiteral("10.77.0.9"), "traceroute", {"10.77.0.9"}},
        // An IPv6 address goes without the brackets it may be typed in, its zone kept.
        {HostMenu::Monitor, HostCommand::Ping, QStringLiteral("[fd00::1]"), "ping", {"fd00::1"}},
        {HostMenu::EventLog, HostCommand::Telnet, QStringLiteral("[fe80::1%lo]"), "telnet", {"fe80::1%lo"}},
        {HostMenu::ToolsLog, HostCommand::Trace, QStringLiteral("fd00::1"), "traceroute", {"fd00::1"}},
        // The event log's menu runs even without a host, and then passes none.
        {HostMenu::EventLog, HostCommand::Ping, QString(), "ping", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        QFile::remove(bin(c.tool) + QStringLiteral(".args"));
        EXPECT_EQ(run(c.menu, c.command, c.host), QStringList());
        EXPECT_EQ(toolArgs(c.tool, std::chrono::seconds(10)), c.received);
        const std::optional<QStringList> termArgs = readArgs(terminal() + QStringLiteral(".args"));
        ASSERT_TRUE(termArgs);
        ASSERT_GE(termArgs->size(), 5);
        EXPECT_EQ(termArgs->mid(0, 3), (QStringList{"-e", "/bin/sh", "-c"}));
        EXPECT_EQ(termArgs->at(4), bin(c.tool));
    }
    EXPECT_FALSE(QFile::exists(marker()));
}

TEST_F(HostCommandsTest, RefusalsShowTheMenusOwnMessageAndStartNothing) {
    struct Case {
        HostMenu menu;
        HostCommand command;
        QString host;
        bool rowSelected;
        QString message;
    };
    const QList<Case> cases = {
        {HostMenu::Monitor, HostCommand::Ping, QString(), true, " No Host Selected "},
        {HostMenu::Monitor, HostCommand::Arp, QStringLiteral("h"), false, " No Host Selected "},
        {HostMenu::ToolsLog, HostCommand::Telnet, QString(), true, " No Host Selected "},
        // A leading "-" would turn the host into an option of the tool.
        {HostMenu::Monitor, HostCommand::Ping, QStringLiteral("-f"), true, " Ping not found "},
        {HostMenu::Monitor, HostCommand::Trace, QStringLiteral("-x"), true, " trace not found "},
        {HostMenu::EventLog, HostCommand::Trace, QStringLiteral("-x"), true, " Trace not found "},
        {HostMenu::ToolsLog, HostCommand::Trace, QStringLiteral("-x"), true, " Trace not found "},
        {HostMenu::EventLog, HostCommand::Telnet, QStringLiteral("-l root"), true, " Telnet not found "},
        {HostMenu::ToolsLog, HostCommand::Arp, QStringLiteral("-d"), true, " ARP not found "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString() + c.host.toStdString());
        EXPECT_EQ(run(c.menu, c.command, c.host, c.rowSelected), QStringList{c.message});
    }
    EXPECT_FALSE(QFile::exists(terminal() + QStringLiteral(".args")));
}

TEST_F(HostCommandsTest, MissingToolOrFailedStartGivesTheNotFoundMessageAndAMissingTerminalSaysSo) {
    // No terminal: $TERMINAL names nothing and the PATH holds none. The tools
    // are there, so it is the terminal that is missing.
    qputenv("TERMINAL", QFile::encodeName(m_dir.filePath(QStringLiteral("no-such-terminal"))));
    for (const auto &[menu, command] :
         {std::pair{HostMenu::Monitor, HostCommand::Trace}, std::pair{HostMenu::ToolsLog, HostCommand::Arp},
          std::pair{HostMenu::EventLog, HostCommand::Ping}}) {
        EXPECT_EQ(run(menu, command, QStringLiteral("h")), QStringList{kNoTerminalText});
    }
    EXPECT_TRUE(kNoTerminalText.contains(QLatin1String("terminal emulator")));
    // Without the tool as well, the tool's own message.
    QFile::remove(bin(QStringLiteral("telnet")));
    EXPECT_EQ(run(HostMenu::Monitor, HostCommand::Telnet, QStringLiteral("h")),
              QStringList{" Telnet not found "});

    // A terminal that cannot be executed.
    QFile broken(terminal());
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("#!/nonexistent/interpreter\n");
    broken.close();
    qputenv("TERMINAL", QFile::encodeName(terminal()));
    EXPECT_EQ(run(HostMenu::Monitor, HostCommand::Ping, QStringLiteral("h")),
              QStringList{" Ping not found "});

    // No telnet client installed, with a terminal there.
    EXPECT_EQ(run(HostMenu::Monitor, HostCommand::Telnet, QStringLiteral("h")),
              QStringList{" Telnet not found "});
}

TEST_F(HostCommandsTest, TerminalsGetTheMarkerTheyExpectBeforeTheCommand) {
    struct Case {
        QString terminal;  // as in $TERMINAL, the program created in bin/
        QString program;
        QStringList before;
    };
    const QList<Case> cases = {
        {"gnome-terminal", "gnome-terminal", {"--"}},
        {"xfce4-terminal", "xfce4-terminal", {"-x"}},
        {"kitty --single-instance", "kitty", {"--single-instance"}},
        {"konsole", "konsole", {"-e"}},
        {QString(), "x-terminal-emulator", {"-e"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        writeScript(bin(c.program), {});
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), bin({}));
        if (!c.terminal.isEmpty()) {
            env.insert(QStringLiteral("TERMINAL"), c.terminal);
        }
        const std::optional<LaunchLine> line = hostCommandLine(HostCommand::Ping, QStringLiteral("h"), env);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->program, bin(c.program));
        EXPECT_EQ(line->arguments.mid(0, c.before.size()), c.before);
        EXPECT_EQ(line->arguments.mid(c.before.size() + 3), (QStringList{bin("ping"), "h"}));
        QFile::remove(bin(c.program));
    }
}

}  // namespace
}  // namespace kox
