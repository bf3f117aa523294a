#include "desktop/TextEditorLauncher.h"

#include "desktop/DesktopOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace kox {

namespace {

QString findProgram(const QString &name, const QProcessEnvironment &environment) {
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo info(name);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    const QStringList dirs =
        environment.value(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    return dirs.isEmpty() ? QString() : QStandardPaths::findExecutable(name, dirs);
}

}  // namespace

std::optional<TextEditorLauncher::Command> TextEditorLauncher::commandFor(
    const QString &path, const QProcessEnvironment &environment) {
    const QStringList visual = QProcess::splitCommand(environment.value(QStringLiteral("VISUAL")));
    if (!visual.isEmpty()) {
        const QString program = findProgram(visual.constFirst(), environment);
        if (!program.isEmpty()) {
            return Command{program, visual.mid(1) << path};
        }
    }
    const QString opener = findProgram(QStringLiteral("xdg-open"), environment);
    if (!opener.isEmpty()) {
        return Command{opener, {path}};
    }
    return std::nullopt;
}

bool TextEditorLauncher::open(const QString &path, const QProcessEnvironment &environment) {
    const QFileInfo file(path);
    if (!file.isFile()) {
        return false;
    }
    // An absolute path can never be taken for one of the editor's options.
    const auto command = commandFor(file.absoluteFilePath(), environment);
    if (!command) {
        return false;
    }
    QProcess process;
    process.setProgram(command->program);
    process.setArguments(command->arguments);
    process.setProcessEnvironment(environment);
    return process.startDetached();
}

QCoro::Task<QString> TextEditorLauncher::edit(Clock &clock, QString path, QProcessEnvironment environment) {
    const QString notFound = QStringLiteral(" File not found ");
    const QFileInfo file(path);
    const std::optional<Command> command =
        file.isFile() ? commandFor(file.absoluteFilePath(), environment) : std::nullopt;
    if (!command) {
        co_return notFound;
    }
    if (QFileInfo(command->program).fileName() != QLatin1String("xdg-open")) {
        co_return open(path, environment) ? QString() : notFound;
    }
    // The desktop's default application: xdg-open tells whether it found one.
    const QString absolute = file.absoluteFilePath();
    const DesktopOpener::Result result = co_await DesktopOpener::open(clock, absolute, environment);
    switch (result) {
        case DesktopOpener::Result::Opened: co_return QString();
        case DesktopOpener::Result::NotOpened: co_return DesktopOpener::notOpenedText(absolute);
        case DesktopOpener::Result::NoOpener: co_return notFound;
    }
    co_return notFound;
}

}  // namespace kox
