#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace kox {

class Dialogs;

enum class HostCommand { Ping, Trace, Telnet, Arp };
// Which list's menu asks: the messages and the empty-host rule differ.
enum class HostMenu { Monitor, EventLog, ToolsLog };

// The program and arguments that run `command` for `host` in the desktop's
// terminal emulator, staying open after the command ends; the host is always a
// separate argument. Nothing when no terminal emulator or command is found, or
// the host would be read as an option.
struct LaunchLine {
    QString program;
    QStringList arguments;
};
// An empty host (the event log's menu) runs the command without a host.
std::optional<LaunchLine> hostCommandLine(HostCommand command, const QString &host);
// The same, with PATH, TERMINAL and SHELL taken from `environment`.
std::optional<LaunchLine> hostCommandLine(HostCommand command, const QString &host,
                                          const QProcessEnvironment &environment);

// The command line with the reason there is none: `noTerminal` when the tool
// is there but no terminal emulator to run it in.
struct HostCommandPlan {
    std::optional<LaunchLine> line;
    bool noTerminal = false;
};
HostCommandPlan planHostCommand(HostCommand command, const QString &host,
                                const QProcessEnvironment &environment);

// The message shown when no terminal emulator is found; a missing or failing
// command keeps its item's message.
inline const QString kNoTerminalText =
    QStringLiteral(" No terminal emulator found: install one, or name it in the TERMINAL variable ");

// The message shown when `command` cannot be started from `menu`.
QString hostCommandNotFoundText(HostMenu menu, HostCommand command);

// The whole context command: " No Host Selected " for an empty host (except in
// the event log's menu), the process start, and the item's not-found message.
QCoro::Task<> RunHostCommand(Dialogs &dialogs, QWidget *parent, HostMenu menu, HostCommand command,
                             QString host, bool rowSelected);

}  // namespace kox
