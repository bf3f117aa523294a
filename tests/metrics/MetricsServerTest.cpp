#include "metrics/MetricsServer.h"

#include "support/EventLoop.h"
#include "support/PrometheusServer.h"
#include "support/SelfSignedCertificate.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>

#include <crypt.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kox::test {
namespace {

using namespace std::chrono_literals;

const QByteArray kExposition =
    "# HELP korvane_passes_total Completed passes.\n"
    "# TYPE korvane_passes_total counter\nkorvane_passes_total 7\n";

QByteArray bcryptHash(const QByteArray &password) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$2b$", 4, nullptr, 0, setting, sizeof setting)) {
        return {};
    }
    crypt_data data{};
    const char *hash = crypt_rn(password.constData(), setting, &data, sizeof data);
    return hash ? QByteArray(hash) : QByteArray();
}

TEST(ListenAddressTest, TakesAddressAndPortAndLoopbackWithoutAnAddress) {
    const struct {
        const char *text;
        const char *address;  // nullptr: refused
        quint16 port;
    } cases[] = {
        {"127.0.0.1:9100", "127.0.0.1", 9100},
        {"0.0.0.0:9100", "0.0.0.0", 9100},
        {" 192.168.1.20:80 ", "192.168.1.20", 80},
        {"[::1]:9100", "::1", 9100},
        {"[::]:65535", "::", 65535},
        {":9100", "127.0.0.1", 9100},
        {"9100", "127.0.0.1", 9100},
        {"localhost:9100", "127.0.0.1", 9100},
        {"::1:9100", nullptr, 0},
        {"[::1]9100", nullptr, 0},
        {"[::1]", nullptr, 0},
        {"127.0.0.1", nullptr, 0},
        {"127.0.0.1:0", nullptr, 0},
        {"127.0.0.1:65536", nullptr, 0},
        {"127.0.0.1:+80", nullptr, 0},
        {"127.1:9100", nullptr, 0},
        {"monitor.example.org:9100", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const std::optional<ListenAddress> parsed = parseListenAddress(QString::fromLatin1(c.text), &error);
        if (!c.address) {
            EXPECT_FALSE(parsed);
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        ASSERT_TRUE(parsed) << error.toStdString();
        EXPECT_EQ(parsed->address, QHostAddress(QString::fromLatin1(c.address)));
        EXPECT_EQ(parsed->port, c.port);
    }
}

struct Reply {
    int status = 0;
    QByteArray head;
    QByteArray body;
    bool closedByServer = false;
};

// A client of the test's own, speaking raw HTTP/1.1 so that it can also
// misbehave.
class Client {
public:
    explicit Client(quint16 port, const QList<QSslCertificate> &trust = {},
                    const QHostAddress &host = QHostAddress(QHostAddress::LocalHost)) {
        if (trust.isEmpty()) {
            m_socket.connectToHost(host, port);
        } else {
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            ssl.setCaCertificates(trust);
            m_socket.setSslConfiguration(ssl);
            m_socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        }
        QObject::connect(&m_socket, &QAbstractSocket::disconnected, [this] { m_closed = true; });
        QObject::connect(&m_socket, &QIODevice::readyRead, [this] { m_received += m_socket.readAll(); });
    }
    // Connected (and, with TLS, encrypted); false at once when refused.
    bool ready(bool tls) {
        const auto up = [&] {
            return tls ? m_socket.isEncrypted() : m_socket.state() == QAbstractSocket::ConnectedState;
        };
        spinUntil([&] { return up() || m_socket.state() == QAbstractSocket::UnconnectedState; }, 5s);
        return up();
    }
    void send(const QByteArray &bytes) { m_socket.write(bytes); }
    bool closed() const { return m_closed; }
    const QByteArray &received() const { return m_received; }
    QSslSocket &socket() { return m_socket; }

    // The next response, once complete (by its Content-Length).
    std::optional<Reply> reply() {
        const auto complete = [this] {
            const qsizetype end = m_received.indexOf("\r\n\r\n");
            if (end < 0) {
                return false;
            }
            const QByteArray head = m_received.left(end).toLower();
            const qsizetype at = head.indexOf("content-length:");
            const qsizetype length =
                at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            return m_received.size() >= end + 4 + length;
        };
        if (!spinUntil([&] { return complete() || m_closed; }, 5s) || !complete()) {
            return std::nullopt;
        }
        const qsizetype end = m_received.indexOf("\r\n\r\n");
        Reply reply;
        reply.head = m_received.left(end);
        reply.body = m_received.mid(end + 4);
        reply.status = reply.head.mid(9, 3).toInt();
        m_received.clear();
        return reply;
    }

private:
    QSslSocket m_socket;
    QByteArray m_received;
    bool m_closed = false;
};

QByteArray get(const char *path, const QByteArray &authorization = {}) {
    QByteArray request = QByteArray("GET ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!authorization.isEmpty()) {
        request += "Authorization: Basic " + authorization.toBase64() + "\r\n";
    }
    return request + "\r\n";
}

class MetricsServerTest : public ::testing::Test {
protected:
    // The connections open once the closed ones are gone: spinUntil runs no
    // event loop of its own, so deferred deletions are done here.
    int openConnections() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return server->openConnections();
    }

    SimClock clock;
    PostedEventsDrain drain;
    int scrapes = 0;
    std::unique_ptr<MetricsServer> server = std::make_unique<MetricsServer>(clock, [this] {
        ++scrapes;
        return kExposition;
    });

    void serve(const WebConfig &config = {}) {
        QString error;
        ASSERT_TRUE(server->start(ListenAddress{QHostAddress(QHostAddress::LocalHost), 0}, config, &error))
            << error.toStdString();
        ASSERT_NE(server->port(), 0);
    }
};

TEST_F(MetricsServerTest, AnswersMetricsAndItsPageAndNothingElse) {
    serve();
    Client client(server->port());
    ASSERT_TRUE(client.ready(false));
    client.send(get("/metrics"));
    std::optional<Reply> reply = client.reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(reply->head.contains("Content-Type: text/plain; version=0.0.4; charset=utf-8"))
        << reply->head.constData();
    EXPECT_EQ(reply->body, kExposition);

    client.send(get("/"));
    reply = client.reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(reply->body.contains("href=\"/metrics\"")) << reply->body.constData();

    const struct {
        QByteArray request;
        int status;
    } others[] = {
        {get("/metrics/"), 404},
        {get("/metrics?x=1/../"), 200},
        {get("/index.html"), 404},
        {get("/../etc/passwd"), 404},
        {"POST /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nab", 405},
        {"DELETE /other HTTP/1.1\r\nHost: x\r\n\r\n", 404},
    };
    for (const auto &other : others) {
        SCOPED_TRACE(other.request.constData());
        client.send(other.request);
        reply = client.reply();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, other.status);
    }
    EXPECT_EQ(scrapes, 2);
}

