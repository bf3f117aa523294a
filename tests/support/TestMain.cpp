#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// Every test binary runs with a real QApplication on Qt's offscreen platform,
// so that window tests and socket tests share one event loop.
int main(int argc, char **argv) {
    // A sanitizer runtime preloaded for this process (the soak under
    // LeakSanitizer) is not passed on to the peers and tools it starts.
    qunsetenv("LD_PRELOAD");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-ox-tests"));
    QApplication::setApplicationDisplayName(QStringLiteral("Korvane-OX"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
