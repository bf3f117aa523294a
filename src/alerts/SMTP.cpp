#include "alerts/SMTP.h"

#include "alerts/BoundedText.h"
#include "alerts/MailText.h"
#include "common/EventWait.h"
#include "common/ScanResult.h"
#include "common/TextNumbers.h"
#include "probes/SocketControl.h"

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace kox {

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString MailErrorStatus = QStringLiteral("XE Email Error");

// The port text as the socket's port number; a text that is not a number gives
// 0, which the socket refuses as it refuses any port out of range.
int portNumber(const QString &text) {
    const std::optional<double> value = wholeNumber(text);
    if (!value || !std::isfinite(*value) || std::abs(*value) > std::numeric_limits<int>::max()) {
        return 0;
    }
    return static_cast<int>(roundHalfEven(*value));
}

struct Command {
    QString line;
    QString awaited;
};

}  // namespace

SMTP::SMTP(Clock &clock, ScanResult &result, QObject *parent)
    : QObject(parent),
      m_clock(clock),
      m_result(result),
      m_sock(new SocketControl(SocketControl::ProtocolKind::Tcp, this)) {
    connect(m_sock, &SocketControl::connected, this,
            [this] { Q_EMIT Connected(m_sock->RemoteHost(), m_sock->RemotePort()); });
    connect(m_sock, &SocketControl::dataArrival, this, &SMTP::onDataArrival);
    connect(m_sock, &SocketControl::errorOccurred, this,
            [this](int, const QString &description, const QString &) { onSocketError(description); });
}

SMTP::~SMTP() = default;

void SMTP::wakeOnEvents(EventWait &wait) const {
    wait.postOn(m_sock, &SocketControl::stateChanged);
    wait.postOn(m_sock, &SocketControl::peerClosed);
    // Emitted once the data or the error has been taken in.
    wait.postOn(this, &SMTP::ReceivedData);
    wait.postOn(this, &SMTP::Error);
}

QCoro::Task<bool> SMTP::SendMail() {
    if (m_sending) {
        m_result.Status = MailErrorStatus;
        co_return false;
    }
    m_sending = true;
    const RunToken alive = m_life.token();
    // On every way out, unless the component is gone by then, the dialogue is
    // over: the flag is cleared and the connection closed, so nothing the server
    // sends after its last awaited reply is read.
    struct Done {
        bool &flag;
        SocketControl &sock;
        const RunToken &alive;
        ~Done() {
            if (alive) {
                flag = false;
                sock.Close();
            }
        }
    } done{m_sending, *m_sock, alive};

    m_sock->Close();
    m_replies.reset();
    m_lastReplyCode.clear();

    // A line break in any of these would end its command or header line and let
    // the setting inject commands or headers of its own.
    for (const QString *field :
         {&m_server, &m_mailFrom, &m_mailTo, &m_bcc, &m_ccc, &m_subject, &m_nameTo, &m_nameFrom}) {
        if (hasLineBreak(*field)) {
            fail(QStringLiteral("Refused: line break in an address, name or subject"));
            co_return false;
        }
    }

    const std::vector<Command> commands{
        {QStringLiteral("HELO ") + m_server, QStringLiteral("250")},
        {QStringLiteral("MAIL FROM:") + m_mailFrom, QStringLiteral("250")},
        {QStringLiteral("RCPT TO:") + m_mailTo, QStringLiteral("250")},
        {QStringLiteral("DATA"), QStringLiteral("354")},
        {QStringLiteral("BCC:") + m_bcc, {}},
        {QStringLiteral("CCC:") + m_ccc, {}},
        {QStringLiteral("SUBJECT:") + m_subject, {}},
        {QStringLiteral("TO:") + m_nameTo, {}},
        // Its own line end plus the one added on sending close the header block
        // with an empty line.
        {QStringLiteral("FROM:") + m_nameFrom + CrLf, {}},
        // Ends with the line holding the single "." that closes the message.
        {transparentBody(m_body) + CrLf + QStringLiteral("."), QStringLiteral("250")},
        {QStringLiteral("QUIT"), QStringLiteral("221")},
    };

    const bool connected = co_await ConnectToServer();
    if (!alive) {
        co_return false;
    }
    if (!connected) {
        fail(QStringLiteral("Couldn't connect to server"));
        co_return false;
    }

    // Whatever the greeting's code, the dialogue goes on; only a server that
    // never greets, or hangs up, ends it here.
    co_await WaitForReply(QStringLiteral("220"));
    if (!alive) {
        co_return false;
    }
    if (m_noReply) {
        fail(QStringLiteral("Failed at server side"));
        co_return false;
    }

    for (const Command &command : commands) {
        SendLine(command.line);
        const bool replied = co_await WaitForReply(command.awaited);
        if (!alive) {
            co_return false;
        }
        if (!replied) {
            fail(QStringLiteral("Failed at server side"));
            co_return false;
        }
    }

    // The server's goodbye ends the dialogue; the client hangs up rather than
    // wait for the server to.
    m_sending = false;
    m_sock->Close();
    Q_EMIT MailCompleted();
    co_return true;
}

