#pragma once

#include "alerts/ModemCall.h"
#include "common/ScanResult.h"

#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace kox {

class EventLog;
class EventWait;
struct MonitorSettings;

// One pager call through a Hayes modem: initialise with "ATV1Q0", wait for
// "OK", dial, wait for the call result, and record the outcome as one
// event-log row. The dialer window shows its texts and forwards Cancel.
// What the modem sends is read within the bounds of ModemLineReader, so a
// modem that talks without pause ends the call at its time limit like any
// other, holding no more than a few reports' worth of its output.
class PagerCall : public ModemCall {
    Q_OBJECT
public:
    // How a call ended.
    enum Result {
        PortError = 1,      // port failed, no "OK", or cancelled
        LineBusy = 2,       // "BUSY"
        CallCompleted = 3,  // "NO CARRIER"
        CallSent = 4,       // no further report within the wait
    };

    // `resetAlertsInStreak` is called after a call that failed (codes 1 and 2),
    // so the next alert occasion sends again.
    PagerCall(Clock &clock, const MonitorSettings &settings, EventLog &log,
              std::function<void()> resetAlertsInStreak, QObject *parent = nullptr);
    ~PagerCall() override;

    // Places the call with the settings' number and port, logs its row and
    // returns its result code. The port is closed when this returns.
    QCoro::Task<int> Calling();

    // The event-log row of a result.
    static ScanResult resultRow(int code, const MonitorSettings &settings);

private:
    QCoro::Task<int> placeCall(RunToken alive);
    QCoro::Task<int> WaitForCallResult(EventWait &wait);
};

}  // namespace kox
