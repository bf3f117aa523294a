#pragma once

#include "alerts/ModemLineReader.h"
#include "common/Clock.h"
#include "common/RunSource.h"
#include "common/ScanResult.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

class QSerialPort;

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
class PagerCall : public QObject {
    Q_OBJECT
public:
    // How a call ended.
    enum Result {
        PortError = 1,      // port failed, no "OK", or cancelled
        LineBusy = 2,       // "BUSY"
        CallCompleted = 3,  // "NO CARRIER"
        CallSent = 4,       // no further report within the wait
    };

    struct Timeouts {
        Millis ok{5000};         // for the "OK" to the initialisation
        Millis silence{60000};   // for any report after dialling
        Millis answer{25000};    // a report other than a result after this long counts as "Call Sent"
        Millis lineGather{500};  // quiet gap that ends a report without its line end
        Millis overall{180000};  // for the whole result wait, however much the modem talks
    };

    // `resetAlertsInStreak` is called after a call that failed (codes 1 and 2),
    // so the next alert occasion sends again.
    PagerCall(Clock &clock, const MonitorSettings &settings, EventLog &log,
              std::function<void()> resetAlertsInStreak, QObject *parent = nullptr);
    ~PagerCall() override;

    void setTimeouts(const Timeouts &t) { m_timeouts = t; }

    // Places the call with the settings' number and port, logs its row and
    // returns its result code. The port is closed when this returns.
    QCoro::Task<int> Calling();
    // Ends the call with "Port Error" at the next point it waits.
    void Cancel();

    // The texts of the dialer window.
    QString phoneText() const { return m_phone; }
    QString comText() const { return m_com; }
    QString displayText() const { return m_display; }
    int counter() const { return m_counter; }
    // Characters of modem output held by the call: received and not yet read,
    // and the report being read.
    qsizetype heldInput() const { return m_input.pendingSize() + m_report.size(); }

    // The device a COM port number stands for: `comDevice` when given, else
    // /dev/ttyS<n-1>; empty when there is none.
    static QString deviceFor(int comPort, const QString &comDevice);
    // The event-log row of a result.
    static ScanResult resultRow(int code, const MonitorSettings &settings);

Q_SIGNALS:
    void textsChanged();
    // Whatever a waiting call must look at anew: input, a port failure, Cancel.
    void wakeRequested();

private:
    QCoro::Task<int> placeCall(RunToken alive);
    QCoro::Task<int> WaitForCallResult(EventWait &wait);
    void FinishCall(int code);
    void setDisplay(const QString &text);
    void setCounter(int value);
    bool broken() const { return m_cancelRequested || m_portFailed; }
    bool send(const QByteArray &bytes);
    void onReadyRead();

    Clock &m_clock;
    const MonitorSettings &m_settings;
    EventLog &m_log;
    std::function<void()> m_resetAlertsInStreak;
    Timeouts m_timeouts;
    QSerialPort *m_port;
    QString m_phone, m_com, m_display;
    int m_counter = 0;
    bool m_cancelRequested = false;
    bool m_portFailed = false;
    bool m_calling = false;
    ModemLineReader m_input;  // received and not yet read by a wait
    QString m_report;         // what the current wait has read
    // Ends with the call object: a call outliving it returns at its next wait.
    RunSource m_life;
};

}  // namespace kox
