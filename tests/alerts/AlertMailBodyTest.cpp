#include "support/QtPrinters.h"

#include "alerts/AlertMailBody.h"
#include "eventlog/EventLog.h"

#include <gtest/gtest.h>

namespace kox {
namespace {

// Row n of a log, numbered from the top as the log shows it.
EventRow row(int n) {
    return EventRow{QStringLiteral("X Failed %1").arg(n), QStringLiteral("host%1").arg(n),
                    QStringLiteral("desc %1").arg(n), QStringLiteral("> 500"),
                    QStringLiteral("14/03/2026 09:%1:00").arg(n % 60, 2, 10, QLatin1Char('0'))};
}

QList<EventRow> logOf(int count) {
    QList<EventRow> rows;
    for (int n = 1; n <= count; ++n) {
        rows << row(n);
    }
    return rows;
}

QString rowLine(int n) {
    const EventRow r = row(n);
    return QStringLiteral("   ") + r.Status + '\t' + r.Host + '\t' + r.Description + '\t' + r.Delay + '\t' +
           r.TestTime;
}

TEST(AlertMailBody, ShortLogIsListedWholeUnderTheHeading) {
    EXPECT_EQ(
        alertMailBody(logOf(3)),
        QStringLiteral("Korvane-OX has detected a Network error. Please see the Korvane-OX log for more "
                       "details\r\n\r\n  Connection Status\tHost name\tDescription\t   Response Time\tTest "
                       "Time\r\n\r\n") +
            rowLine(1) + "\r\n" + rowLine(2) + "\r\n" + rowLine(3));
}

// The log keeps its newest row at the top: a long log is listed by its top
// 51 rows, in the log's order, so each alert names the failures that raised it.
TEST(AlertMailBody, LongLogListsItsNewest51Rows) {
    const struct {
        int rows;
        int last;
    } cases[] = {{1, 1}, {50, 50}, {51, 51}, {52, 51}, {120, 51}, {2001, 51}};
    for (const auto &c : cases) {
        const QStringList lines = alertMailBody(logOf(c.rows)).split(QStringLiteral("\r\n"));
        QStringList expected;
        for (int n = 1; n <= c.last; ++n) {
            expected << rowLine(n);
        }
        EXPECT_EQ(lines.mid(4), expected) << c.rows << " rows";
    }
}

}  // namespace
}  // namespace kox
