#include "alerts/BoundedText.h"

#include <algorithm>

namespace kox {

void appendNewest(QString &buffer, QStringView text, qsizetype limit, qsizetype lineSearch) {
    buffer += text.right(limit);
    if (buffer.size() <= limit) {
        return;
    }
    qsizetype cut = buffer.size() - limit;
    const qsizetype searchEnd = std::min(buffer.size(), cut + lineSearch);
    for (qsizetype start = cut; start < searchEnd; ++start) {
        const QChar before = buffer.at(start - 1);
        if (before == QLatin1Char('\n') || before == QLatin1Char('\r')) {
            cut = start;
            break;
        }
    }
    buffer.remove(0, cut);
}

}  // namespace kox
