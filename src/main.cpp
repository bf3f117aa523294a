#include "common/AppPaths.h"
#include "common/SystemClock.h"
#include "common/gui/QtDialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMainWindow>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-ox"));
    QApplication::setApplicationDisplayName(QStringLiteral("Korvane-OX"));
    QApplication::setApplicationVersion(QStringLiteral(KOX_VERSION));
    QApplication::setOrganizationName(QStringLiteral("korvane-ox"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Korvane-OX: a network monitor with network testing tools."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption appDir(
        QStringLiteral("app-dir"),
        QStringLiteral("Use DIR as the program directory (settings file, host file, help documents)."),
        QStringLiteral("DIR"));
    parser.addOption(appDir);
    parser.process(app);

    const QString appPath =
        kox::resolveAppPath(parser.value(appDir), QCoreApplication::applicationDirPath());

    kox::SystemClock clock;
    kox::QtDialogs dialogs;
    Q_UNUSED(appPath);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Korvane-OX Monitor"));
    window.show();
    return QApplication::exec();
}
