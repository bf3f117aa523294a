#pragma once

#include <QString>

namespace kox {

// The program directory: `overrideDir` when given (--app-dir), else the
// executable's directory when it is writable and not an installed program's
// (one with its data directory beside it), else the per-user data directory.
// Returned without a trailing separator; created when missing.
QString resolveAppPath(const QString &overrideDir, const QString &executableDir);

// A help document by file name: AppPath first, then the build tree's docs/
// folder beside the executable, then the installed data directory (found from
// the executable's directory, then at the configured prefix). Empty when none
// exists.
QString findDocument(const QString &appPath, const QString &executableDir, const QString &fileName);

}  // namespace kox
