#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace kox {

class Clock;

// Opens a file in the desktop's text editor: the command in $VISUAL (it may carry
// its own arguments; the path goes last, as a separate argument), else the
// desktop's default application through xdg-open.
class TextEditorLauncher {
public:
    struct Command {
        QString program;  // full path of the executable
        QStringList arguments;
    };

    // The command that opens `path` under `environment`, or nothing when no
    // editor can be found on its PATH.
    static std::optional<Command> commandFor(const QString &path, const QProcessEnvironment &environment);

    // Starts the editor detached from the program. False when the file does not
    // exist or no editor could be started.
    static bool open(const QString &path,
                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    // Opens the file as open() does and returns what to tell the user, empty
    // when the editor took the file: " File not found " when the file is
    // missing or no editor can be started, and which file no application
    // opened when the desktop's default application is asked and has none.
    static QCoro::Task<QString> edit(
        Clock &clock, QString path,
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
};

}  // namespace kox
