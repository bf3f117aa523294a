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

}  // namespace
}  // namespace kox
