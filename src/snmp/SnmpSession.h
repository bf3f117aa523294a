#pragma once

#include "common/Clock.h"
#include "common/RunToken.h"
#include "snmp/SnmpMessage.h"
#include "snmp/SnmpResponse.h"
#include "snmp/SnmpSecurity.h"
#include "snmp/UsmEngine.h"

#include <QObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace kox {

class EventWait;
class SocketControl;

// One SNMP request as a tool asks for it.
struct SnmpRequest {
    QString Host;                  // destination: host name or address (blanks around it are dropped)
    QString Community;             // community name (blanks around it are dropped)
    QString Oid;                   // dotted OID as typed; a trailing "." is dropped
    quint8 Type = SnmpGetRequest;  // or SnmpGetNextRequest, SnmpGetBulkRequest (version 2c)
    SnmpVersion Version = SnmpVersion::V1;
    // Version 3: the user, level, protocols and passwords (Community is not sent).
    SnmpSecurity Security;
    // A bulk request's max-repetitions: how many objects after the OID it asks for.
    int MaxRepetitions = 0;
    // A walk's subtree: the reply shows its bindings up to the first that lies
    // outside it (empty: every binding).
    QString Within;
    // SnmpDescription: the description of the reply's binding instead of its
    // type name (the interface detail view's "MTU", "SPEED", ...).
    QString Description;
    // SnmpQuiet: the reply adds no rows to the value list and no tools-log rows
    // (the graph, the interface searches).
    bool Quiet = false;
    // How long the request waits for its reply.
    Millis Wait{4000};
};

// How a request ended.
enum class SnmpOutcome {
    Replied,     // the reply with the request's request-id arrived and decoded
    TimedOut,    // no such reply within the wait (a datagram that failed to decode counts as none)
    BadMib,      // the OID cannot be encoded; nothing sent ("Bad MIB")
    SendFailed,  // too long to send, or the socket refused the datagram
                 // ("Connection Error: Unable to Connect")
    Unresolved,  // the host name did not resolve: nothing was sent, and no
                 // reply can come ("Connection Error: Unable to Connect")
    Abandoned,   // the caller's run ended, the session closed or a newer request replaced it
    Reported,    // version 3: the agent answered with a Report (SnmpReply::Report says which)
};

struct SnmpReply {
    SnmpOutcome Outcome = SnmpOutcome::Abandoned;
    SnmpResponse Response;  // the decoded reply when Replied
    qint32 RequestId = 0;   // the request-id sent; 0 when nothing was sent
    // Reported: the Report's message (SnmpReportText).
    QString Report;

    bool replied() const { return Outcome == SnmpOutcome::Replied; }
};

// The Tools window's SNMP session: owns the SNMP socket `Winsock2` (UDP,
// remote port 161, a local port the system chooses) and keeps one request in
// flight, keyed by its request-id, with a reply deadline on the program's
// clock. Every tool that speaks SNMP (the browser, its interface detail view,
// the graph) goes through the one session, so they share the socket as they
// share the value list.
//
//     SnmpRequest req;
//     req.Host = host; req.Community = community; req.Oid = oid;
//     req.Type = SnmpGetNextRequest;
//     const SnmpReply reply = co_await session.request(req, token);
//     if (!token) co_return;          // Stop, window closed
//     if (!reply.replied()) { ... "Error" row ... }
//     else next = reply.Response.Oid;  // what the current-OID box shows now
//
// Request-ids count up from 1, one for every request sent. Only a GetResponse
// that decodes whole, from the address and port the request went to, with the
// request-id in flight, is the reply: it ends the wait and reaches
// replyArrived(). Every other datagram is dropped and counted
// (droppedDatagrams()) and changes nothing: a late reply to an abandoned or
// timed-out request, a stranger's request-id, a request echoed back, a datagram
// from elsewhere, and one that fails to decode. Of those that fail to decode,
// the ones that could have been the reply (cut off before their request-id, or
// carrying the one in flight) are reported by replyUndecodable(), once for the
// run of the command whose request waits, however many come: a flood of them
// costs neither memory nor messages, and the wait goes on to the real reply or
// its end. A host name that does not resolve ends the request in flight at
// once (Unresolved) rather than at the end of its wait.
//
// Version 3 requests go through the same socket and wait. Before the first
// request to a host the session discovers its engine (an empty request with
// no user, answered by a Report that names the engine, its boots and time),
// and keeps it and the keys localised to it for later requests. A Report of
// time (notInTimeWindow) or of an engine unknown after the agent restarted
// brings the agent's clock and the request goes once more; every other
// Report, or one that comes again, ends the request (Reported) and reaches
// reportArrived(), as does a Response of authorizationError (the access
// control's refusal of the user at the level asked). Replies are matched by message ID, checked by their
// digest and decrypted; one that fails either is no reply. All of it fits in
// the request's wait.
//
// What the user sees of a reply is for the window to show, through the signals:
// replyArrived() for the reply to the request in flight (its current OID for
// the browser's box, its rows unless quiet), replyUndecodable() for the one
// decode error of a command, sendFailed() for the "Bad MIB" and "Connection
// Error: Unable to Connect" rows, socketError() for the socket's later errors
// (a name that does not resolve: one for each request that ended Unresolved,
// after its sendFailed()).
class SnmpSession : public QObject {
    Q_OBJECT
public:
    explicit SnmpSession(Clock &clock, QObject *parent = nullptr);
    ~SnmpSession() override;

