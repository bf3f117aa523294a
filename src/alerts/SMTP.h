#pragma once

#include "alerts/SmtpReplyReader.h"
#include "common/Clock.h"
#include "common/RunSource.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace kox {

class EventWait;
class SocketControl;
struct ScanResult;

// The mail-sending component: holds one message and delivers it to an SMTP
// server over one TCP connection in a fixed lock-step dialogue (HELO, MAIL FROM,
// RCPT TO, DATA, the header lines, the body, QUIT), keeping a plain transcript
// of everything sent and received in Log. The connection is closed once the
// dialogue has ended, whichever way; the transcript keeps the newest LogLimit
// characters, and each reply is read within the bounds of SmtpReplyReader.
//
// Every failure sets the status of the ScanResult it was given to
// "XE Email Error"; success leaves it alone, which is how its host tells the two
// apart.
class SMTP : public QObject {
    Q_OBJECT
public:
    static constexpr Millis DefaultConnectTimeout{30000};
    static constexpr Millis DefaultReplyTimeout{60000};
    // The transcript's length in characters: many times that of a whole
    // dialogue, so only a server that keeps talking ever reaches it.
    static constexpr qsizetype LogLimit = 64 * 1024;

    SMTP(Clock &clock, ScanResult &result, QObject *parent = nullptr);
    ~SMTP() override;

    QString Server() const { return m_server; }
    void setServer(const QString &v) { m_server = v; }
    QString Port() const { return m_port; }
    void setPort(const QString &v) { m_port = v; }
    QString MailFrom() const { return m_mailFrom; }
    void setMailFrom(const QString &v) { m_mailFrom = v; }
    QString MailTo() const { return m_mailTo; }
    void setMailTo(const QString &v) { m_mailTo = v; }
    QString BCC() const { return m_bcc; }
    void setBCC(const QString &v) { m_bcc = v; }
    QString CCC() const { return m_ccc; }
    void setCCC(const QString &v) { m_ccc = v; }
    QString Subject() const { return m_subject; }
    void setSubject(const QString &v) { m_subject = v; }
    QString NameTo() const { return m_nameTo; }
    void setNameTo(const QString &v) { m_nameTo = v; }
    QString NameFrom() const { return m_nameFrom; }
    void setNameFrom(const QString &v) { m_nameFrom = v; }
    QString Body() const { return m_body; }
    void setBody(const QString &v) { m_body = v; }
    QString Log() const { return m_log; }
    void setLog(const QString &v) { m_log = v; }

    // A server over a slow link greets within seconds; these limits only keep a
    // dead or silent server from holding the alert for ever.
    void setConnectTimeout(Millis t) { m_connectTimeout = t; }
    void setReplyTimeout(Millis t) { m_replyTimeout = t; }

    bool isSending() const { return m_sending; }

    // Runs the whole dialogue for the current property values. True when the
    // reply to QUIT matched (MailCompleted was raised).
    QCoro::Task<bool> SendMail();
    // Appends the text; older text goes once the transcript is over LogLimit.
    void AppendLog(const QString &text);

    // The steps of the dialogue, public for hosts that drive it by hand.
    QCoro::Task<bool> ConnectToServer();
    void SendLine(const QString &line);
    // True when the next reply's code equals `awaited`; an empty code matches at once.
    QCoro::Task<bool> WaitForReply(const QString &awaited);
    QString LastReplyCode() const { return m_lastReplyCode; }

Q_SIGNALS:
    void Connected(const QString &remoteHost, int remotePort);
    void ReceivedData(const QString &text);
    void SentData(const QString &line);
    void MailCompleted();
    void Error(const QString &message);

private:
    // Lets every event of the dialogue (socket state, data, errors) wake `wait`
    // from the event loop.
    void wakeOnEvents(EventWait &wait) const;
    void onDataArrival();
    void onSocketError(const QString &description);
    void report(const QString &message);
    void fail(const QString &message);

    Clock &m_clock;
    ScanResult &m_result;
    SocketControl *m_sock;
    SmtpReplyReader m_replies;
    QString m_server, m_port, m_mailFrom, m_mailTo, m_bcc, m_ccc, m_subject, m_nameTo, m_nameFrom, m_body;
    QString m_log;
    QString m_lastReplyCode;
    Millis m_connectTimeout = DefaultConnectTimeout;
    Millis m_replyTimeout = DefaultReplyTimeout;
    bool m_sending = false;
    bool m_noReply = false;  // the last reply wait ended without any reply
    // Ends with the component: a dialogue outliving it returns at its next wait.
    RunSource m_life;
};

}  // namespace kox
