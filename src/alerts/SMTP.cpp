#include "alerts/SMTP.h"

#include "alerts/BoundedText.h"
#include "alerts/MailText.h"
#include "common/EventWait.h"
#include "common/ScanResult.h"
#include "common/TextNumbers.h"
#include "probes/HostAddress.h"
#include "probes/SocketControl.h"

#include <QUuid>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace kox {

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString MailErrorStatus = QStringLiteral("XE Email Error");

// The name the server's certificate must carry: the server as typed, except
// that an IPv6 address is its address alone, without the brackets or zone a
// user may type around it.
QString tlsPeerName(const QString &server) {
    std::optional<QHostAddress> address = parseAddressLiteral(server);
    if (!address || address->protocol() != QAbstractSocket::IPv6Protocol) {
        return server;
    }
    address->setScopeId(QString());
    return addressText(*address);
}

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
            [this](int number, const QString &description, const QString &) {
                onSocketError(number, description);
            });
}

SMTP::~SMTP() = default;

void SMTP::wakeOnEvents(EventWait &wait) const {
    wait.postOn(m_sock, &SocketControl::stateChanged);
    wait.postOn(m_sock, &SocketControl::peerClosed);
    // Emitted once the data or the error has been taken in.
    wait.postOn(this, &SMTP::ReceivedData);
    wait.postOn(this, &SMTP::Error);
}

SMTP::Security SMTP::securityOf(int setting) {
    switch (setting) {
        case 0: return Security::None;
        case 1: return Security::StartTls;
        default: return Security::Tls;
    }
}

QCoro::Task<bool> SMTP::SendMail() {
    if (m_sending) {
        m_result.Status = MailErrorStatus;
        co_return false;
    }
    m_sending = true;
    const RunToken alive = m_life.token();
    // On every way out, unless the component is gone by then, the dialogue is
    // over: the flag is cleared, the password forgotten and the connection
    // closed, so nothing the server sends after its last awaited reply is read.
    struct Done {
        bool &flag;
        QString &password;
        SocketControl &sock;
        const RunToken &alive;
        ~Done() {
            if (alive) {
                flag = false;
                password.clear();
                sock.Close();
            }
        }
    } done{m_sending, m_password, *m_sock, alive};

    m_sock->Close();
    m_replies.reset();
    m_lines.reset();
    m_lastReplyCode.clear();
    m_pendingLines.clear();
    m_replyLines.clear();
    m_ehloLines.clear();
    m_failureReason.clear();

    // A line break in any of these would end its command or header line and let
    // the setting inject commands or headers of its own.
    for (const QString *field :
         {&m_server, &m_mailFrom, &m_mailTo, &m_bcc, &m_ccc, &m_subject, &m_nameTo, &m_nameFrom, &m_user}) {
        if (hasLineBreak(*field)) {
            fail(QStringLiteral("Refused: line break in an address, name or subject"));
            co_return false;
        }
    }

    const bool secure = m_security != Security::None;
    if (!secure && !m_user.isEmpty()) {
        // The login would cross the network in the clear: nothing is sent.
        failSecure(QStringLiteral("Refused: a login needs STARTTLS or TLS security"));
        co_return false;
    }
    m_wholeLines = secure;
    m_sock->setTlsMode(m_security == Security::None       ? SocketControl::TlsMode::Off
                       : m_security == Security::StartTls ? SocketControl::TlsMode::OnRequest
                                                          : SocketControl::TlsMode::Immediate);
    m_sock->setTlsPeerName(tlsPeerName(m_server));
    m_sock->setTlsCaCertificates(m_caCertificates);

    bool sent = false;
    if (secure) {
        sent = co_await sendSecure(alive);
    } else {
        sent = co_await sendPlain(alive);
    }
    if (!alive || !sent) {
        co_return false;
    }

    // The server's goodbye ends the dialogue; the client hangs up rather than
    // wait for the server to.
    m_sending = false;
    m_sock->Close();
    Q_EMIT MailCompleted();
    co_return true;
}

QCoro::Task<bool> SMTP::greet(RunToken alive) {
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
    co_return true;
}

