#include "desktop/gui/HelpDocuments.h"

#include "common/AppPaths.h"
#include "common/Dialogs.h"
#include "desktop/DesktopOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>
#include <QWidget>

namespace kox {

void RunShellExecute(const QString &documentPath) {
    if (documentPath.isEmpty() || !QFileInfo(documentPath).exists()) {
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(documentPath).absoluteFilePath()));
}

namespace {

// Platforms without a desktop to show an application on: only the handlers
// registered with QDesktopServices can open anything there.
bool hasDesktop() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

QCoro::Task<QString> openHelpDocument(Clock &clock, Dialogs &dialogs, QWidget *parent, RunToken token,
                                      QString appPath, QString fileName) {
    const QString path = findDocument(appPath, QCoreApplication::applicationDirPath(), fileName);
    if (path.isEmpty() || !QFileInfo(path).exists()) {
        co_return QString();
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The toolkit opens documents through xdg-open too, but starts it detached
    // and never learns that it found no application; so xdg-open is run here
    // and watched. The toolkit's own way remains for where xdg-open cannot
    // serve: none on the PATH, or no desktop.
    DesktopOpener::Result result = DesktopOpener::Result::NoOpener;
    if (hasDesktop()) {
        result = co_await DesktopOpener::open(clock, absolute);
        if (!token) {
            co_return path;  // the window has closed meanwhile
        }
    }
    if (result == DesktopOpener::Result::NoOpener) {
        result = QDesktopServices::openUrl(QUrl::fromLocalFile(absolute)) ? DesktopOpener::Result::Opened
                                                                          : DesktopOpener::Result::NotOpened;
    }
    if (result == DesktopOpener::Result::NotOpened) {
        co_await dialogs.message(parent, DesktopOpener::notOpenedText(absolute));
    }
    co_return path;
}

}  // namespace kox
