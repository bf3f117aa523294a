#include "desktop/HostCommands.h"

#include "common/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>

namespace kox {

namespace {

// Runs the command given as "$0" "$@" and then leaves the user in a shell, so
// the window stays open with the output. The host only ever reaches the shell
// as a positional parameter, which it never parses.
const QString kHoldOpenScript = QStringLiteral(R"("$0" "$@"; exec "${SHELL:-/bin/sh}")");

// Network tools live in the sbin folders, which a user's PATH often lacks.
const QStringList kSystemToolDirs = {QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/sbin"),
                                     QStringLiteral("/sbin")};

// Tried in order when neither $TERMINAL nor x-terminal-emulator is there.
const QStringList kKnownTerminals = {
    QStringLiteral("gnome-terminal"), QStringLiteral("konsole"),    QStringLiteral("xfce4-terminal"),
    QStringLiteral("mate-terminal"),  QStringLiteral("terminator"), QStringLiteral("alacritty"),
    QStringLiteral("kitty"),          QStringLiteral("foot"),       QStringLiteral("urxvt"),
    QStringLiteral("xterm"),
};

QStringList pathDirs(const QProcessEnvironment &environment) {
    QStringList dirs;
    for (const QString &dir : environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'))) {
        if (!dir.isEmpty()) {
            dirs << dir;
        }
    }
    return dirs;
}

QString findIn(const QString &name, const QStringList &dirs) {
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo info(name);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return dirs.isEmpty() ? QString() : QStandardPaths::findExecutable(name, dirs);
}

// The terminal program and the options that go before the command it runs.
// Most terminals take the xterm form "-e PROGRAM ARGS..."; the others listed
// here would either join the words into one string or want another marker.
std::optional<LaunchLine> findTerminal(const QProcessEnvironment &environment) {
    const QStringList dirs = pathDirs(environment);
    QStringList candidates;
    const QString chosen = environment.value(QStringLiteral("TERMINAL")).trimmed();
    if (!chosen.isEmpty()) {
        candidates << chosen;
    }
    candidates << QStringLiteral("x-terminal-emulator") << kKnownTerminals;

    for (const QString &candidate : candidates) {
        // $TERMINAL may carry options of its own ("kitty --single-instance").
        QStringList words = QProcess::splitCommand(candidate);
        if (words.isEmpty()) {
            continue;
        }
        const QString program = findIn(words.takeFirst(), dirs);
        if (program.isEmpty()) {
            continue;
        }
        const QString name = QFileInfo(program).fileName();
        if (name == QLatin1String("gnome-terminal")) {
            words << QStringLiteral("--");
        } else if (name == QLatin1String("xfce4-terminal") || name == QLatin1String("mate-terminal") ||
                   name == QLatin1String("terminator")) {
            words << QStringLiteral("-x");
        } else if (name != QLatin1String("kitty") && name != QLatin1String("foot")) {
            words << QStringLiteral("-e");
        }
        return LaunchLine{program, words};
    }
    return std::nullopt;
}

// The command and its arguments without the host; empty when not installed.
QStringList toolCommand(HostCommand command, const QStringList &dirs) {
    auto tool = [&](const QString &name, QStringList arguments) -> QStringList {
        const QString path = findIn(name, dirs);
        if (path.isEmpty()) {
            return {};
        }
        arguments.prepend(path);
        return arguments;
    };
    switch (command) {
        case HostCommand::Ping: return tool(QStringLiteral("ping"), {});
        case HostCommand::Trace: return tool(QStringLiteral("traceroute"), {});
        case HostCommand::Telnet: return tool(QStringLiteral("telnet"), {});
        case HostCommand::Arp: {
            QStringList arp = tool(QStringLiteral("arp"), {QStringLiteral("-a")});
            if (arp.isEmpty()) {
                arp = tool(QStringLiteral("ip"),
                           {QStringLiteral("neigh"), QStringLiteral("show"), QStringLiteral("to")});
            }
            return arp;
        }
    }
    return {};
}

}  // namespace

std::optional<LaunchLine> hostCommandLine(HostCommand command, const QString &host) {
    return hostCommandLine(command, host, QProcessEnvironment::systemEnvironment());
}

std::optional<LaunchLine> hostCommandLine(HostCommand command, const QString &host,
                                          const QProcessEnvironment &environment) {
    return planHostCommand(command, host, environment).line;
}

HostCommandPlan planHostCommand(HostCommand command, const QString &typedHost,
                                const QProcessEnvironment &environment) {
    // An IPv6 address may be typed in brackets; the commands take it without.
    QString host = typedHost;
    if (host.size() > 2 && host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')) &&
        host.contains(QLatin1Char(':'))) {
        host = host.mid(1, host.size() - 2);
    }
    // A host beginning with "-" would be taken as an option of the command.
    if (host.startsWith(QLatin1Char('-'))) {
        return {};
    }
    QStringList tool = toolCommand(command, pathDirs(environment) + kSystemToolDirs);
    if (tool.isEmpty()) {
        return {};
    }
    std::optional<LaunchLine> line = findTerminal(environment);
    if (!line) {
        return {std::nullopt, true};
    }
    // The "ip neigh show to" form takes an address only; for a host name or no
    // host it lists the whole table.
    const bool neighbourForm = tool.last() == QLatin1String("to");
    if (neighbourForm && QHostAddress(host).isNull()) {
        tool.removeLast();
    } else if (!host.isEmpty()) {
        tool << host;
    }
    line->arguments << QStringLiteral("/bin/sh") << QStringLiteral("-c") << kHoldOpenScript << tool;
    return {line, false};
}

QString hostCommandNotFoundText(HostMenu menu, HostCommand command) {
    switch (command) {
        case HostCommand::Ping: return QStringLiteral(" Ping not found ");
        case HostCommand::Trace:
            return menu == HostMenu::Monitor ? QStringLiteral(" trace not found ")
                                             : QStringLiteral(" Trace not found ");
        case HostCommand::Telnet: return QStringLiteral(" Telnet not found ");
        case HostCommand::Arp: return QStringLiteral(" ARP not found ");
    }
    return {};
}

QCoro::Task<> RunHostCommand(Dialogs &dialogs, QWidget *parent, HostMenu menu, HostCommand command,
                             QString host, bool rowSelected) {
    // The event log's menu only opens on a row and runs the command even for
    // an empty host; the other lists refuse to run without one.
    if (menu != HostMenu::EventLog && (host.isEmpty() || !rowSelected)) {
        co_await dialogs.message(parent, QStringLiteral(" No Host Selected "));
        co_return;
    }
    const HostCommandPlan plan = planHostCommand(command, host, QProcessEnvironment::systemEnvironment());
    if (plan.noTerminal) {
        co_await dialogs.message(parent, kNoTerminalText);
        co_return;
    }
    if (!plan.line || !QProcess::startDetached(plan.line->program, plan.line->arguments, QDir::homePath())) {
        co_await dialogs.message(parent, hostCommandNotFoundText(menu, command));
    }
}

}  // namespace kox
