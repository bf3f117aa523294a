#pragma once

#include <QString>
#include <QStringView>

namespace kox {

// Appends `text` to `buffer` and keeps only the newest `limit` characters of
// the whole. When older characters have to go, the kept part begins at a line
// start (after a CR or LF) if one comes within `lineSearch` characters of the
// cut, so a transcript or a modem's output does not open in mid-line.
void appendNewest(QString &buffer, QStringView text, qsizetype limit, qsizetype lineSearch = 1024);

}  // namespace kox
