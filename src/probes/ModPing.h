#pragma once

#include "common/Clock.h"
#include "common/RunToken.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

namespace kox {

// The reply record of one echo.
struct EchoReply {
    EchoReply() = default;
    EchoReply(quint32 address, quint32 status, quint32 roundTripTime)
        : Address(address), Status(status), RoundTripTime(roundTripTime) {}

    quint32 Address = 0;        // IPv4 address of the answering node, network byte order
    quint32 Status = 0;         // 0 success, 11001..11050 the echo status codes
    quint32 RoundTripTime = 0;  // milliseconds
    // The answering node of either family (an IPv6 node has no Address);
    // null while no node has answered.
    QHostAddress From;
};

// Nothing to start on Linux; kept so that callers keep their start/stop pairing.
bool SocketsInitialize();
void SocketsCleanup();

// Sends one ICMP echo ("hello", time-to-live `ttl`) to a dotted IPv4 address, or
// an ICMPv6 echo (hop limit `ttl`) to an IPv6 address text, and waits up to
// timeoutMs on `clock` for its own reply. Returns the status code (also in
// reply.Status), or -1 without sending for a text that is not a usable address
// or when no ICMP socket can be had (the reply is then untouched).
// The reply must outlive the call; it is written when the echo starts and when
// it ends. The wait sleeps on the socket and on the clock's deadline.
QCoro::Task<qint32> PingHost(Clock &clock, QString address, qint32 timeoutMs, EchoReply &reply,
                             int ttl = 255);
// The same echo within the run of `token`: when the run ends (a Reset, Stop or
// window close) the wait ends at once and the echo returns 11010 without
// touching the reply again; the caller checks its token before anything else.
QCoro::Task<qint32> PingHost(Clock &clock, QString address, qint32 timeoutMs, EchoReply &reply, int ttl,
                             RunToken token);
// The same echo with a payload of the caller's (the trace route's 32 bytes)
// instead of "hello".
QCoro::Task<qint32> PingHost(Clock &clock, QString address, qint32 timeoutMs, EchoReply &reply, int ttl,
                             RunToken token, QByteArray payload);

// The fixed-width status text of an echo status code.
QString EchoStatusText(qint64 code);

}  // namespace kox
