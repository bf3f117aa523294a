#include "alerts/MailText.h"

#include <QLocale>
#include <QStringList>

#include <cstdlib>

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

QString mailDate(const QDateTime &time) {
    const int offsetMinutes = time.offsetFromUtc() / 60;
    const int minutes = std::abs(offsetMinutes);
    return QLocale::c().toString(time, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")) +
           (offsetMinutes < 0 ? QStringLiteral(" -") : QStringLiteral(" +")) +
           QStringLiteral("%1%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

namespace {

// A name of letters, digits and the other atom characters, in parts joined by
// single dots.
bool isDotAtom(const QString &text) {
    static const QString others = QStringLiteral("!#$%&'*+-/=?^_`{|}~");
    if (text.isEmpty() || text.startsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('.')) ||
        text.contains(QStringLiteral(".."))) {
        return false;
    }
    for (const QChar c : text) {
        const bool plain =
            c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('.') || others.contains(c));
        if (!plain) {
            return false;
        }
    }
    return true;
}

}  // namespace

QString messageId(const QString &unique, const QString &mailFrom) {
    const qsizetype at = mailFrom.lastIndexOf(QLatin1Char('@'));
    const QString domain = at < 0 ? QString() : mailFrom.mid(at + 1);
    return QLatin1Char('<') + unique + QLatin1Char('@') +
           (isDotAtom(domain) ? domain : QStringLiteral("localhost")) + QLatin1Char('>');
}

}  // namespace kox
