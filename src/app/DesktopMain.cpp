#include "app/Application.h"
#include "app/CommandLine.h"
#include "common/AppPaths.h"

#include <QApplication>

#include <cstdio>

// The desktop program, started by the launcher `korvane-ox` from beside it
// with the user's arguments (the launcher has answered --help, --version and
// --headless already).
int main(int argc, char **argv) {
    // The name doubles as the title of message boxes. No display name is set:
    // the platform would append it to every window caption.
    QCoreApplication::setApplicationName(QStringLiteral("Korvane-OX"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KOX_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("korvane-ox"));

    QApplication app(argc, argv);
    kox::CommandLine commandLine;
    commandLine.parser.process(app);
    if (!commandLine.parser.positionalArguments().isEmpty()) {
        std::fputs("korvane-ox: unexpected argument; see --help\n", stderr);
        return 1;
    }
    if (commandLine.parser.isSet(commandLine.headless) || commandLine.parser.isSet(commandLine.metrics)) {
        std::fputs("korvane-ox: --headless and --metrics are taken by korvane-ox itself; see --help\n",
                   stderr);
        return 1;
    }

    kox::Application program(kox::resolveAppPath(commandLine.parser.value(commandLine.appDir),
                                                 QCoreApplication::applicationDirPath()));
    program.start();
    return QApplication::exec();
}
