#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace kox {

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
};

}  // namespace kox
