#pragma once

#include "alerts/SmtpLineReader.h"
#include "alerts/SmtpReplyReader.h"
#include "common/Clock.h"
#include "common/RunSource.h"

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace kox {

class EventWait;
class SocketControl;
struct ScanResult;

// The mail-sending component: holds one message and delivers it to an SMTP
// server over one TCP connection in a fixed lock-step dialogue (HELO, MAIL FROM,
// RCPT TO, DATA, the header lines, the body, QUIT), keeping a plain transcript
// of everything sent and received in Log. The header lines begin with a Date
// (the clock's time) and a Message-ID made new for each mail, ahead of the
// fixed ones. The connection is closed once the
// dialogue has ended, whichever way; the transcript keeps the newest LogLimit
// characters, and each reply is read within the bounds of SmtpReplyReader.
//
// With Security on, the dialogue is the extended one: EHLO, STARTTLS and the
// TLS handshake then EHLO again (StartTls), or the handshake first (Tls); the
// replies are read as whole lines, multi-line ones included; with a User, a
// login (AUTH PLAIN, else AUTH LOGIN, as the server offers) before MAIL FROM.
// A login is only ever made over TLS: without Security it is refused before
// connecting. The server's certificate must chain to the trust anchors and
// name Server; a refused certificate, a server without STARTTLS or a refused
// login ends the attempt, never falling back to plain text. The transcript
// shows "****" in place of every secret, and the password is forgotten once
// the dialogue ends.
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

    enum class Security { None = 0, StartTls = 1, Tls = 2 };
    // The setting's number: 0 none, 1 STARTTLS, any other TLS (an unknown
    // number never gives less than was asked for).
    static Security securityOf(int setting);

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
    Security security() const { return m_security; }
    void setSecurity(Security v) { m_security = v; }
    // The login name; empty: no login.
    QString User() const { return m_user; }
    void setUser(const QString &v) { m_user = v; }
    // Used by the next SendMail only, and cleared when it ends.
    void setPassword(const QString &v) { m_password = v; }
    // The certificates a server's chain must end in; empty: the system's store.
    void setCaCertificates(const QList<QSslCertificate> &certificates) { m_caCertificates = certificates; }
    QList<QSslCertificate> caCertificates() const { return m_caCertificates; }

    // Why the last mail failed where the plain dialogue has no words for it
    // (certificate, TLS, login, password): a short text for the event log,
    // empty after success and after the plain dialogue's own failures.
    QString failureReason() const { return m_failureReason; }
    // Ends a mail that cannot be sent before its dialogue starts: the reason is
    // reported like any failure and becomes failureReason().
    void refuse(const QString &reason);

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
    // Connects and waits for the greeting; false when the dialogue ends there.
    QCoro::Task<bool> greet(RunToken alive);
    QCoro::Task<bool> sendPlain(RunToken alive);
    QCoro::Task<bool> sendSecure(RunToken alive);
    // The envelope, the message and the goodbye, once the server has taken
    // the client's greeting (and its login).
    QCoro::Task<bool> sendMessage(RunToken alive);
    // One command and its reply; false (the failure reported) on a mismatch.
    // `shown` stands for the line in the transcript; `refusal` is the failure
    // reported when the reply does not match (default "Failed at server side").
    QCoro::Task<bool> exchange(const QString &line, const QString &awaited, const QString &shown = {},
                               const QString &refusal = {});
    QCoro::Task<bool> startTls();
    QCoro::Task<bool> logIn();
    bool offers(const QString &keyword) const;
    QStringList authMechanisms() const;
    void takeNextReply();
    void sendShown(const QString &line, const QString &shown);
    void failSecure(const QString &reason);
    void onDataArrival();
    void onSocketError(int number, const QString &description);
    void report(const QString &message);
    void fail(const QString &message);

    Clock &m_clock;
    ScanResult &m_result;
    SocketControl *m_sock;
    SmtpReplyReader m_replies;
    SmtpLineReader m_lines;
    bool m_wholeLines = false;   // replies are read as whole lines (secure dialogue)
    QStringList m_replyLines;    // the lines of the reply the last wait matched
    QStringList m_ehloLines;     // the latest EHLO reply
    QStringList m_pendingLines;  // lines of the reply whose code is m_lastReplyCode
    QString m_server, m_port, m_mailFrom, m_mailTo, m_bcc, m_ccc, m_subject, m_nameTo, m_nameFrom, m_body;
    QString m_log;
    Security m_security = Security::None;
    QString m_user;
    QString m_password;
    QList<QSslCertificate> m_caCertificates;
    QString m_failureReason;
    QString m_lastReplyCode;
    Millis m_connectTimeout = DefaultConnectTimeout;
    Millis m_replyTimeout = DefaultReplyTimeout;
    bool m_sending = false;
    bool m_noReply = false;  // the last reply wait ended without any reply
    // Ends with the component: a dialogue outliving it returns at its next wait.
    RunSource m_life;
};

}  // namespace kox
