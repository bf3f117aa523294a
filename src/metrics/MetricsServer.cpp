#include "metrics/MetricsServer.h"

#include "probes/HostAddress.h"

#include <QAbstractHttpServer>
#include <QCryptographicHash>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

#include <unistd.h>

namespace kox {

namespace {

constexpr qsizetype kGoodLoginsKept = 16;

const QByteArray kRootPage = QByteArrayLiteral(
    "<!DOCTYPE html>\n<html><head><title>Korvane-OX</title></head>\n"
    "<body><h1>Korvane-OX</h1><p>The monitor's metrics are at <a href=\"/metrics\">/metrics</a>.</p></body>"
    "</html>\n");

std::optional<quint16> portNumber(const QString &text) {
    if (text.isEmpty() || text.size() > 5) {
        return std::nullopt;
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    const int value = text.toInt();
    if (value < 1 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<quint16>(value);
}

}  // namespace

std::optional<ListenAddress> parseListenAddress(const QString &input, QString *error) {
    const QString text = input.trimmed();
    QString host;
    QString port;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0 || close + 1 >= text.size() || text.at(close + 1) != QLatin1Char(':')) {
            *error = QStringLiteral("\"%1\" is not an address and port (such as [::1]:9100)").arg(text);
            return std::nullopt;
        }
        host = text.mid(0, close + 1);
        port = text.mid(close + 2);
    } else {
        const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0 && text.indexOf(QLatin1Char(':')) != colon) {
            *error = QStringLiteral("\"%1\": an IPv6 address goes in brackets, such as [::1]:9100").arg(text);
            return std::nullopt;
        }
        host = colon < 0 ? QString() : text.left(colon);
        port = colon < 0 ? text : text.mid(colon + 1);
    }
    const std::optional<quint16> number = portNumber(port);
    if (!number) {
        *error = QStringLiteral("\"%1\" has no port from 1 to 65535").arg(text);
        return std::nullopt;
    }
    ListenAddress address;
    address.port = *number;
    if (host.isEmpty()) {
        address.address = QHostAddress(QHostAddress::LocalHost);
        return address;
    }
    if (host == QLatin1String("localhost")) {
        address.address = QHostAddress(QHostAddress::LocalHost);
        return address;
    }
    const std::optional<QHostAddress> literal = parseAddressLiteral(host);
    if (!literal) {
        *error = QStringLiteral("\"%1\" is not an IP address").arg(host);
        return std::nullopt;
    }
    address.address = *literal;
    return address;
}

// The listening socket: takes each connection under the limits, sets its
// deadline, and hands it to the HTTP server once it is ready (after the TLS
// handshake, with TLS).
class MetricsListener : public QTcpServer {
public:
    MetricsListener(MetricsServer &owner, std::optional<QSslConfiguration> tls)
        : m_owner(owner), m_tls(std::move(tls)) {}

protected:
    void incomingConnection(qintptr descriptor) override {
        if (m_owner.m_open >= m_owner.m_limits.connections) {
            ::close(static_cast<int>(descriptor));
            return;
        }
        // Ours until the HTTP server takes it (it then belongs to its stream).
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            ::close(static_cast<int>(descriptor));
            return;
        }
        socket->setReadBufferSize(m_owner.m_limits.requestBytes);
        ++m_owner.m_open;
        Clock &clock = m_owner.m_clock;
        const QPointer<QSslSocket> guarded(socket);
        const Clock::TimerId deadline = clock.callAfter(m_owner.m_limits.deadline, [this, guarded] {
            if (guarded) {
                // A socket the HTTP server never took is ours to delete; one it
                // took goes with the stream that holds it (an aborted socket
                // does not always say it was disconnected).
                QObject *holder = guarded->parent();
                guarded->abort();
                if (holder == this) {
                    guarded->deleteLater();
                } else if (holder) {
                    holder->deleteLater();
                }
            }
        });
        const QPointer<MetricsServer> owner(&m_owner);
        QObject::connect(socket, &QObject::destroyed, [owner, &clock, deadline] {
            clock.cancel(deadline);
            if (owner) {
                --owner->m_open;
            }
        });
        if (!m_tls) {
            addPendingConnection(socket);
            return;
        }
        socket->setSslConfiguration(*m_tls);
        QObject::connect(socket, &QSslSocket::encrypted, this,
                         [this, socket] { addPendingConnection(socket); });
        // A failed handshake ends the connection; the socket goes unless the
        // HTTP server has it.
        QObject::connect(socket, &QAbstractSocket::disconnected, socket, [this, socket] {
            if (socket->parent() == this) {
                socket->deleteLater();
            }
        });
        QObject::connect(socket, &QSslSocket::sslErrors, socket, [socket] { socket->abort(); });
        socket->startServerEncryption();
    }