    // Sends one request and waits for its reply: until the reply, the end of
    // request.Wait, or the end of the run of `token` (then Abandoned at once).
    // A request made while another is in flight replaces it (the older one
    // returns Abandoned). The session may be destroyed while a request waits:
    // the request then returns Abandoned without touching it.
    //
    // replyArrived() is emitted before the waiting request resumes, and a
    // sendFailed() before request() returns BadMib or SendFailed.
    QCoro::Task<SnmpReply> request(SnmpRequest request, RunToken token);

    // Closes the socket (the browser's Stop): a request in flight returns
    // Abandoned from the event loop; the next request binds a new local port.
    void Close();

    bool busy() const { return m_pending != nullptr; }
    // The datagrams dropped so far, by the session and by its socket (those
    // from elsewhere).
    quint64 droppedDatagrams() const;
    // Version 3: the session has found the host's engine (the agent answered).
    bool knowsEngine(const QString &host) const { return m_usm.knows(host); }
    // The request-id the next request will carry.
    qint32 nextRequestId() const { return m_nextId; }

    SocketControl &Winsock2() { return *m_winsock; }

Q_SIGNALS:
    // The reply to the request in flight, decoded with the request's current
    // OID, description and quiet flag; response.ok() always holds.
    void replyArrived(const kox::SnmpRequest &request, const kox::SnmpResponse &response);
    // The first datagram of a command's run that could have been the reply to
    // its request in flight but failed to decode ("Error connecting to remote
    // device"). Nothing of it is kept; the request goes on waiting.
    void replyUndecodable(const kox::SnmpRequest &request);
    // A request that could not be sent: SnmpBadMibText or SnmpConnectionErrorText,
    // or under version 3 why its message could not be made (a short password).
    void sendFailed(const QString &text);
    // Version 3: the agent's Report that ended a request, as its message.
    void reportArrived(const kox::SnmpRequest &request, const QString &text);
    // An error the socket reports after the send ("Socket Error").
    void socketError(int number, const QString &description, const QString &source);

private:
    struct Pending;

    void onDataArrival();
    void onSocketError(int number, const QString &description, const QString &source);
    void abandonPending();
    qint32 takeRequestId();
    QCoro::Task<SnmpReply> requestV3(SnmpRequest request, RunToken token);
    // Sends `datagram` to the request's host; false (with sendFailed) when
    // the socket refused it.
    bool send(const SnmpRequest &request, const QByteArray &datagram);
    void onV3Datagram(Pending *p, const QByteArray &datagram);

    Clock &m_clock;
    SocketControl *m_winsock;
    UsmEngine m_usm;
    Pending *m_pending = nullptr;  // lives on the waiting request's frame
    qint32 m_nextId = 1;
    quint64 m_dropped = 0;
    // The run whose undecodable reply has been reported.
    RunToken m_undecodableRun;
    bool m_sending = false;
    bool m_sendError = false;
};

}  // namespace kox
