#include "eventlog/LogSchema.h"

namespace kox {

int statusIcon(const QString &status) {
    if (status == QLatin1String(". Successful     ")) {
        return 2;
    }
    if (status == QLatin1String("P Page Alert")) {
        return 3;
    }
    if (status == QLatin1String("E Email Alert") || status == QLatin1String("E Email Recovery")) {
        return 4;
    }
    return 1;
}

LogSchema eventLogSchema() {
    LogSchema s;
    s.headings = {QStringLiteral("Connection Status"), QStringLiteral("Host"), QStringLiteral("Description"),
                  QStringLiteral("Delay ms"), QStringLiteral("Test Time")};
    s.timeColumn = 4;
    s.delayColumn = 3;
    s.hostColumn = 1;
    s.trimAbove = 2000;
    s.keepAfterTrim = 1999;
    s.columnPercents = {25, 20, 20, 10, 25};
    s.savedHeadings = {QStringLiteral("* Connection Status"),
                       QStringLiteral("Host"),
                       QStringLiteral("Description"),
                       QString(),
                       QStringLiteral("Response Time"),
                       QString(),
                       QStringLiteral("Test Time")};
    s.savedRulerLengths = {19, 4, 11, 0, 13, 0, 12};
    s.saveAppends = true;
    s.printGap = 8;
    s.icon = &statusIcon;
    return s;
}

LogSchema toolsLogSchema() {
    LogSchema s;
    s.headings = {QStringLiteral("Tool"), QStringLiteral("Status"), QStringLiteral("Info"),
                  QStringLiteral("Host"), QStringLiteral("Delay"),  QStringLiteral("Current Time")};
    s.timeColumn = 5;
    s.hostColumn = 3;
    // Only the bottom row goes once the list is full.
    s.trimAbove = 1000;
    s.keepAfterTrim = 1000;
    s.columnPercents = {8, 20, 20, 20, 12, 20};
    s.saveAppends = false;
    s.printGap = 10;
    return s;
}

}  // namespace kox
