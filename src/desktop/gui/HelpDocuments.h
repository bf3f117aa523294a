#pragma once

#include "common/RunToken.h"

#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace kox {

class Clock;
class Dialogs;

// The documents shipped beside the program.
inline const QString kNotesDocument = QStringLiteral("Help.txt");
inline const QString kUsersGuideDocument = QStringLiteral("Korvane.htm");
inline const QString kPortsDocument = QStringLiteral("Help2.txt");

// Opens a document with the desktop's default application; a missing document
// and every other failure are ignored.
void RunShellExecute(const QString &documentPath);

// Opens a help document by file name with the desktop's default application:
// the copy in `appPath` first, then the one shipped with the program. A
// missing document shows nothing; one that no application opens is named in
// a message, unless the caller's run (`token`, that of the window `parent`)
// has ended meanwhile. Returns the path of the document, empty when there is
// none.
QCoro::Task<QString> openHelpDocument(Clock &clock, Dialogs &dialogs, QWidget *parent, RunToken token,
                                      QString appPath, QString fileName);

}  // namespace kox
