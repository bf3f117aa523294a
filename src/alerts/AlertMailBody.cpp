#include "alerts/AlertMailBody.h"

#include "eventlog/EventLog.h"

#include <QStringList>

#include <algorithm>

namespace kox {

namespace {
// The newest rows the mail lists: a longer log is cut to these, so every
// alert names the failures that raised it.
constexpr int ListedRows = 51;
}  // namespace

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
    // The log keeps its newest row at the top: the first rows, in the log's order.
    const qsizetype count = std::min<qsizetype>(rows.size(), ListedRows);
    for (qsizetype i = 0; i < count; ++i) {
        const EventRow &row = rows.at(i);
        lines << QStringLiteral("   ") + row.Status + tab + row.Host + tab + row.Description + tab +
                     row.Delay + tab + row.TestTime;
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString alertMailBody(const EventLog &log) {
    const int count = std::min(log.size(), ListedRows);
    QList<EventRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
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
