#pragma once

#include "common/Clock.h"
#include "metrics/WebConfig.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kox {

// Where the endpoint listens: "ADDR:PORT" with a dotted IPv4 address,
// "[IPV6]:PORT", or ":PORT" and "PORT" alone for 127.0.0.1. Only an address
// given listens elsewhere than on loopback; a name is not looked up. The port
// is a whole number from 1 to 65535.
struct ListenAddress {
    QHostAddress address;
    quint16 port = 0;
};
std::optional<ListenAddress> parseListenAddress(const QString &text, QString *error);

class MetricsHttp;

// The HTTP endpoint of the metrics, on Qt's HTTP server: "/metrics" answers
// the exposition (text/plain; version=0.0.4), "/" a short page naming it, any
// other path 404 and any method but GET 405. With a web configuration it
// speaks TLS only and, with users, asks every request for basic
// authentication (401 without a matching login; a password is never logged).
//
// Safe against clients that misbehave: each connection is closed at its
// deadline, whatever it is doing (a slow or endless request, a slow reader,
// an idle keep-alive); at most `connections` are open at once, those beyond
// are closed as soon as they are accepted; a request is read into a buffer of
// at most `requestBytes`, and one that does not fit is never answered (the
// deadline ends it). So its memory stays below connections x (requestBytes +
// one exposition). A login is checked by bcrypt at most `bcryptPerSecond`
// times a second (bcrypt is slow by design, and runs on the event loop's
// thread); beyond that a login not seen to match before is refused unchecked.
//
// The clock (for the deadlines) must outlive the server.
class MetricsServer : public QObject {
    Q_OBJECT
public:
    struct Limits {
        Millis deadline{10000};
        int connections = 16;
        qint64 requestBytes = 16 * 1024;
        int bcryptPerSecond = 4;
    };

    // `exposition` is asked for the text at every scrape of /metrics.
    MetricsServer(Clock &clock, std::function<QByteArray()> exposition, QObject *parent = nullptr);
    ~MetricsServer() override;

    void setLimits(const Limits &limits) { m_limits = limits; }
    const Limits &limits() const { return m_limits; }

    // Starts serving at `listenText` (see parseListenAddress) with the web
    // configuration file `webConfigFile` (empty: plain HTTP without login).
    // False, with the reason in *error, when the address is not one, the
    // configuration or its certificate cannot be used, or the address cannot
    // be bound; the endpoint is then stopped. A running endpoint is stopped first.
    bool start(const QString &listenText, const QString &webConfigFile, QString *error);
    bool start(const ListenAddress &address, const WebConfig &config, QString *error);
    void stop();

    bool listening() const;
    // The port bound (the one asked for, or the system's choice for 0).
    quint16 port() const;
    // Connections open now (accepted and not yet closed).
    int openConnections() const { return m_open; }

private:
    friend class MetricsListener;
    friend class MetricsHttp;
    QByteArray answer(const QByteArray &method, const QString &path, const QByteArray &authorization,
                      QByteArray &contentType, int &status, QByteArray &extraHeader);
    bool authorized(const QByteArray &authorization);

    Clock &m_clock;
    std::function<QByteArray()> m_exposition;
    Limits m_limits;
    WebConfig m_config;
    QPointer<MetricsHttp> m_http;
    int m_open = 0;
    // Logins that matched, by a digest of user and password, so that a
    // scraper's every request does not pay for bcrypt again.
    QList<QByteArray> m_goodLogins;
    Millis m_bcryptSecond{-1000};
    int m_bcryptChecks = 0;
};

}  // namespace kox
