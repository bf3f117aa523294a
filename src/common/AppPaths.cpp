#include "common/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kox {

namespace {

QString withoutTrailingSeparator(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

// The program's data directory, as installed beside it.
QString installedDataDir(const QString &executableDir) {
    return QDir::cleanPath(executableDir + QStringLiteral("/" KOX_DATA_DIR_FROM_BIN));
}

}  // namespace

QString resolveAppPath(const QString &overrideDir, const QString &executableDir) {
    QString dir;
    if (!overrideDir.isEmpty()) {
        dir = QFileInfo(overrideDir).absoluteFilePath();
    } else if (QFileInfo(executableDir).isWritable() && !QFileInfo(installedDataDir(executableDir)).isDir()) {
        // A build tree or a portable copy keeps its files beside the program. An
        // installed one never does, even where it could write there (root and
        // /usr/bin): its settings go to the user's data directory.
        dir = executableDir;
    } else {
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
              QStringLiteral("/korvane-ox");
    }
    QDir().mkpath(dir);
    return withoutTrailingSeparator(QDir::cleanPath(dir));
}

QString findDocument(const QString &appPath, const QString &executableDir, const QString &fileName) {
    const QStringList candidates = {
        appPath + QLatin1Char('/') + fileName,
        executableDir + QStringLiteral("/docs/") + fileName,
        // An installed program finds its data directory from its own place, so
        // a tree installed under any prefix (or moved whole) still has its documents.
        installedDataDir(executableDir) + QLatin1Char('/') + fileName,
        QStringLiteral(KOX_DATA_DIR) + QLatin1Char('/') + fileName,
    };
    for (const QString &path : candidates) {
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}

}  // namespace kox
