#pragma once

#include "common/Clock.h"
#include "common/RunToken.h"
#include "snmp/SnmpMessage.h"
#include "snmp/SnmpResponse.h"

#include <QObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace kox {

class EventWait;
class SocketControl;

// One SNMP request as a tool asks for it.
struct SnmpRequest {
    QString Host;                  // destination: host name or dotted address (blanks around it are dropped)
    QString Community;             // community name (blanks around it are dropped)
    QString Oid;                   // dotted OID as typed; a trailing "." is dropped
    quint8 Type = SnmpGetRequest;  // or SnmpGetNextRequest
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
    TimedOut,    // no such reply within the wait (a reply that failed to decode counts as none)
    BadMib,      // the OID cannot be encoded; nothing sent ("Bad MIB")
    SendFailed,  // too long to send, or the socket refused the datagram
                 // ("Connection Error: Unable to Connect")
    Unresolved,  // the host name did not resolve: nothing was sent, and no
                 // reply can come ("Connection Error: Unable to Connect")
    Abandoned,   // the caller's run ended, the session closed or a newer request replaced it
};

struct SnmpReply {
    SnmpOutcome Outcome = SnmpOutcome::Abandoned;
    SnmpResponse Response;  // the decoded reply when Replied
    qint32 RequestId = 0;   // the request-id sent; 0 when nothing was sent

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
// Request-ids count up from 1, one for every request sent. A datagram that
// carries another request-id (a late reply to an abandoned or timed-out
// request) is dropped: it neither ends the wait nor reaches replyArrived().
// A datagram that fails to decode before its request-id could be read is taken
// for the reply it would be. A host name that does not resolve ends the
// request in flight at once (Unresolved) rather than at the end of its wait.
//
// What the user sees of a reply is for the window to show, through the signals:
// replyArrived() for every reply to the request in flight (its current OID for
// the browser's box, its rows unless quiet, a decode error), sendFailed() for
// the "Bad MIB" and "Connection Error: Unable to Connect" rows, socketError()
// for the socket's later errors (a name that does not resolve: one for each
// request that ended Unresolved, after its sendFailed()).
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
    // The request-id the next request will carry.
    qint32 nextRequestId() const { return m_nextId; }

    SocketControl &Winsock2() { return *m_winsock; }

Q_SIGNALS:
    // A datagram taken as the reply to the request in flight, decoded with
    // the request's current OID, description and quiet flag. When
    // response.ok() is false (the decode stopped: "Error connecting to remote
    // device"), the request goes on waiting; what was decoded before the error
    // stays in response.
    void replyArrived(const kox::SnmpRequest &request, const kox::SnmpResponse &response);
    // A request that could not be sent: SnmpBadMibText or SnmpConnectionErrorText.
    void sendFailed(const QString &text);
    // An error the socket reports after the send ("Socket Error").
    void socketError(int number, const QString &description, const QString &source);

private:
    struct Pending;

    void onDataArrival();
    void onSocketError(int number, const QString &description, const QString &source);
    void abandonPending();
    qint32 takeRequestId();

    Clock &m_clock;
    SocketControl *m_winsock;
    Pending *m_pending = nullptr;  // lives on the waiting request's frame
    qint32 m_nextId = 1;
    bool m_sending = false;
    bool m_sendError = false;
};

}  // namespace kox