TEST_F(MetricsServerTest, AnAddressInUseOrNoAddressIsSaid) {
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    QString error;
    EXPECT_FALSE(server->start(QStringLiteral("127.0.0.1:%1").arg(taken.serverPort()), {}, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("127.0.0.1:%1 cannot be bound: ").arg(taken.serverPort())))
        << error.toStdString();
    EXPECT_FALSE(server->listening());
    error.clear();
    EXPECT_FALSE(server->start(QStringLiteral("monitor:9100"), {}, &error));
    EXPECT_EQ(error, QStringLiteral("\"monitor\" is not an IP address"));
    error.clear();
    EXPECT_FALSE(server->start(QStringLiteral("127.0.0.1:9100"),
                               QStringLiteral("/nonexistent/MetricsWeb.yml"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("/nonexistent/MetricsWeb.yml cannot be read")))
        << error.toStdString();
}

// Without an address only 127.0.0.1 is listened on, not the rest of the
// machine (nor the rest of loopback); an IPv6 address in brackets is bound as given.
TEST_F(MetricsServerTest, ListensOnLoopbackUnlessAnAddressIsGiven) {
    const quint16 port = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }();
    QString error;
    ASSERT_TRUE(server->start(QStringLiteral(":%1").arg(port), {}, &error)) << error.toStdString();
    Client local(port);
    EXPECT_TRUE(local.ready(false));
    Client other(port, {}, QHostAddress(QStringLiteral("127.0.0.2")));
    EXPECT_FALSE(other.ready(false));

    ASSERT_TRUE(server->start(QStringLiteral("[::1]:%1").arg(port), {}, &error)) << error.toStdString();
    Client v6(port, {}, QHostAddress(QHostAddress::LocalHostIPv6));
    ASSERT_TRUE(v6.ready(false));
    v6.send(get("/metrics"));
    const std::optional<Reply> reply = v6.reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, kExposition);
}

