#include "desktop/SystemInfo.h"

#include "common/Dialogs.h"

#include <QProcess>
#include <QStandardPaths>

namespace kox {

namespace {

// Hardware and system overviews first, then the system monitors of the
// common desktops, which show the same figures less fully.
const QStringList kSystemInfoPrograms = {
    QStringLiteral("hardinfo"),
    QStringLiteral("hardinfo2"),
    QStringLiteral("kinfocenter"),
    QStringLiteral("gnome-system-monitor"),
    QStringLiteral("mate-system-monitor"),
};

}  // namespace

QString findSystemInfoProgram(const QProcessEnvironment &environment) {
    QStringList dirs;
    for (const QString &dir : environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'))) {
        if (!dir.isEmpty()) {
            dirs << dir;
        }
    }
    if (dirs.isEmpty()) {
        return {};
    }
    for (const QString &name : kSystemInfoPrograms) {
        const QString path = QStandardPaths::findExecutable(name, dirs);
        if (!path.isEmpty()) {
            return path;
        }
    }
    return {};
}

QCoro::Task<> StartSysInfo(Dialogs &dialogs, QWidget *parent, QProcessEnvironment environment) {
    const QString program = findSystemInfoProgram(environment);
    if (program.isEmpty() || !QProcess::startDetached(program, {})) {
        co_await dialogs.message(parent, QStringLiteral("System Information Is Unavailable At This Time"));
    }
}

}  // namespace kox