private:
    MetricsServer &m_owner;
    std::optional<QSslConfiguration> m_tls;
};

// The HTTP side: every request is answered by the owner's rules.
class MetricsHttp : public QAbstractHttpServer {
public:
    explicit MetricsHttp(MetricsServer &owner) : m_owner(owner) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override {
        QByteArray authorization;
        const auto headers = request.headers();
        for (const auto &[key, value] : headers) {
            if (key.compare("authorization", Qt::CaseInsensitive) == 0) {
                authorization = value;
                break;
            }
        }
        QByteArray method;
        switch (request.method()) {
            case QHttpServerRequest::Method::Get: method = "GET"; break;
            default: method = "OTHER";
        }
        QByteArray contentType;
        QByteArray extraHeader;
        int status = 200;
        const QByteArray body =
            m_owner.answer(method, request.url().path(), authorization, contentType, status, extraHeader);
        QHttpServerResponder responder = makeResponder(request, socket);
        const auto code = static_cast<QHttpServerResponder::StatusCode>(status);
        if (!extraHeader.isEmpty()) {
            responder.write(body, {{"Content-Type", contentType}, {"WWW-Authenticate", extraHeader}}, code);
        } else {
            responder.write(body, {{"Content-Type", contentType}}, code);
        }
        return true;
    }

    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    }

private:
    MetricsServer &m_owner;
};

MetricsServer::MetricsServer(Clock &clock, std::function<QByteArray()> exposition, QObject *parent)
    : QObject(parent), m_clock(clock), m_exposition(std::move(exposition)) {}

MetricsServer::~MetricsServer() {
    stop();
}

void MetricsServer::stop() {
    // The HTTP server owns the listener, the connections it took and their
    // sockets; those still in their TLS handshake end at their deadline.
    delete m_http.data();
    m_goodLogins.clear();
}

bool MetricsServer::listening() const {
    return m_http && !m_http->servers().isEmpty() && m_http->servers().constFirst()->isListening();
}

quint16 MetricsServer::port() const {
    return listening() ? m_http->servers().constFirst()->serverPort() : 0;
}

bool MetricsServer::start(const QString &listenText, const QString &webConfigFile, QString *error) {
    stop();
    const std::optional<ListenAddress> address = parseListenAddress(listenText, error);
    if (!address) {
        return false;
    }
    WebConfig config;
    if (!webConfigFile.isEmpty()) {
        const std::optional<WebConfig> read = readWebConfig(webConfigFile, error);
        if (!read) {
            return false;
        }
        config = *read;
    }
    return start(*address, config, error);
}