// Each connection ends at its deadline whatever it is doing: a request that
// never ends its header, one that streams an endless header, an idle
// keep-alive after an answer.
TEST_F(MetricsServerTest, ConnectionsEndAtTheirDeadline) {
    server->setLimits({Millis{3000}, 16, 16 * 1024});
    serve();
    const struct {
        const char *name;
        QByteArray bytes;
        bool answered;
    } cases[] = {
        {"slow request", "GET /metr", false},
        {"endless header", "GET /metrics HTTP/1.1\r\nX-Long: " + QByteArray(1024 * 1024, 'a'), false},
        {"idle after an answer", get("/metrics"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Client client(server->port());
        ASSERT_TRUE(client.ready(false));
        client.send(c.bytes);
        ASSERT_TRUE(spinUntil([&] { return openConnections() == 1; }, 5s));
        if (c.answered) {
            ASSERT_TRUE(client.reply());
        } else {
            spinUntil([] { return false; }, 200ms);
            EXPECT_TRUE(client.received().isEmpty());
        }
        clock.advance(Millis{2990});
        spinUntil([] { return false; }, 100ms);
        EXPECT_FALSE(client.closed());
        clock.advance(Millis{10});
        EXPECT_TRUE(spinUntil([&] { return client.closed(); }, 5s));
        EXPECT_TRUE(spinUntil([&] { return openConnections() == 0; }, 5s));
        if (!c.answered) {
            EXPECT_TRUE(client.received().isEmpty()) << client.received().left(200).constData();
        }
    }
}

// Beyond the cap a connection is closed as soon as it is taken; those held
// open cannot keep the endpoint from others past their deadline.
TEST_F(MetricsServerTest, ConnectionsAtOnceAreBounded) {
    server->setLimits({Millis{5000}, 4, 16 * 1024});
    serve();
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 24; ++i) {
        clients.push_back(std::make_unique<Client>(server->port()));
    }
    int most = 0;
    const auto closedCount = [&] {
        int closed = 0;
        for (const auto &client : clients) {
            closed += client->closed() ? 1 : 0;
        }
        return closed;
    };
    EXPECT_TRUE(spinUntil(
        [&] {
            most = std::max(most, openConnections());
            return closedCount() == 20 && openConnections() == 4;
        },
        10s))
        << closedCount() << " closed, " << openConnections() << " open";
    EXPECT_LE(most, 4);

    clock.advance(Millis{5000});
    EXPECT_TRUE(spinUntil([&] { return closedCount() == 24 && openConnections() == 0; }, 5s));
    Client late(server->port());
    ASSERT_TRUE(late.ready(false));
    late.send(get("/metrics"));
    const std::optional<Reply> reply = late.reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
}

class SecuredServerTest : public MetricsServerTest {
protected:
    QTemporaryDir dir;
    QList<QSslCertificate> trust;

    void SetUp() override {
        QString error;
        ASSERT_TRUE(makeSelfSignedCertificate(dir.path(), &error)) << error.toStdString();
        trust = QSslCertificate::fromPath(dir.filePath(QStringLiteral("server.crt")));
        ASSERT_EQ(trust.size(), 1);
        QFile file(dir.filePath(QStringLiteral("MetricsWeb.yml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "tls_server_config:\n  cert_file: server.crt\n  key_file: server.key\nbasic_auth_users:\n"
            "  prometheus: " +
            bcryptHash("scrape pass") + "\n  other: " + bcryptHash("other pass") + "\n");
        file.close();
        ASSERT_TRUE(server->start(QStringLiteral("127.0.0.1:%1").arg(freePort()), file.fileName(), &error))
            << error.toStdString();
    }

    static quint16 freePort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }
};

TEST_F(SecuredServerTest, TlsWithALoginIsServedAndEveryOtherRequestRefused) {
    MetricsServer::Limits limits = server->limits();
    limits.bcryptPerSecond = 100;  // every login below is checked
    server->setLimits(limits);
    Client client(server->port(), trust);
    ASSERT_TRUE(client.ready(true)) << client.socket().errorString().toStdString();
    const struct {
        QByteArray login;
        int status;
    } cases[] = {
        {"prometheus:scrape pass", 200},
        {{}, 401},
        {"prometheus:wrong", 401},
        {"nobody:scrape pass", 401},
        {"other:scrape pass", 401},
        {"other:other pass", 200},
        {"prometheus:", 401},
        {"prometheus:scrape pass", 200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.login.constData());
        client.send(get("/metrics", c.login));
        const std::optional<Reply> reply = client.reply();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        if (c.status == 401) {
            EXPECT_TRUE(reply->head.contains("WWW-Authenticate: Basic realm=\"Korvane-OX\""));
            EXPECT_FALSE(reply->body.contains("korvane_"));
        }
    }
    client.send(get("/nothing"));
    EXPECT_EQ(client.reply()->status, 401) << "the login comes before the path";
    EXPECT_EQ(scrapes, 3);

    // Plain HTTP to the TLS port gets no answer, and its connection ends at once.
    Client plain(server->port());
    ASSERT_TRUE(plain.ready(false));
    plain.send(get("/metrics", "prometheus:scrape pass"));
    EXPECT_TRUE(spinUntil([&] { return plain.closed(); }, 5s));
    EXPECT_TRUE(spinUntil([&] { return openConnections() == 1; }, 5s)) << "the TLS client's stays";
    EXPECT_FALSE(plain.received().contains("HTTP/1.1 200"));
}

// Guessing cannot keep the event loop in bcrypt: past the checks a second
// allows, a login not known to match is refused unchecked until the next second.
TEST_F(SecuredServerTest, LoginChecksASecondAreBounded) {
    Client client(server->port(), trust);
    ASSERT_TRUE(client.ready(true)) << client.socket().errorString().toStdString();
    const auto status = [&](const QByteArray &login) {
        client.send(get("/metrics", login));
        const std::optional<Reply> reply = client.reply();
        return reply ? reply->status : 0;
    };
    for (int i = 0; i < server->limits().bcryptPerSecond; ++i) {
        EXPECT_EQ(status("prometheus:guess " + QByteArray::number(i)), 401);
    }
    EXPECT_EQ(status("prometheus:scrape pass"), 401);
    clock.advance(Millis{1000});
    EXPECT_EQ(status("prometheus:scrape pass"), 200);
    for (int i = 0; i < server->limits().bcryptPerSecond; ++i) {
        EXPECT_EQ(status("prometheus:guess " + QByteArray::number(i)), 401);
    }
    EXPECT_EQ(status("prometheus:scrape pass"), 200) << "a login seen to match needs no check";
}

// A real Prometheus scrapes through TLS with the login; a job without the
// password is refused (its up is 0).
TEST_F(SecuredServerTest, PrometheusScrapesWithTheLoginAndNotWithout) {
    PrometheusServer prometheus;
    QFile::copy(dir.filePath(QStringLiteral("server.crt")), prometheus.folder() + QStringLiteral("/ca.crt"));
    const QByteArray target = "127.0.0.1:" + QByteArray::number(server->port());
    const QByteArray tls = "    scheme: https\n    tls_config:\n      ca_file: ca.crt\n";
    ASSERT_TRUE(prometheus.start("  - job_name: secured\n" + tls +
                                 "    basic_auth:\n      username: prometheus\n      password: scrape pass\n"
                                 "    static_configs:\n      - targets: ['" +
                                 target + "']\n  - job_name: nopassword\n" + tls +
                                 "    static_configs:\n      - targets: ['" + target + "']\n"))
        << prometheus.error().toStdString();
    EXPECT_TRUE(prometheus.waitForSamples(QStringLiteral("up"), {QStringLiteral("job=secured")},
                                          QStringLiteral("1"), 30s))
        << prometheus.error().toStdString();
    EXPECT_TRUE(prometheus.waitForSamples(QStringLiteral("korvane_passes_total"),
                                          {QStringLiteral("job=secured")}, QStringLiteral("7"), 30s));
    EXPECT_TRUE(prometheus.waitForSamples(QStringLiteral("up"), {QStringLiteral("job=nopassword")},
                                          QStringLiteral("0"), 30s));
    const std::optional<QJsonArray> unsecured =
        prometheus.query(QStringLiteral("korvane_passes_total{job=\"nopassword\"}"));
    ASSERT_TRUE(unsecured);
    EXPECT_TRUE(unsecured->isEmpty());
}

}  // namespace
}  // namespace kox::test
