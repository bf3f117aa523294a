#include "app/CommandLine.h"
#include "app/HeadlessMonitor.h"
#include "common/AppPaths.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

// The program users run. It answers --help and --version itself, runs the
// monitor without windows itself (--headless), and otherwise becomes the
// desktop program installed beside it. It links no window library, so the
// headless monitor starts without one.

namespace {

// The desktop program beside this one, found through the running executable
// (a link on the PATH or a relative start find the same file).
QByteArray desktopProgram() {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return {};
    }
    self[length] = '\0';
    const QByteArray path(self);
    return path.left(path.lastIndexOf('/') + 1) + "korvane-ox-desktop";
}

int runHeadless(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    kox::CommandLine commandLine;
    commandLine.parser.process(app);
    if (!commandLine.parser.positionalArguments().isEmpty()) {
        std::fputs("korvane-ox: unexpected argument; see --help\n", stderr);
        return 1;
    }
    const QString appDir = commandLine.parser.value(commandLine.appDir);
    // The monitor only reads: a program directory that is not there is not made.
    if (!appDir.isEmpty() && !QFileInfo(appDir).isDir()) {
        std::fprintf(stderr, "korvane-ox: no program directory %s\n", qPrintable(appDir));
        return 1;
    }
    kox::HeadlessMonitor monitor(kox::resolveAppPath(appDir, QCoreApplication::applicationDirPath()),
                                 commandLine.parser.value(commandLine.metrics));
    QString problem;
    if (!monitor.load(&problem)) {
        std::fprintf(stderr, "korvane-ox: %s\n", qPrintable(problem));
        return 1;
    }
    monitor.start();
    return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication::setApplicationName(QStringLiteral("Korvane-OX"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KOX_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("korvane-ox"));
    bool headless = false;
    {
        // Unknown options may be Qt's own (-platform, -display), which the
        // desktop program checks; the headless monitor takes none of them.
        kox::CommandLine early;
        const bool parsed = early.parser.parse(kox::rawArguments(argc, argv));
        headless = early.parser.isSet(early.headless);
        if (!parsed && (headless || early.parser.unknownOptionNames().isEmpty())) {
            std::fprintf(stderr, "korvane-ox: %s\n", qPrintable(early.parser.errorText()));
            return 1;
        }
        if (early.parser.isSet(early.help)) {
            QString text = early.parser.helpText();
            text.replace(QStringLiteral("<executable_name>"), QStringLiteral("korvane-ox"));
            std::fputs(qPrintable(text), stdout);
            return 0;
        }
        if (early.parser.isSet(early.version)) {
            std::printf("korvane-ox %s\n", KOX_VERSION);
            return 0;
        }
        if (!headless && early.parser.isSet(early.metrics)) {
            std::fputs(
                "korvane-ox: --metrics goes with --headless; the desktop program takes the address "
                "from its Metrics setting\n",
                stderr);
            return 1;
        }
    }
    if (headless) {
        return runHeadless(argc, argv);
    }

    // The desktop program gets the arguments as given, its own name in front
    // (the window system's class of its windows comes from it).
    const QByteArray desktop = desktopProgram();
    if (!desktop.isEmpty()) {
        execv(desktop.constData(), argv);
    }
    std::fprintf(stderr, "korvane-ox: cannot start the desktop program %s: %s\n", desktop.constData(),
                 std::strerror(errno));
    return 1;
}
