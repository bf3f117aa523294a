#include "desktop/gui/HelpDocuments.h"

#include "common/AppPaths.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace kox {

void RunShellExecute(const QString &documentPath) {
    if (documentPath.isEmpty() || !QFileInfo(documentPath).exists()) {
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(documentPath).absoluteFilePath()));
}

QString openHelpDocument(const QString &appPath, const QString &fileName) {
    const QString path = findDocument(appPath, QCoreApplication::applicationDirPath(), fileName);
    RunShellExecute(path);
    return path;
}

}  // namespace kox
