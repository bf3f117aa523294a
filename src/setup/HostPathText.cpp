#include "setup/HostPathText.h"

namespace kox {

QString shortHostPath(const QString &path) {
    if (path.size() < 41) {
        return path;
    }
    const QString tail = path.right(35);
    const qsizetype slash = tail.indexOf(QLatin1Char('/'));
    return QStringLiteral(".../") + (slash < 0 ? tail : tail.mid(slash + 1));
}

}  // namespace kox
