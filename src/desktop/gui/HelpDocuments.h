#pragma once

#include <QString>

namespace kox {

// The documents shipped beside the program.
inline const QString kNotesDocument = QStringLiteral("Help.txt");
inline const QString kUsersGuideDocument = QStringLiteral("Korvane.htm");
inline const QString kPortsDocument = QStringLiteral("Help2.txt");

// Opens a document with the desktop's default application; a missing document
// and every other failure are ignored.
void RunShellExecute(const QString &documentPath);

// Opens a help document by file name with the desktop's default application:
// the copy in `appPath` first, then the one shipped with the program. A
// missing document shows nothing. Returns the path opened, empty when none.
QString openHelpDocument(const QString &appPath, const QString &fileName);

}  // namespace kox
