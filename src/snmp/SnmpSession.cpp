#include "snmp/SnmpSession.h"

#include "common/EventWait.h"
#include "probes/SocketControl.h"

#include <limits>
#include <utility>

namespace kox {

namespace {

// The socket's number for a name that does not resolve.
constexpr int kHostNotFound = 11001;

}  // namespace

// The request in flight, on the frame of the request() that waits for it.
struct SnmpSession::Pending {
    qint32 id = 0;
    const SnmpRequest *request = nullptr;
    RunToken token;  // the run of the command that asked
    EventWait *wait = nullptr;
    std::optional<SnmpResponse> response;
    bool unresolved = false;  // its host name did not resolve
    // Version 3: the reply read by the session's engine (a Response or a
    // Report); `discovery` for the probe that finds the agent's engine.
    bool v3 = false;
    bool discovery = false;
    std::optional<UsmEngine::Incoming> incoming;
    // Set by whoever takes the request off the session (Close, a newer
    // request, the session's end): the waiting frame then no longer touches it.
    bool abandoned = false;
};

SnmpSession::SnmpSession(Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_winsock(new SocketControl(SocketControl::ProtocolKind::Udp, this)) {
    m_winsock->setObjectName(QStringLiteral("Winsock2"));
    m_winsock->setRemotePort(SnmpPort);
    m_winsock->setLocalPort(0);
    connect(m_winsock, &SocketControl::dataArrival, this, &SnmpSession::onDataArrival);
    connect(m_winsock, &SocketControl::errorOccurred, this, &SnmpSession::onSocketError);
}

SnmpSession::~SnmpSession() {
    abandonPending();
}

void SnmpSession::abandonPending() {
    if (Pending *p = std::exchange(m_pending, nullptr)) {
        p->abandoned = true;
        p->wait->post();
    }
}

void SnmpSession::Close() {
    abandonPending();
    m_winsock->Close();
}

qint32 SnmpSession::takeRequestId() {
    const qint32 id = m_nextId;
    m_nextId = m_nextId == std::numeric_limits<qint32>::max() ? 1 : m_nextId + 1;
    return id;
}

void SnmpSession::onSocketError(int number, const QString &description, const QString &source) {
    if (m_sending) {
        m_sendError = true;
        return;
    }
    if (number == kHostNotFound && m_pending) {
        // Nothing was sent for the request in flight, so no reply can come:
        // it ends now instead of waiting its time out.
        Pending *p = std::exchange(m_pending, nullptr);
        p->unresolved = true;
        p->wait->post();
        Q_EMIT sendFailed(SnmpConnectionErrorText);
    }
    Q_EMIT socketError(number, description, source);
}

quint64 SnmpSession::droppedDatagrams() const {
    return m_dropped + m_winsock->ForeignDatagrams();
}

void SnmpSession::onDataArrival() {
    const QByteArray datagram = m_winsock->GetBytes();
    Pending *p = m_pending;
    if (!p) {
        ++m_dropped;  // nothing asked: a reply to a request given up, or a copy
        return;
    }
    if (p->v3) {
        onV3Datagram(p, datagram);
        return;
    }
    const SnmpRequest &request = *p->request;
    const SnmpResponse response =
        DecodeSnmpResponse(datagram, request.Oid.trimmed(), request.Description, request.Quiet);
    const bool idInFlight = response.RequestId && *response.RequestId == p->id;
    if (!response.ok()) {
        ++m_dropped;
        // Cut off before its request-id, or carrying the one in flight: it
        // may have been meant as the reply, which is said once a command.
        const bool couldBeTheReply = !response.RequestId || idInFlight;
        if (couldBeTheReply && !p->token.sameRun(m_undecodableRun)) {
            m_undecodableRun = p->token;
            const SnmpRequest shown = request;
            Q_EMIT replyUndecodable(shown);
        }
        return;
    }
    if (!idInFlight || response.PduType != SnmpGetResponse) {
        ++m_dropped;
        return;
    }
    p->response = response;
    m_pending = nullptr;
    // The request stays on the waiting frame until it resumes; a copy keeps
    // the signal's argument whole whatever its receivers do.
    const SnmpRequest shown = request;
    Q_EMIT replyArrived(shown, response);
    // The waiting request resumes now, once the window has taken the reply, so
    // that a walk's next request leaves without another pass of the event
    // loop. Nothing of the session is touched after it.
    p->wait->wake();
}

void SnmpSession::onV3Datagram(Pending *p, const QByteArray &datagram) {
    const SnmpRequest &request = *p->request;
    UsmEngine::Incoming in = m_usm.decode(request.Host, request.Security, datagram, request.Oid.trimmed(),
                                          request.Description, request.Quiet, m_clock.monotonic().count());
    if (!in.MsgId || *in.MsgId != p->id || in.Kind == UsmEngine::Incoming::Kind::Undecodable) {
        ++m_dropped;
        if (in.MsgId && *in.MsgId == p->id && !p->token.sameRun(m_undecodableRun)) {
            m_undecodableRun = p->token;
            const SnmpRequest shown = request;
            Q_EMIT replyUndecodable(shown);
        }
        return;
    }
    const bool response = in.Kind == UsmEngine::Incoming::Kind::Response;
    if (response && in.Response.PduType != SnmpGetResponse) {
        ++m_dropped;
        return;
    }
    p->incoming = std::move(in);
    m_pending = nullptr;
    if (!response || p->discovery) {
        // The request goes on (again, or after discovery) from the event loop.
        p->wait->post();
        return;
    }
    if (p->incoming->Response.ErrorStatus == SnmpAuthorizationError) {
        p->wait->post();  // no rows: the request ends with its message
        return;
    }
    const SnmpRequest shown = request;
    Q_EMIT replyArrived(shown, p->incoming->Response);
    p->wait->wake();
}

bool SnmpSession::send(const SnmpRequest &request, const QByteArray &datagram) {
    m_winsock->setRemotePort(SnmpPort);
    m_winsock->setRemoteHost(request.Host.trimmed());
    m_sendError = false;
    m_sending = true;
    m_winsock->SendData(datagram);
    m_sending = false;
    if (m_sendError) {
        Q_EMIT sendFailed(SnmpConnectionErrorText);
        return false;
    }
    return true;
}

QCoro::Task<SnmpReply> SnmpSession::requestV3(SnmpRequest request, RunToken token) {
    SnmpReply reply;
    SnmpMessage message;
    const SnmpBuildError built = BuildSnmpMessage(QString(), request.Oid, request.Type, 0, message,
                                                  SnmpVersion::V3, request.MaxRepetitions);
    if (built != SnmpBuildError::None) {
        const bool badMib = built == SnmpBuildError::BadMib;
        reply.Outcome = badMib ? SnmpOutcome::BadMib : SnmpOutcome::SendFailed;
        Q_EMIT sendFailed(badMib ? SnmpBadMibText : SnmpConnectionErrorText);
        co_return reply;
    }
    abandonPending();
    const QString host = request.Host.trimmed();
    const Deadline deadline(m_clock, request.Wait);
    bool resent = false;
    // Discovery, the request, and at most one more after a Report of time
    // or engine.
    for (int step = 0; step < 3; ++step) {
        const bool discovery = m_usm.engine(host) == nullptr;
        const qint32 id = takeRequestId();
        QByteArray datagram;
        if (discovery) {
            datagram = UsmEngine::discoveryMessage(id);
        } else {
            message.RequestId = id;
            const UsmEngine::Outgoing out =
                m_usm.encode(host, request.Security, message, m_clock.monotonic().count());
            if (!out.Error.isEmpty()) {
                reply.Outcome = SnmpOutcome::SendFailed;
                Q_EMIT sendFailed(out.Error);
                co_return reply;
            }
            datagram = out.Datagram;
            reply.RequestId = id;
        }
        if (!send(request, datagram)) {
            reply.Outcome = SnmpOutcome::SendFailed;
            co_return reply;
        }

        Pending pending;
        pending.id = id;
        pending.request = &request;
        pending.token = token;
        pending.v3 = true;
        pending.discovery = discovery;
        EventWait wait(m_clock, token);
        pending.wait = &wait;
        m_pending = &pending;
        while (token && !pending.abandoned && !pending.unresolved && !pending.incoming &&
               !deadline.expired()) {
            co_await wait.next(deadline.remaining());
        }
        if (!pending.abandoned && !pending.unresolved && !pending.incoming && m_pending == &pending) {
            m_pending = nullptr;
        }
        if (!token || pending.abandoned) {
            reply.Outcome = SnmpOutcome::Abandoned;
            co_return reply;
        }
        if (pending.unresolved) {
            reply.Outcome = SnmpOutcome::Unresolved;
            co_return reply;
        }
        if (!pending.incoming) {
            reply.Outcome = SnmpOutcome::TimedOut;
            co_return reply;
        }
        UsmEngine::Incoming &in = *pending.incoming;
        const bool isReport = in.Kind == UsmEngine::Incoming::Kind::Report;
        if (discovery && m_usm.engine(host)) {
            continue;  // the engine is known now: the request itself
        }
        if (!isReport && !discovery && in.Response.ErrorStatus == SnmpAuthorizationError) {
            // The agent's access control refused the user at this level: said
            // as clearly as a Report.
            reply.Outcome = SnmpOutcome::Reported;
            reply.Report = SnmpReportText(SnmpReportKind::AuthorizationError, {});
            const SnmpRequest shown = request;
            Q_EMIT reportArrived(shown, reply.Report);
            co_return reply;
        }
        if (!isReport && !discovery) {
            reply.Outcome = SnmpOutcome::Replied;
            reply.Response = std::move(in.Response);
            co_return reply;
        }
        const SnmpReportKind kind = discovery ? SnmpReportKind::UnknownEngineId : in.Report;
        const bool goesAgain =
            kind == SnmpReportKind::NotInTimeWindow || kind == SnmpReportKind::UnknownEngineId;
        if (goesAgain && !resent && !discovery) {
            // The Report brought the agent's clock (or its new engine): once more.
            resent = true;
            continue;
        }
        reply.Outcome = SnmpOutcome::Reported;
        reply.Report = SnmpReportText(kind, in.ReportOid);
        const SnmpRequest shown = request;
        Q_EMIT reportArrived(shown, reply.Report);
        co_return reply;
    }
    reply.Outcome = SnmpOutcome::Reported;
    reply.Report = SnmpReportText(SnmpReportKind::NotInTimeWindow, {});
    const SnmpRequest shown = request;
    Q_EMIT reportArrived(shown, reply.Report);
    co_return reply;
}

QCoro::Task<SnmpReply> SnmpSession::request(SnmpRequest request, RunToken token) {
    SnmpReply reply;
    if (!token) {
        co_return reply;
    }
    if (request.Version == SnmpVersion::V3) {
        co_return co_await requestV3(std::move(request), std::move(token));
    }
    SnmpMessage message;
    const SnmpBuildError built = BuildSnmpMessage(request.Community, request.Oid, request.Type, 0, message,
                                                  request.Version, request.MaxRepetitions);
    if (built != SnmpBuildError::None) {
        const bool badMib = built == SnmpBuildError::BadMib;
        reply.Outcome = badMib ? SnmpOutcome::BadMib : SnmpOutcome::SendFailed;
        const QString text = badMib ? SnmpBadMibText : SnmpConnectionErrorText;
        Q_EMIT sendFailed(text);
        co_return reply;
    }

    abandonPending();
    message.RequestId = takeRequestId();
    reply.RequestId = message.RequestId;
    if (!send(request, EncodeSnmpMessage(message))) {
        reply.Outcome = SnmpOutcome::SendFailed;
        co_return reply;
    }

    Pending pending;
    pending.id = message.RequestId;
    pending.request = &request;
    pending.token = token;
    EventWait wait(m_clock, token);
    pending.wait = &wait;
    m_pending = &pending;
    const Deadline deadline(m_clock, request.Wait);
    while (token && !pending.abandoned && !pending.unresolved && !pending.response && !deadline.expired()) {
        co_await wait.next(deadline.remaining());
    }
    // Taken off the session by someone else, the session may be gone: nothing
    // of it is touched then.
    if (!pending.abandoned && !pending.unresolved && !pending.response && m_pending == &pending) {
        m_pending = nullptr;
    }
    if (pending.response) {
        reply.Outcome = SnmpOutcome::Replied;
        reply.Response = std::move(*pending.response);
    } else if (!token || pending.abandoned) {
        reply.Outcome = SnmpOutcome::Abandoned;
    } else if (pending.unresolved) {
        reply.Outcome = SnmpOutcome::Unresolved;
    } else {
        reply.Outcome = SnmpOutcome::TimedOut;
    }
    co_return reply;
}

}  // namespace kox
