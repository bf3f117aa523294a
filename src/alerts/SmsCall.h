#pragma once

#include "alerts/ModemCall.h"
#include "common/ScanResult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

#include <qcoro/qcorotask.h>

namespace kox {

class EventLog;
class EventWait;
struct MonitorSettings;

// One alert text message through a GSM modem in text mode, on the serial port
// of the pager call: "AT", "AT+CMGF=1", AT+CMGS="<number>", the text after the
// modem's "> " prompt, ended by Ctrl-Z, and the modem's "+CMGS:" and "OK"
// once the network has taken it. The outcome is one event-log row; "ERROR" or
// a "+CMS ERROR: n" from the modem ends the message with a row carrying the
// modem's words.
class SmsCall : public ModemCall {
    Q_OBJECT
public:
    // How a message ended.
    enum Result {
        PortError = 1,  // the port failed to open or to work, or the modem said nothing to "AT"
        SmsFailed = 2,  // the modem refused, did not answer in time, or Cancel
        SmsSent = 3,    // "+CMGS:" and "OK"
    };

    // The longest text a single message carries in the GSM 7-bit alphabet.
    static constexpr qsizetype MaxText = 160;

    // `resetAlertsInStreak` is called after a message that failed, so the next
    // alert occasion sends again.
    SmsCall(Clock &clock, const MonitorSettings &settings, EventLog &log,
            std::function<void()> resetAlertsInStreak, QObject *parent = nullptr);
    ~SmsCall() override;

    // The hosts the message names, in host-file order.
    void setFailingHosts(const QStringList &hosts) { m_hosts = hosts; }

    // Sends the message to the settings' number through the settings' port,
    // logs its row and returns its result code. The port is closed when this
    // returns.
    QCoro::Task<int> Calling();

    // The message: the alert subject and the number of failing hosts, then as
    // many of the hosts, whole and in order, as fit in MaxText characters,
    // with a count of those left out.
    static QString messageText(const QStringList &hosts);
    // `text` with every character a GSM modem cannot take in text mode
    // replaced: accents are dropped, anything else outside printable ASCII
    // or GSM's basic set becomes "?".
    static QString gsmSafe(const QString &text);
    // The event-log row of a result; `detail` says why a message failed.
    static ScanResult resultRow(int code, const MonitorSettings &settings, const QString &detail = {});

private:
    enum class Verdict { None, Ok, Refused };

    // Goes on to the next step of the message.
    static constexpr int GoOn = 0;

    QCoro::Task<int> sendMessage(RunToken alive);
    // Sends `command` and its CR and waits for its "OK": GoOn, or how the
    // message ends.
    QCoro::Task<int> command(EventWait &wait, const QByteArray &command, const QString &display,
                             Millis limit);
    // The modem's verdict in the complete lines of the report; a refusal
    // keeps the modem's line as the failure's detail.
    Verdict verdict(bool afterMessageReference);
    // No verdict within the limit (`what` went unanswered), Cancel or a
    // port failure: how the message ends.
    int failure(const QString &what);

    QStringList m_hosts;
    QString m_detail;
};

}  // namespace kox
