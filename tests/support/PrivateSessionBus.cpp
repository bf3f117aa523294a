#include "support/PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kox::test {

namespace {

const char *const kChildMark = "KOX_PRIVATE_BUS_TEST";
const char *const kHomeVar = "KOX_PRIVATE_BUS_HOME";

QString currentTestName() {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.') +
           QString::fromLatin1(info->name());
}

// A session bus like the desktop's, with no service folder to start anything
// from: a store that is not running stays absent.
QByteArray busWithoutServices(const QString &serviceDir) {
    return QByteArrayLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:tmpdir=/tmp</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <servicedir>") +
           serviceDir.toUtf8() +
           QByteArrayLiteral(
               "</servicedir>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n");
}

}  // namespace

bool onPrivateSessionBus(SessionBus bus) {
    const QString name = currentTestName();
    if (qEnvironmentVariable(kChildMark) == name) {
        return true;
    }

    QTemporaryDir dir;
    if (!dir.isValid()) {
        ADD_FAILURE() << "no temporary directory for the private session";
        return false;
    }
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString runtime = dir.filePath(QStringLiteral("run"));
    const QString services = dir.filePath(QStringLiteral("services"));
    for (const QString &path : {home, runtime, services}) {
        QDir().mkpath(path);
    }
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Nothing of the machine's own desktop session: no display to start a bus
    // from, no desktop that would pick another store.
    for (const char *var :
         {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
          "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "GNOME_KEYRING_CONTROL"}) {
        env.remove(QString::fromLatin1(var));
    }
    env.insert(QString::fromLatin1(kChildMark), name);
    env.insert(QString::fromLatin1(kHomeVar), home);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const QString self = QCoreApplication::applicationFilePath();
    const QString filter = QStringLiteral("--gtest_filter=") + name;
    QString program;
    QStringList arguments;
    switch (bus) {
        case SessionBus::WithKeyring:
            // The login keyring is created and unlocked with a password on the
            // daemon's standard input, as a desktop login does.
            program = QStringLiteral("dbus-run-session");
            arguments = {QStringLiteral("--"),
                         QStringLiteral("sh"),
                         QStringLiteral("-c"),
                         QStringLiteral("printf %s test-login | gnome-keyring-daemon --unlock "
                                        "--components=secrets >/dev/null && exec \"$@\""),
                         QStringLiteral("sh"),
                         self,
                         filter};
            break;
        case SessionBus::WithoutSecretStore: {
            const QString config = dir.filePath(QStringLiteral("session.conf"));
            QFile file(config);
            if (!file.open(QIODevice::WriteOnly) || file.write(busWithoutServices(services)) < 0) {
                ADD_FAILURE() << "cannot write " << config.toStdString();
                return false;
            }
            file.close();
            program = QStringLiteral("dbus-run-session");
            arguments = {QStringLiteral("--config-file=") + config, QStringLiteral("--"), self, filter};
            break;
        }
        case SessionBus::NoBus:
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("no-bus")));
            program = self;
            arguments = {filter};
            break;
    }

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, arguments);
    if (!child.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString() << ": "
                      << child.errorString().toStdString();
        return false;
    }
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(5000);
        ADD_FAILURE() << "the test on its private session bus did not end within 2 minutes:\n"
                      << child.readAll().toStdString();
        return false;
    }
    const QByteArray output = child.readAll();
    // A filter that matched nothing would pass without running anything.
    const bool ran = output.contains("[  PASSED  ] 1 test.");
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !ran) {
        ADD_FAILURE() << "the test failed on its private session bus:\n" << output.toStdString();
    }
    return false;
}

QString privateHome() {
    return qEnvironmentVariable(kHomeVar);
}

}  // namespace kox::test
