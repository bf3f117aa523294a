#include "support/ScriptedDialogs.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace kox::test {

// A core test binary links no widget library, so no window exists that a
// dialog could be shown over: every parent a dialog gets here is null.
QObject *dialogParentObject(QWidget *) {
    return nullptr;
}

}  // namespace kox::test

// The binaries of the core's tests run on a QCoreApplication: they link the
// core library alone, which shows that the core needs no widgets.
int main(int argc, char **argv) {
    // A sanitizer runtime preloaded for this process (the soak under
    // LeakSanitizer) is not passed on to the peers and tools it starts.
    qunsetenv("LD_PRELOAD");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvane-ox-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
