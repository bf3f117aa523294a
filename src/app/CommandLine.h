#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace kox {

// The program's options, the same for the launcher and the desktop program.
// --help and --version are answered by the launcher, before any window system
// is reached, so they work without a display.
struct CommandLine {
    QCommandLineParser parser;
    QCommandLineOption appDir{
        QStringLiteral("app-dir"),
        QStringLiteral("Use DIR as the program directory (settings file, host file, help documents)."),
        QStringLiteral("DIR")};
    QCommandLineOption headless{
        QStringLiteral("headless"),
        QStringLiteral("Monitor without windows: run the checks of the settings file and host file at "
                       "once and repeatedly, and write every event log row to standard output.")};
    QCommandLineOption metrics{
        QStringLiteral("metrics"),
        QStringLiteral("With --headless: serve the monitor's metrics for Prometheus at ADDR:PORT."),
        QStringLiteral("ADDR:PORT")};
    QCommandLineOption help = parser.addHelpOption();
    QCommandLineOption version = parser.addVersionOption();

    CommandLine() {
        parser.setApplicationDescription(
            QStringLiteral("Korvane-OX: a network monitor with network testing tools."));
        parser.addOption(appDir);
        parser.addOption(headless);
        parser.addOption(metrics);
    }
};

inline QStringList rawArguments(int argc, char **argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    return args;
}

}  // namespace kox