bool MetricsServer::start(const ListenAddress &address, const WebConfig &config, QString *error) {
    stop();
    std::optional<QSslConfiguration> tls;
    if (config.tls()) {
        const QList<QSslCertificate> chain = QSslCertificate::fromPath(config.certFile, QSsl::Pem);
        if (chain.isEmpty()) {
            *error = QStringLiteral("%1 holds no PEM certificate").arg(config.certFile);
            return false;
        }
        QFile keyFile(config.keyFile);
        if (!keyFile.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1 cannot be read: %2").arg(config.keyFile, keyFile.errorString());
            return false;
        }
        const QByteArray keyPem = keyFile.read(1024 * 1024);
        QSslKey key(keyPem, QSsl::Rsa, QSsl::Pem);
        if (key.isNull()) {
            key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
        }
        if (key.isNull()) {
            *error =
                QStringLiteral("%1 holds no PEM private key (RSA or EC, not encrypted)").arg(config.keyFile);
            return false;
        }
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificateChain(chain);
        ssl.setPrivateKey(key);
        ssl.setProtocol(QSsl::TlsV1_2OrLater);
        ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls = ssl;
    }
    auto *listener = new MetricsListener(*this, tls);
    if (!listener->listen(address.address, address.port)) {
        const QString where =
            address.address.protocol() == QAbstractSocket::IPv6Protocol
                ? QStringLiteral("[%1]:%2").arg(addressText(address.address)).arg(address.port)
                : QStringLiteral("%1:%2").arg(addressText(address.address)).arg(address.port);
        *error = QStringLiteral("%1 cannot be bound: %2").arg(where, listener->errorString());
        delete listener;
        return false;
    }
    m_config = config;
    m_http = new MetricsHttp(*this);
    m_http->setParent(this);
    m_http->bind(listener);
    return true;
}

bool MetricsServer::authorized(const QByteArray &authorization) {
    if (!m_config.basicAuth()) {
        return true;
    }
    if (!authorization.startsWith("Basic ")) {
        return false;
    }
    const QByteArray decoded = QByteArray::fromBase64(authorization.mid(6).trimmed());
    const qsizetype colon = decoded.indexOf(':');
    if (colon < 0) {
        return false;
    }
    const QString user = QString::fromUtf8(decoded.left(colon));
    const QByteArray password = decoded.mid(colon + 1);
    const QByteArray digest = QCryptographicHash::hash(decoded, QCryptographicHash::Sha256);
    if (m_goodLogins.contains(digest)) {
        return true;
    }
    const Millis now = m_clock.monotonic();
    if (now - m_bcryptSecond >= Millis{1000}) {
        m_bcryptSecond = now;
        m_bcryptChecks = 0;
    }
    if (m_bcryptChecks >= m_limits.bcryptPerSecond) {
        return false;
    }
    ++m_bcryptChecks;
    // A user whose name is not known is checked against another user's hash
    // all the same, so that the answer takes as long as for a known one.
    QByteArray hash = m_config.users.constFirst().second;
    bool known = false;
    for (const auto &[name, userHash] : std::as_const(m_config.users)) {
        if (name == user) {
            hash = userHash;
            known = true;
        }
    }
    const bool matches = bcryptMatches(password, hash) && known;
    if (matches) {
        if (m_goodLogins.size() >= kGoodLoginsKept) {
            m_goodLogins.removeFirst();
        }
        m_goodLogins.append(digest);
    }
    return matches;
}

QByteArray MetricsServer::answer(const QByteArray &method, const QString &path,
                                 const QByteArray &authorization, QByteArray &contentType, int &status,
                                 QByteArray &extraHeader) {
    contentType = "text/plain; charset=utf-8";
    if (!authorized(authorization)) {
        status = 401;
        extraHeader = "Basic realm=\"Korvane-OX\"";
        return "Unauthorized\n";
    }
    if (path != QLatin1String("/metrics") && path != QLatin1String("/")) {
        status = 404;
        return "Not Found\n";
    }
    if (method != "GET") {
        status = 405;
        return "Method Not Allowed\n";
    }
    status = 200;
    if (path == QLatin1String("/")) {
        contentType = "text/html; charset=utf-8";
        return kRootPage;
    }
    contentType = "text/plain; version=0.0.4; charset=utf-8";
    return m_exposition ? m_exposition() : QByteArray();
}

}  // namespace kox
