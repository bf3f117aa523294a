#include "alerts/MailText.h"

#include <QStringList>

namespace kox {

QString transparentBody(const QString &body) {
    QString lines = body;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList parts = lines.split(QLatin1Char('\n'));
    for (QString &line : parts) {
        if (line.startsWith(QLatin1Char('.'))) {
            line.prepend(QLatin1Char('.'));
        }
    }
    return parts.join(QStringLiteral("\r\n"));
}

bool hasLineBreak(const QString &text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

}  // namespace kox
