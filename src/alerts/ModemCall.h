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

// What every call through the modem on the settings' serial port shares: the
// port opened at 9600 8N1, the modem's output read within the bounds of
// ModemLineReader, the texts the dialer window shows, Cancel, the waits for
// an answer, and the end of a call (one event-log row, and a failed call
// lets the next alert occasion send again).
class ModemCall : public QObject {
    Q_OBJECT
public:
    struct Timeouts {
        Millis ok{5000};         // for the answer to a command ("OK", the SMS prompt)
        Millis silence{60000};   // for any report after dialling; for the network's word on an SMS
        Millis answer{25000};    // a report other than a result after this long counts as "Call Sent"
        Millis lineGather{500};  // quiet gap that ends a report without its line end
        Millis overall{180000};  // for the whole result wait, however much the modem talks
    };

    ~ModemCall() override;

    void setTimeouts(const Timeouts &t) { m_timeouts = t; }

    // Ends the call at the next point it waits.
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
    // False when the number holds a control character: it would end the
    // command early and let the rest of the setting reach the modem as a
    // command of its own.
    static bool isDialable(const QString &number);
    // The event-log row of a call's end: the number, the port, and whether the
    // alert went out ("P Page Alert") or not ("XP Page Error").
    static ScanResult callRow(const MonitorSettings &settings, bool delivered, const QString &description);

Q_SIGNALS:
    void textsChanged();
    // Whatever a waiting call must look at anew: input, a port failure, Cancel.
    void wakeRequested();

protected:
    // `resetAlertsInStreak` is called after a call that failed, so the next
    // alert occasion sends again.
    ModemCall(Clock &clock, const MonitorSettings &settings, EventLog &log,
              std::function<void()> resetAlertsInStreak, QObject *parent);

    // Starts a call with the settings' number and port, shown with `display`;
    // false while another call is under way.
    bool beginCall(const QString &display);
    // Closes the port, logs `row` and, for a failed call, resets the streak.
    void finishCall(const ScanResult &row, bool failed);
    // Opens the device of the shown COM port (or ComDevice) at 9600 8N1.
    bool openPort();
    bool send(const QByteArray &bytes);
    bool cancelled() const { return m_cancelRequested; }
    bool portFailed() const { return m_portFailed; }
    bool broken() const { return m_cancelRequested || m_portFailed; }
    void setDisplay(const QString &text);
    void setCounter(int value);

    // Reads what the modem sends into a fresh report() until answered()
    // holds, for at most `limit`, showing the seconds waited. True when it
    // held; false at the limit, at Cancel, at a port failure or at the end of
    // the run. A modem that talks on without its answer has only its newest
    // output kept, where the answer can still begin.
    QCoro::Task<bool> waitForAnswer(EventWait &wait, const std::function<bool()> &answered, Millis limit);
    const QString &report() const { return m_report; }

    Clock &m_clock;
    const MonitorSettings &m_settings;
    Timeouts m_timeouts;
    ModemLineReader m_input;  // received and not yet read by a wait
    QString m_report;         // what the current wait has read
    // Ends with the call object: a call outliving it returns at its next wait.
    RunSource m_life;

private:
    void onReadyRead();

    EventLog &m_log;
    std::function<void()> m_resetAlertsInStreak;
    QSerialPort *m_port;
    QString m_phone, m_com, m_display;
    int m_counter = 0;
    bool m_cancelRequested = false;
    bool m_portFailed = false;
    bool m_calling = false;
};

}  // namespace kox
