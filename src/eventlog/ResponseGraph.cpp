#include "eventlog/ResponseGraph.h"

#include "common/TextNumbers.h"
#include "eventlog/EventLog.h"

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

QString graphFootnote(const QString &timeoutText) {
    // The wording, misspelling included, is the one users know from the printouts.
    return QStringLiteral(" Reponse Time in ms    ") + QString::number(leadingNumber(timeoutText), 'g', 15) +
           QStringLiteral(" ms Timeout");
}

}  // namespace kox
