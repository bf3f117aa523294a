#include "alerts/AlertMailBody.h"

#include "eventlog/EventLog.h"

#include <QStringList>

namespace kox {

namespace {
constexpr int WholeLogLimit = 50;
}

QString alertMailBody(const QList<EventRow> &rows) {
    const QChar tab(QLatin1Char('\t'));
    QStringList lines{
        QStringLiteral(
            "Korvane-OX has detected a Network error. Please see the Korvane-OX log for more details"),
        QString(),
        QStringLiteral("  Connection Status") + tab + QStringLiteral("Host name") + tab +
            QStringLiteral("Description") + tab + QStringLiteral("   Response Time") + tab +
            QStringLiteral("Test Time"),
        QString(),
    };
    const qsizetype count = rows.size();
    // Positions N-50 to N counted from 1: 51 rows, the oldest of the log.
    const qsizetype first = count > WholeLogLimit ? count - WholeLogLimit - 1 : 0;
    for (qsizetype i = first; i < count; ++i) {
        const EventRow &row = rows.at(i);
        lines << QStringLiteral("   ") + row.Status + tab + row.Host + tab + row.Description + tab +
                     row.Delay + tab + row.TestTime;
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString alertMailBody(const EventLog &log) {
    QList<EventRow> rows;
    rows.reserve(log.size());
    for (int i = 0; i < log.size(); ++i) {
        rows << log.at(i);
    }
    return alertMailBody(rows);
}

QString recoveryMailBody(const QStringList &hostsBack) {
    QStringList lines{
        QStringLiteral(
            "Korvane-OX has detected that the Network error has cleared. These hosts answer again:"),
        QString(),
    };
    for (const QString &host : hostsBack) {
        lines << QStringLiteral("   ") + host;
    }
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace kox
