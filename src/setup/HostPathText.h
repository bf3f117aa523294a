#pragma once

#include <QString>

namespace kox {

// The host file path as the Setup dialog shows it: whole when shorter than 41
// characters, else ".../" and the part of its last 35 characters after the first
// "/" among them (all 35 when they hold none).
QString shortHostPath(const QString &path);

}  // namespace kox
