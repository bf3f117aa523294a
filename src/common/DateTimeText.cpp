#include "common/DateTimeText.h"

#include <QLocale>
#include <QRegularExpression>

namespace kox {

namespace {

QString buildFormat() {
    const QLocale locale = QLocale::system();
    QString date = locale.dateFormat(QLocale::ShortFormat);
    // A two-digit year would make 1926 and 2026 one text.
    static const QRegularExpression years(QStringLiteral("y+"));
    date.replace(years, QStringLiteral("yyyy"));
    QString time = locale.timeFormat(QLocale::LongFormat);
    // Zone names do not parse back reliably; the program works in local time.
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    time.replace(zone, QStringLiteral(" "));
    time = time.trimmed();
    if (!time.contains(QLatin1Char('s'))) {
        time += QStringLiteral(":ss");
    }
    return date + QLatin1Char(' ') + time;
}

}  // namespace

QString dateTimeFormat() {
    static const QString format = buildFormat();
    return format;
}

QString dateTimeText(const QDateTime &t) {
    return QLocale::system().toString(t, dateTimeFormat());
}

QDateTime dateTimeFromText(const QString &text) {
    return QLocale::system().toDateTime(text.trimmed(), dateTimeFormat());
}

}  // namespace kox
