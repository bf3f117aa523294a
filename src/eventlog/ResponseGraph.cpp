#include "eventlog/ResponseGraph.h"

#include "common/TextNumbers.h"
#include "eventlog/AxisLabelSpacing.h"
#include "eventlog/EventLog.h"

#include <utility>

namespace kox {

double graphValue(const QString &delay) {
    QStringView text(delay);
    if (text.startsWith(QLatin1Char('>'))) {
        text = text.mid(1);
    }
    return leadingNumber(text.toString());
}

GraphPoint graphPoint(const EventRow &row) {
    return {row.TestTime, graphValue(row.Delay)};
}

namespace {

// The date and the time of day of a test time: the time starts after the last
// blank before its first colon.
std::pair<QString, QString> dateAndTime(const QString &testTime) {
    const auto colon = testTime.indexOf(QLatin1Char(':'));
    const auto timeStart = colon > 0 ? testTime.lastIndexOf(QLatin1Char(' '), colon) : -1;
    if (timeStart <= 0) {
        return {QString(), testTime};
    }
    return {testTime.left(timeStart), testTime.mid(timeStart + 1)};
}

}  // namespace

QList<AxisLabel> timeAxisLabels(const QStringList &testTimes, int maxLabels) {
    QList<AxisLabel> labels;
    QString lastDate;
    QStringList texts;
    for (const int i : labelledPoints(static_cast<int>(testTimes.size()), maxLabels)) {
        const auto [date, time] = dateAndTime(testTimes[i]);
        QString text = time;
        if (!date.isEmpty() && (labels.isEmpty() || date != lastDate)) {
            text += QLatin1Char('\n') + date;
        }
        if (texts.contains(text)) {
            continue;
        }
        lastDate = date;
        texts << text;
        labels.append({i, text});
    }
    return labels;
}

QString graphFootnote(const QString &timeoutText) {
    // The wording, misspelling included, is the one users know from the printouts.
    return QStringLiteral(" Reponse Time in ms    ") + QString::number(leadingNumber(timeoutText), 'g', 15) +
           QStringLiteral(" ms Timeout");
}

}  // namespace kox
