#pragma once

#include "common/Clock.h"

#include <QProcessEnvironment>
#include <QString>

#include <qcoro/qcorotask.h>

namespace kox {

// Opens a file with the desktop's default application through xdg-open, and
// finds out whether an application took it: xdg-open ends at once with a
// failure code when no application is set up for the file's type or none can
// be started. One it runs in the foreground keeps xdg-open running; once
// `grace` has passed on the clock, the file counts as opened.
class DesktopOpener {
public:
    enum class Result {
        Opened,
        NotOpened,  // xdg-open found no application, or failed
        NoOpener,   // no xdg-open on the PATH
    };

    static constexpr Millis kGrace{3000};

    static QCoro::Task<Result> open(
        Clock &clock, QString path,
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(), Millis grace = kGrace);

    // The message shown when no application opens `path`.
    static QString notOpenedText(const QString &path);
};

}  // namespace kox