QCoro::Task<bool> SMTP::ConnectToServer() {
    m_sock->setRemoteHost(m_server);
    m_sock->setRemotePort(portNumber(m_port));
    m_sock->Connect();
    const RunToken alive = m_life.token();
    EventWait wait(m_clock, alive);
    wakeOnEvents(wait);
    const std::function<bool()> settledState = [this] {
        const int state = m_sock->State();
        return state == SocketControl::StateConnected || state == SocketControl::StateError;
    };
    const bool settled = co_await wait.until(settledState, m_connectTimeout);
    if (!alive) {
        co_return false;
    }
    if (!settled) {
        m_sock->Close();
        report(QStringLiteral("Connection timed out"));
        co_return false;
    }
    co_return m_sock->State() == SocketControl::StateConnected;
}

void SMTP::SendLine(const QString &line) {
    if (m_sock->State() == SocketControl::StateConnected) {
        m_sock->SendData(line + CrLf);
    }
    Q_EMIT SentData(line);
    AppendLog(line + CrLf);
}

QCoro::Task<bool> SMTP::WaitForReply(const QString &awaited) {
    m_noReply = false;
    if (awaited.isEmpty()) {
        co_return true;
    }
    const RunToken alive = m_life.token();
    EventWait wait(m_clock, alive);
    wakeOnEvents(wait);
    const std::function<bool()> replied = [this] {
        return !m_lastReplyCode.isEmpty() || m_sock->State() != SocketControl::StateConnected;
    };
    co_await wait.until(replied, m_replyTimeout);
    if (!alive) {
        co_return false;
    }
    if (m_lastReplyCode.isEmpty()) {
        m_noReply = true;
        const int state = m_sock->State();
        if (state == SocketControl::StateConnected) {
            report(QStringLiteral("No reply from server"));
        } else if (state != SocketControl::StateError) {
            // An error state has been reported by the socket already.
            report(QStringLiteral("Connection closed by server"));
        }
        co_return false;
    }
    const bool match = m_lastReplyCode == awaited;
    m_lastReplyCode.clear();
    co_return match;
}

void SMTP::AppendLog(const QString &text) {
    appendNewest(m_log, text, LogLimit);
}

void SMTP::onDataArrival() {
    const SmtpReplyReader::Reply reply = m_replies.read(m_sock->GetBytes());
    m_lastReplyCode = reply.code;
    Q_EMIT ReceivedData(reply.text);
    AppendLog(reply.text);
}

void SMTP::onSocketError(const QString &description) {
    // Once a dialogue has ended, the server hanging up is no failure of that mail.
    if (!m_sending) {
        return;
    }
    report(description);
}

void SMTP::report(const QString &message) {
    Q_EMIT Error(message);
    AppendLog(message + CrLf);
    m_result.Status = MailErrorStatus;
}

void SMTP::fail(const QString &message) {
    report(message);
    // Nothing more is sent on a failed dialogue; the connection is not left open.
    m_sock->Close();
}

}  // namespace kox
