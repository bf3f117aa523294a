#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace kox::test {

QObject *dialogParentObject(QWidget *parent) {
    return parent;
}

}  // namespace kox::test

// The binaries of the window tests run with a real QApplication on Qt's
// offscreen platform, so that window tests and socket tests share one event
// loop.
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