QCoro::Task<bool> SMTP::sendMessage(RunToken alive) {
    const std::vector<Command> commands{
        {QStringLiteral("MAIL FROM:") + m_mailFrom, QStringLiteral("250")},
        {QStringLiteral("RCPT TO:") + m_mailTo, QStringLiteral("250")},
        {QStringLiteral("DATA"), QStringLiteral("354")},
        // The two headers every mail server expects, ahead of the fixed ones.
        {QStringLiteral("Date: ") + mailDate(m_clock.now()), {}},
        {QStringLiteral("Message-ID: ") +
             messageId(QUuid::createUuid().toString(QUuid::WithoutBraces), m_mailFrom),
         {}},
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
    for (const Command &command : commands) {
        const bool going = co_await exchange(command.line, command.awaited);
        if (!alive || !going) {
            co_return false;
        }
    }
    co_return true;
}

QCoro::Task<bool> SMTP::sendPlain(RunToken alive) {
    bool going = co_await greet(alive);
    if (!alive || !going) {
        co_return false;
    }
    const QString helo = QStringLiteral("HELO ") + m_server;
    const QString ok = QStringLiteral("250");
    going = co_await exchange(helo, ok);
    if (!alive || !going) {
        co_return false;
    }
    co_return co_await sendMessage(alive);
}

QCoro::Task<bool> SMTP::sendSecure(RunToken alive) {
    bool going = co_await greet(alive);
    if (!alive || !going) {
        co_return false;
    }
    const QString ehlo = QStringLiteral("EHLO ") + m_server;
    const QString ok = QStringLiteral("250");
    going = co_await exchange(ehlo, ok);
    if (!alive || !going) {
        co_return false;
    }
    m_ehloLines = m_replyLines;
    if (m_security == Security::StartTls) {
        going = co_await startTls();
        if (!alive || !going) {
            co_return false;
        }
        // What the server offers in the clear may have been forged: only its
        // answer over TLS counts.
        going = co_await exchange(ehlo, ok);
        if (!alive || !going) {
            co_return false;
        }
        m_ehloLines = m_replyLines;
    }
    if (!m_user.isEmpty()) {
        going = co_await logIn();
        if (!alive || !going) {
            co_return false;
        }
    }
    co_return co_await sendMessage(alive);
}

QCoro::Task<bool> SMTP::exchange(const QString &line, const QString &awaited, const QString &shown,
                                 const QString &refusal) {
    const RunToken alive = m_life.token();
    sendShown(line, shown.isEmpty() ? line : shown);
    const bool replied = co_await WaitForReply(awaited);
    if (!alive) {
        co_return false;
    }
    if (!replied) {
        if (refusal.isEmpty() || m_noReply) {
            fail(QStringLiteral("Failed at server side"));
        } else {
            failSecure(refusal);
        }
    }
    co_return replied;
}

QCoro::Task<bool> SMTP::startTls() {
    const RunToken alive = m_life.token();
    if (!offers(QStringLiteral("STARTTLS"))) {
        failSecure(QStringLiteral("Server does not offer STARTTLS"));
        co_return false;
    }
    const bool ready = co_await exchange(QStringLiteral("STARTTLS"), QStringLiteral("220"));
    if (!alive || !ready) {
        co_return false;
    }
    // Whatever came in the clear after the go-ahead is no reply of the
    // encrypted server.
    m_sock->GetBytes();
    m_lines.reset();
    m_replies.reset();
    m_lastReplyCode.clear();
    m_pendingLines.clear();
    m_sock->StartEncryption();
    EventWait wait(m_clock, alive);
    wakeOnEvents(wait);
    wait.postOn(m_sock, &SocketControl::encrypted);
    const std::function<bool()> settled = [this] {
        return m_sock->IsEncrypted() || m_sock->State() != SocketControl::StateConnected;
    };
    const bool done = co_await wait.until(settled, m_replyTimeout);
    if (!alive) {
        co_return false;
    }
    if (!m_sock->IsEncrypted()) {
        if (!done) {
            report(QStringLiteral("TLS handshake timed out"));
        }
        failSecure(QStringLiteral("Couldn't start TLS"));
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> SMTP::logIn() {
    const RunToken alive = m_life.token();
    const QStringList mechanisms = authMechanisms();
    const QByteArray user = m_user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    const QString refused = QStringLiteral("Login refused by server");
    const QString secret = QStringLiteral("****");
    const QString accepted = QStringLiteral("235");
    const QString more = QStringLiteral("334");
    if (mechanisms.contains(QStringLiteral("PLAIN"))) {
        const QByteArray credentials = QByteArray(1, '\0') + user + QByteArray(1, '\0') + password;
        const QString line = QStringLiteral("AUTH PLAIN ") + QString::fromLatin1(credentials.toBase64());
        const QString shown = QStringLiteral("AUTH PLAIN ") + secret;
        co_return co_await exchange(line, accepted, shown, refused);
    }
    if (!mechanisms.contains(QStringLiteral("LOGIN"))) {
        failSecure(QStringLiteral("Server offers no PLAIN or LOGIN login"));
        co_return false;
    }
    const QString start = QStringLiteral("AUTH LOGIN");
    const QString asSent;
    bool going = co_await exchange(start, more, asSent, refused);
    if (!alive || !going) {
        co_return false;
    }
    const QString name = QString::fromLatin1(user.toBase64());
    going = co_await exchange(name, more, asSent, refused);
    if (!alive || !going) {
        co_return false;
    }
    const QString word = QString::fromLatin1(password.toBase64());
    co_return co_await exchange(word, accepted, secret, refused);
}

bool SMTP::offers(const QString &keyword) const {
    // The first line greets; each further line names one extension.
    for (qsizetype i = 1; i < m_ehloLines.size(); ++i) {
        const QString extension = m_ehloLines.at(i).mid(4).trimmed();
        if (extension.section(QLatin1Char(' '), 0, 0).compare(keyword, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QStringList SMTP::authMechanisms() const {
    QStringList mechanisms;
    for (qsizetype i = 1; i < m_ehloLines.size(); ++i) {
        const QString extension = m_ehloLines.at(i).mid(4).trimmed().toUpper();
        // "AUTH=" is the form some older servers still send.
        if (extension.startsWith(QStringLiteral("AUTH ")) || extension.startsWith(QStringLiteral("AUTH="))) {
            mechanisms << extension.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
    }
    return mechanisms;
}

QCoro::Task<bool> SMTP::ConnectToServer() {
    m_sock->setRemoteHost(m_server);
    m_sock->setRemotePort(portNumber(m_port));
    m_sock->Connect();
    const RunToken alive = m_life.token();
    EventWait wait(m_clock, alive);
    wakeOnEvents(wait);
    wait.postOn(m_sock, &SocketControl::encrypted);
    // TLS from the first byte: connected means the handshake is done too.
    const bool handshake = m_sock->tlsMode() == SocketControl::TlsMode::Immediate;
    const std::function<bool()> settledState = [this, handshake] {
        const int state = m_sock->State();
        if (handshake && state == SocketControl::StateConnected) {
            return m_sock->IsEncrypted();
        }
        return state == SocketControl::StateConnected || state == SocketControl::StateError ||
               (handshake && state == SocketControl::StateClosing);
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
    co_return m_sock->State() == SocketControl::StateConnected && (!handshake || m_sock->IsEncrypted());
}

void SMTP::SendLine(const QString &line) {
    sendShown(line, line);
}

// `shown` stands for the line in the transcript and in SentData, so that a
// secret on the wire is seen nowhere else.
void SMTP::sendShown(const QString &line, const QString &shown) {
    if (m_sock->State() == SocketControl::StateConnected) {
        m_sock->SendData(line + CrLf);
    }
    Q_EMIT SentData(shown);
    AppendLog(shown + CrLf);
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
    m_replyLines = std::exchange(m_pendingLines, {});
    takeNextReply();
    co_return match;
}

void SMTP::AppendLog(const QString &text) {
    appendNewest(m_log, text, LogLimit);
}

void SMTP::onDataArrival() {
    const QByteArray bytes = m_sock->GetBytes();
    const SmtpReplyReader::Reply reply = m_replies.read(bytes);
    if (m_wholeLines) {
        // A reply counts once its last line is in, however it was cut.
        m_lines.feed(bytes);
        takeNextReply();
    } else {
        m_lastReplyCode = reply.code;
    }
    Q_EMIT ReceivedData(reply.text);
    AppendLog(reply.text);
}

void SMTP::takeNextReply() {
    if (m_wholeLines && m_lastReplyCode.isEmpty() && m_lines.hasReply()) {
        SmtpLineReader::Reply next = m_lines.takeReply();
        m_lastReplyCode = next.code;
        m_pendingLines = std::move(next.lines);
    }
}

void SMTP::onSocketError(int number, const QString &description) {
    // Once a dialogue has ended, the server hanging up is no failure of that mail.
    if (!m_sending) {
        return;
    }
    if (number == SocketControl::ErrorTls) {
        m_failureReason = description;
    }
    report(description);
}

void SMTP::refuse(const QString &reason) {
    m_failureReason = reason;
    report(reason);
}

void SMTP::failSecure(const QString &reason) {
    fail(reason);
    // The first cause is the one to name (a refused certificate before the
    // failed handshake it caused).
    if (m_failureReason.isEmpty()) {
        m_failureReason = reason;
    }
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
