#include "common/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kox {
namespace {

void writeFile(const QString &path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text\n");
}

// An installed tree under a prefix that is not the configured one (a staged
// package, `cmake --install --prefix`, a moved copy): the documents are found
// beside the program's own place, and a copy in the program directory still
// comes first.
TEST(AppPaths, AnInstalledTreeFindsItsDocumentsUnderAnyPrefix) {
    QTemporaryDir prefix;
    QTemporaryDir appPath;
    ASSERT_TRUE(prefix.isValid() && appPath.isValid());
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString installed = QDir::cleanPath(bin + QStringLiteral("/" KOX_DATA_DIR_FROM_BIN "/Help.txt"));
    ASSERT_TRUE(installed.startsWith(prefix.path() + QLatin1Char('/')));
    writeFile(installed);

    EXPECT_EQ(findDocument(appPath.path(), bin, QStringLiteral("Help.txt")), installed);
    EXPECT_EQ(findDocument(appPath.path(), bin, QStringLiteral("Missing.txt")), QString());

    writeFile(appPath.filePath(QStringLiteral("Help.txt")));
    EXPECT_EQ(findDocument(appPath.path(), bin, QStringLiteral("Help.txt")),
              appPath.filePath(QStringLiteral("Help.txt")));
}

// A writable program directory holds the program's files only where the
// program is not installed: an installed tree, even a writable one (root
// running /usr/bin/korvane-ox), keeps them in the user's data directory.
TEST(AppPaths, OnlyAProgramThatIsNotInstalledKeepsItsFilesBesideItself) {
    QTemporaryDir home;
    QTemporaryDir tree;
    ASSERT_TRUE(home.isValid() && tree.isValid());
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString bin = tree.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    EXPECT_EQ(resolveAppPath({}, bin), bin) << "a portable copy or build tree";

    ASSERT_TRUE(QDir().mkpath(bin + QStringLiteral("/" KOX_DATA_DIR_FROM_BIN)));
    EXPECT_EQ(resolveAppPath({}, bin), home.filePath(QStringLiteral("korvane-ox")));
    EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral("korvane-ox"))).isDir());
    EXPECT_EQ(resolveAppPath(tree.path(), bin), tree.path()) << "--app-dir decides over both";
    qunsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace kox
