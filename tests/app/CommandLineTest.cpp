#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kox {
namespace {

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program without a display: --help and --version must not need one.
ProgramRun runProgram(const QStringList &args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KOX_PROGRAM), args);
    EXPECT_TRUE(p.waitForFinished(20000));
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay) {
    const ProgramRun help = runProgram({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: korvane-ox [options]"))) << qPrintable(help.out);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--app-dir <DIR>")));

    for (const char *option : {"--version", "-v"}) {
        const ProgramRun version = runProgram({QString::fromLatin1(option)});
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.out, QStringLiteral("korvane-ox " KOX_VERSION "\n"));
    }

    const ProgramRun missing = runProgram({QStringLiteral("--app-dir")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("--app-dir"))) << qPrintable(missing.err);
}

TEST(CommandLine, AppDirHoldsTheSettingsAndHostFile) {
    QTemporaryDir dir;
    {
        QFile hosts(dir.filePath(QStringLiteral("Host.dat")));
        ASSERT_TRUE(hosts.open(QIODevice::WriteOnly));
        hosts.write("\"127.0.0.1\",\"Loopback\"\r\n");
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KOX_PROGRAM), {QStringLiteral("--app-dir"), dir.path()});
    ASSERT_TRUE(p.waitForStarted());
    // The start-up applies the stored size, and that resize writes the settings
    // file. The file is there (empty, held by the write's lock) a moment before
    // the written keys replace it, so the wait is for the key.
    const QString ini = dir.filePath(QStringLiteral("Korvane.ini"));
    const auto written = [&ini] {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("NetWidth=");
    };
    for (int i = 0; i < 200 && !written(); ++i) {
        p.waitForFinished(50);
    }
    EXPECT_TRUE(written());
    EXPECT_EQ(p.state(), QProcess::Running);
    p.kill();
    p.waitForFinished(5000);
}

}  // namespace
}  // namespace kox
