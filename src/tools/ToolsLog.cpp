#include "tools/ToolsLog.h"

#include "common/Clock.h"
#include "common/DateTimeText.h"
#include "eventlog/LogText.h"

namespace kox {

ToolsLog::ToolsLog(Clock &clock, SortSettings &sort, QObject *parent)
    : LogTable(toolsLogSchema(), sort, parent), m_clock(clock) {}

ToolsLog::~ToolsLog() = default;

void ToolsLog::WritelOg(const QString &code, const ScanResult &result) {
    // Unlike the event log, a new row keeps the order the list shows and the
    // shared sort direction: the bottom row that goes is the one on screen.
    addRow({code, result.Status, result.Description, result.Host, result.Delay, timeText()});
}

QString ToolsLog::timeText() {
    // Rows come many a second (a walk's replies): the text, which shows the
    // local date and time to the second, is made once a second.
    const qint64 second = m_clock.epochMSecs() / 1000;
    if (m_timeText.isNull() || second != m_timeSecond) {
        m_timeSecond = second;
        m_timeText = dateTimeText(m_clock.now());
    }
    return m_timeText;
}

bool ToolsLog::saveToFile(const QString &path) const {
    return saveLogToFile(path, *this);
}

QStringList ToolsLog::printLines() const {
    return printedLogLines(*this);
}

QString ToolsLog::legend() {
    return QStringLiteral(
        " Tool Legend: PS=Port Scan,  DS=Discover,  PG=Ping, TR=Trace,  SN=SNMP, TX =TX Rate, ST= Script ");
}

}  // namespace kox
