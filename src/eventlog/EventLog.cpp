#include "eventlog/EventLog.h"

#include "common/Clock.h"
#include "common/DateTimeText.h"

namespace kox {

QString EventRow::cell(int index) const {
    switch (index) {
        case EventLog::StatusColumn: return Status;
        case EventLog::HostColumn: return Host;
        case EventLog::DescriptionColumn: return Description;
        case EventLog::DelayColumn: return Delay;
        case EventLog::TimeColumn: return TestTime;
        default: return {};
    }
}

EventLog::EventLog(Clock &clock, QObject *parent) : LogTable(eventLogSchema(), parent), m_clock(clock) {}

EventLog::EventLog(Clock &clock, SortSettings &sort, QObject *parent)
    : LogTable(eventLogSchema(), sort, parent), m_clock(clock) {}

EventLog::~EventLog() = default;

void EventLog::Errorlog(const ScanResult &result) {
    SortSettings &sort = sortSettings();
    sort.SortAscending = SortSettings::False;
    sort.SortSubItem = TimeColumn;
    // Newest first before trimming, so that the trim removes the oldest rows
    // whatever order a heading click left.
    restoreNewestFirst();
    addRow({result.Status, result.Host, result.Description, result.Delay, dateTimeText(m_clock.now())});
}

EventRow EventLog::at(int row) const {
    const LogRow &r = LogTable::row(row);
    return {r.cell(StatusColumn),
            r.cell(HostColumn),
            r.cell(DescriptionColumn),
            r.cell(DelayColumn),
            r.cell(TimeColumn),
            r.icon,
            r.timeKey};
}

}  // namespace kox
