#include "desktop/DesktopOpener.h"

#include "common/Wakeup.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace kox {

QCoro::Task<DesktopOpener::Result> DesktopOpener::open(Clock &clock, QString path,
                                                       QProcessEnvironment environment, Millis grace) {
    const QStringList dirs =
        environment.value(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    const QString opener =
        dirs.isEmpty() ? QString() : QStandardPaths::findExecutable(QStringLiteral("xdg-open"), dirs);
    if (opener.isEmpty()) {
        co_return Result::NoOpener;
    }

    struct Outcome {
        bool ended = false;
        bool succeeded = false;
    };
    const auto outcome = std::make_shared<Outcome>();
    Wakeup wake;
    const auto trigger = wake.trigger();
    // The process outlives this wait when the application runs in the
    // foreground: it deletes itself when it ends, and is never killed.
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({path});
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setWorkingDirectory(QDir::homePath());
    QObject::connect(process, &QProcess::finished, process,
                     [outcome, trigger, process](int code, QProcess::ExitStatus status) {
                         outcome->ended = true;
                         outcome->succeeded = status == QProcess::NormalExit && code == 0;
                         process->deleteLater();
                         trigger();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [outcome, trigger, process](QProcess::ProcessError e) {
                         if (e == QProcess::FailedToStart) {
                             outcome->ended = true;
                             process->deleteLater();
                             trigger();
                         }
                     });
    process->start();
    const Clock::TimerId timer = clock.callAfter(grace, trigger);
    co_await wake.wait();
    clock.cancel(timer);
    if (outcome->ended && !outcome->succeeded) {
        co_return Result::NotOpened;
    }
    co_return Result::Opened;
}

QString DesktopOpener::notOpenedText(const QString &path) {
    return QStringLiteral(" No application found to open ") + QDir::toNativeSeparators(path) +
           QStringLiteral(" ");
}

}  // namespace kox
