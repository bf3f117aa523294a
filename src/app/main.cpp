#include "app/Application.h"
#include "common/AppPaths.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

namespace {

// The program's options. --help and --version are answered before the window
// system is reached, so they work without a display.
struct CommandLine {
    QCommandLineParser parser;
    QCommandLineOption appDir{
        QStringLiteral("app-dir"),
        QStringLiteral("Use DIR as the program directory (settings file, host file, help documents)."),
        QStringLiteral("DIR")};
    QCommandLineOption help = parser.addHelpOption();
    QCommandLineOption version = parser.addVersionOption();

    CommandLine() {
        parser.setApplicationDescription(
            QStringLiteral("Korvane-OX: a network monitor with network testing tools."));
        parser.addOption(appDir);
    }
};

QStringList rawArguments(int argc, char **argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    return args;
}

}  // namespace

int main(int argc, char **argv) {
    // The name doubles as the title of message boxes. No display name is set:
    // the platform would append it to every window caption.
    QCoreApplication::setApplicationName(QStringLiteral("Korvane-OX"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KOX_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("korvane-ox"));
    {
        // Unknown options may be Qt's own (-platform, -display): the full check
        // runs once the application exists.
        CommandLine early;
        if (!early.parser.parse(rawArguments(argc, argv)) && early.parser.unknownOptionNames().isEmpty()) {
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
    }

    QApplication app(argc, argv);
    CommandLine commandLine;
    commandLine.parser.process(app);
    if (!commandLine.parser.positionalArguments().isEmpty()) {
        std::fputs("korvane-ox: unexpected argument; see --help\n", stderr);
        return 1;
    }

    kox::Application program(kox::resolveAppPath(commandLine.parser.value(commandLine.appDir),
                                                 QCoreApplication::applicationDirPath()));
    program.start();
    return QApplication::exec();
}
