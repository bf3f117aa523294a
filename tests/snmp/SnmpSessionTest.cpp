#include "snmp/SnmpPrint.h"
#include "snmp/SnmpSession.h"

#include "common/RunSource.h"
#include "common/SimClock.h"
#include "common/SystemClock.h"
#include "probes/SocketControl.h"
#include "snmp/SnmpOid.h"
#include "support/Await.h"
#include "support/EventLoop.h"
#include "support/NetNs.h"
#include "support/SnmpAgent.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kox {
namespace {

using namespace std::chrono_literals;
using test::SnmpAgent;

const QString kSysDescr = QStringLiteral("1.3.6.1.2.1.1.1.0");

// What the session gives the window to show.
struct Shown {
    QList<SnmpResponse> replies;
    QStringList failures;
    QList<int> socketErrors;
    QStringList undecodable;  // the OID of each request reported
    explicit Shown(SnmpSession &session) {
        QObject::connect(&session, &SnmpSession::replyArrived,
                         [this](const SnmpRequest &, const SnmpResponse &r) { replies << r; });
        QObject::connect(&session, &SnmpSession::replyUndecodable,
                         [this](const SnmpRequest &r) { undecodable << r.Oid; });
        QObject::connect(&session, &SnmpSession::sendFailed, [this](const QString &t) { failures << t; });
        QObject::connect(&session, &SnmpSession::socketError,
                         [this](int number, const QString &, const QString &) { socketErrors << number; });
    }
};

SnmpRequest ask(const QString &host, const QString &oid, quint8 type = SnmpGetRequest,
                const QString &community = SnmpAgent::Community) {
    SnmpRequest r;
    r.Host = host;
    r.Community = community;
    r.Oid = oid;
    r.Type = type;
    return r;
}

// Requests to the real agent, on the real clock: the agent answers in
// milliseconds, the session's 4-second wait bounds every request.
class SnmpAgentSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        net = std::make_unique<test::NetNs>();
        agent = std::make_unique<SnmpAgent>(*net);
    }
    static void TearDownTestSuite() {
        agent.reset();
        net.reset();
    }

    SnmpReply request(const SnmpRequest &r) {
        std::optional<SnmpReply> result;
        auto task = test::storeInto(session.request(r, runs.token()), &result);
        EXPECT_TRUE(test::spinUntil([&] { return result.has_value(); }, 10s));
        return result.value_or(SnmpReply{});
    }

    static inline std::unique_ptr<test::NetNs> net;
    static inline std::unique_ptr<SnmpAgent> agent;
    SystemClock clock;
    RunSource runs;
    SnmpSession session{clock};
    Shown shown{session};
};

TEST_F(SnmpAgentSession, GetOfSysDescrShowsTheAgentsDescriptionAsString) {
    const SnmpReply reply = request(ask(agent->address(), kSysDescr));
    ASSERT_EQ(reply.Outcome, SnmpOutcome::Replied);
    EXPECT_EQ(reply.RequestId, 1);
    const SnmpResponse &r = reply.Response;
    EXPECT_EQ(r.RequestId, 1);  // echoed by the agent
    EXPECT_EQ(r.PduType, SnmpGetResponse);
    EXPECT_EQ(r.ErrorStatus, 0);
    EXPECT_EQ(r.ValueText, SnmpAgent::Description);
    EXPECT_EQ(r.Oid, kSysDescr);
    ASSERT_EQ(r.rows().size(), 1);
    EXPECT_EQ(r.rows()[0].Description, QStringLiteral("STRING"));
    // The window saw the reply before the request returned it.
    ASSERT_EQ(shown.replies.size(), 1);
    EXPECT_EQ(shown.replies[0].ValueText, SnmpAgent::Description);
    EXPECT_FALSE(session.busy());
}

TEST_F(SnmpAgentSession, GetNextChainsThroughTheSystemGroupInTheAgentsOrder) {
    const QStringList walk = agent->walkOids(QStringLiteral("1.3.6.1.2.1.1"));
    ASSERT_GE(walk.size(), 11);
    ASSERT_EQ(walk[0], kSysDescr);
    QString oid = kSysDescr;
    QStringList chain;
    for (int i = 0; i < 10; ++i) {
        const SnmpReply reply = request(ask(agent->address(), oid, SnmpGetNextRequest));
        ASSERT_EQ(reply.Outcome, SnmpOutcome::Replied) << i;
        EXPECT_EQ(reply.RequestId, i + 1);
        EXPECT_EQ(reply.Response.RequestId, reply.RequestId);
        oid = reply.Response.Oid;
        chain << oid;
    }
    EXPECT_EQ(chain, walk.mid(1, 10));
    EXPECT_EQ(shown.replies.size(), 10);
}

TEST_F(SnmpAgentSession, ValuesOfTheAgentsObjects) {
    const test::NetNs::Peer &peer = agent->peer();
    const QString mac = net->macOf(peer.ns, peer.link.farIf).remove(':').toUpper();
    const QString second = agent->secondAddress();
    const struct {
        const char *what;
        SnmpRequest request;
        QString oid;  // the name of the answer
        QString value;
        QString description;
        qint64 errorStatus;
    } cases[] = {
        {"interface name", ask(agent->address(), "1.3.6.1.2.1.2.2.1.2.2"), "1.3.6.1.2.1.2.2.1.2.2",
         peer.link.farIf, "STRING", 0},
        {"speed", ask(agent->address(), "1.3.6.1.2.1.2.2.1.5.2"), "1.3.6.1.2.1.2.2.1.5.2", "100000000",
         "GAUGE32", 0},
        {"physical address", ask(agent->address(), "1.3.6.1.2.1.2.2.1.6.2"), "1.3.6.1.2.1.2.2.1.6.2", mac,
         "STRING", 0},
        {"sysObjectID", ask(agent->address(), "1.3.6.1.2.1.1.2.0"), "1.3.6.1.2.1.1.2.0",
         agent->get("1.3.6.1.2.1.1.2.0").mid(1), "OBJECT ID", 0},
        {"CPU", ask(agent->address(), SnmpAgent::CpuOid), SnmpAgent::CpuOid, "37", "INTEGER32", 0},
        // 200 goes out and comes back as a two-byte sub-identifier.
        {"address entry", ask(agent->address(), "1.3.6.1.2.1.4.20.1.1." + second),
         "1.3.6.1.2.1.4.20.1.1." + second, second, "IP ADDRESS", 0},
        {"next address entry",
         ask(agent->address(), "1.3.6.1.2.1.4.20.1.2." + agent->address(), SnmpGetNextRequest),
         "1.3.6.1.2.1.4.20.1.2." + second, "2", "INTEGER32", 0},
        {"unknown object", ask(agent->address(), "1.3.6.1.2.1.1.99.0"), "1.3.6.1.2.1.1.99.0", "NULL ",
         "NULL: ", 2},
        // Past the agent's last object: the question comes back as the answer.
        {"end of the view", ask(agent->address(), "1.3.6.1.4.1.9.2.1.57.0", SnmpGetNextRequest),
         "1.3.6.1.4.1.9.2.1.57.0", "NULL ", "NULL: ", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const SnmpReply reply = request(c.request);
        ASSERT_EQ(reply.Outcome, SnmpOutcome::Replied);
        ASSERT_EQ(reply.Response.Bindings.size(), 1);
        EXPECT_EQ(reply.Response.Oid, c.oid);
        EXPECT_EQ(reply.Response.ValueText, c.value);
        EXPECT_EQ(reply.Response.Bindings[0].Description, c.description);
        EXPECT_EQ(reply.Response.ErrorStatus, c.errorStatus);
    }
}

// Values of every kind an agent sends, each compared with what the agent's own
// tools read from it: strings and addresses byte for byte (-Ox), TimeTicks as
// their number (-Ot), OIDs as named.
class SnmpAgentValueKinds : public SnmpAgentSession {
protected:
    static constexpr const char *Branch = "1.3.6.1.4.1.99999";
    static void SetUpTestSuite() {
        dir = std::make_unique<QTemporaryDir>();
        const QString script = dir->filePath(QStringLiteral("values.sh"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(
                "case \"$1 $2\" in\n"
                "  '-g .1.3.6.1.4.1.99999.1') printf '%s\\n' \"$2\" octet '00 0d 0a 41 00 ff' ;;\n"
                "  '-g .1.3.6.1.4.1.99999.2') printf '%s\\n' \"$2\" octet '6f 6e 65 0d 0a 74 77 6f' ;;\n"
                "  '-g .1.3.6.1.4.1.99999.3') printf '%s\\n' \"$2\" objectid .1.3.6.1.4.1.99999.200.1 ;;\n"
                "  '-g .1.3.6.1.4.1.99999.4') printf '%s\\n' \"$2\" timeticks 8640123 ;;\n"
                "esac\n") < 0) {
            throw std::runtime_error("cannot write the agent's value script");
        }
        file.close();
        net = std::make_unique<test::NetNs>();
        agent = std::make_unique<SnmpAgent>(
            *net, QStringList{QStringLiteral("view testview included .%1").arg(Branch),
                              QStringLiteral("view testview included .1.3.6.1.2.1.4.22"),
                              QStringLiteral("pass .%1 /bin/sh %2").arg(Branch, script)});
    }
    static void TearDownTestSuite() {
        SnmpAgentSession::TearDownTestSuite();
        dir.reset();
    }
    static inline std::unique_ptr<QTemporaryDir> dir;
};

TEST_F(SnmpAgentValueKinds, EveryValueShowsWhatTheAgentSent) {
    const test::NetNs::Peer &peer = agent->peer();
    const auto bytes = [&](const QString &oid) {
        return QByteArray::fromHex(agent->get(oid, {QStringLiteral("-Ox")}).toLatin1());
    };
    // The agent has learnt our address by now: its neighbour entry holds our MAC.
    const QString arp =
        QStringLiteral("1.3.6.1.2.1.4.22.1.2.%1.%2").arg(SnmpAgent::LinkIfIndex).arg(peer.gateway);
    ASSERT_EQ(request(ask(agent->address(), kSysDescr)).Outcome, SnmpOutcome::Replied);
    const struct {
        const char *what;
        QString oid;
        QString value;
        QString description;
    } cases[] = {
        {"binary string", QStringLiteral("%1.1").arg(Branch),
         QString::fromLatin1(bytes(QStringLiteral("%1.1").arg(Branch)).toHex(' ').toUpper()), "HEX STRING"},
        {"text with a line end", QStringLiteral("%1.2").arg(Branch),
         QString::fromLatin1(bytes(QStringLiteral("%1.2").arg(Branch))), "STRING"},
        {"OID value with a sub-identifier above 127", QStringLiteral("%1.3").arg(Branch),
         agent->get(QStringLiteral("%1.3").arg(Branch)).mid(1), "OBJECT ID"},
        {"sysObjectID", QStringLiteral("1.3.6.1.2.1.1.2.0"),
         agent->get(QStringLiteral("1.3.6.1.2.1.1.2.0")).mid(1), "OBJECT ID"},
        {"TimeTicks", QStringLiteral("%1.4").arg(Branch),
         agent->get(QStringLiteral("%1.4").arg(Branch), {QStringLiteral("-Ot")}), "TIMETICKS"},
        {"interface physical address", QStringLiteral("1.3.6.1.2.1.2.2.1.6.2"),
         QString::fromLatin1(bytes(QStringLiteral("1.3.6.1.2.1.2.2.1.6.2")).toHex().toUpper()), "STRING"},
        {"neighbour's physical address", arp, QString::fromLatin1(bytes(arp).toHex().toUpper()), "STRING"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.value.isEmpty());
        const SnmpReply reply = request(ask(agent->address(), c.oid));
        ASSERT_EQ(reply.Outcome, SnmpOutcome::Replied);
        ASSERT_EQ(reply.Response.Bindings.size(), 1);
        EXPECT_EQ(reply.Response.ErrorStatus, 0);
        EXPECT_EQ(reply.Response.ValueText, c.value);
        EXPECT_EQ(reply.Response.Bindings[0].Description, c.description);
    }
    EXPECT_EQ(request(ask(agent->address(), QStringLiteral("%1.2").arg(Branch))).Response.ValueText,
              QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(request(ask(agent->address(), QStringLiteral("%1.4").arg(Branch))).Response.shownText(),
              QStringLiteral("8640123 (1 day 00:00:01.23)"));
    EXPECT_EQ(net->macOf(test::NetNs::Self, peer.link.nearIf).remove(':').toUpper(),
              request(ask(agent->address(), arp)).Response.ValueText);

    // The agent's clock: between two readings of its own tools.
    const QString upTime = QStringLiteral("1.3.6.1.2.1.1.3.0");
    const qint64 before = agent->get(upTime, {QStringLiteral("-Ot")}).toLongLong();
    const SnmpReply reply = request(ask(agent->address(), upTime));
    const qint64 after = agent->get(upTime, {QStringLiteral("-Ot")}).toLongLong();
    ASSERT_EQ(reply.Outcome, SnmpOutcome::Replied);
    const qint64 ticks = reply.Response.ValueText.toLongLong();
    EXPECT_GE(ticks, before);
    EXPECT_LE(ticks, after);
    EXPECT_TRUE(
        reply.Response.shownText().startsWith(reply.Response.ValueText + QStringLiteral(" (0 days 00:")))
        << reply.Response.shownText().toStdString();
}

TEST_F(SnmpAgentSession, PresetDescriptionAndQuietTravelWithTheRequest) {
    SnmpRequest mtu = ask(agent->address(), "1.3.6.1.2.1.2.2.1.4.2");
    mtu.Description = QStringLiteral("MTU");
    const SnmpReply preset = request(mtu);
    ASSERT_EQ(preset.Outcome, SnmpOutcome::Replied);
    EXPECT_EQ(preset.Response.Bindings[0].Description, QStringLiteral("MTU"));
    EXPECT_EQ(preset.Response.ValueText, agent->get("1.3.6.1.2.1.2.2.1.4.2"));

    SnmpRequest quiet = ask(agent->address(), "1.3.6.1.2.1.2.2.1.10.2");
    quiet.Quiet = true;
    const SnmpReply counter = request(quiet);
    ASSERT_EQ(counter.Outcome, SnmpOutcome::Replied);
    EXPECT_TRUE(counter.Response.rows().isEmpty());
    EXPECT_EQ(counter.Response.Bindings[0].Description, QStringLiteral("COUNTER32"));
    ASSERT_EQ(shown.replies.size(), 2);
    EXPECT_TRUE(shown.replies[1].Quiet);
}

// A wrong community gets no answer at all: the wait runs out, on the
// simulated clock, while the agent is real.
TEST_F(SnmpAgentSession, WrongCommunityTimesOutAfterTheWait) {
    SimClock sim;
    SnmpSession simSession(sim);
    Shown simShown(simSession);
    std::optional<SnmpReply> result;
    const Millis start = sim.monotonic();
    auto task = test::storeInto(
        simSession.request(ask(agent->address(), kSysDescr, SnmpGetRequest, "private"), runs.token()),
        &result);
    ASSERT_TRUE(test::pacedSimUntil(
        sim, [&] { return result.has_value(); }, 10s));
    EXPECT_EQ(result->Outcome, SnmpOutcome::TimedOut);
    EXPECT_EQ(sim.monotonic() - start, 4000ms);
    EXPECT_TRUE(simShown.replies.isEmpty());
    EXPECT_FALSE(simSession.busy());
}

TEST_F(SnmpAgentSession, WrongCommunityTimesOutOnTheRealClockToo) {
    QElapsedTimer elapsed;
    elapsed.start();
    const SnmpReply reply = request(ask(agent->address(), kSysDescr, SnmpGetRequest, "private"));
    EXPECT_EQ(reply.Outcome, SnmpOutcome::TimedOut);
    EXPECT_GE(elapsed.elapsed(), 4000);
    EXPECT_LT(elapsed.elapsed(), 6000);
    EXPECT_TRUE(shown.replies.isEmpty());
}

// An agent of the test's own, in a namespace of its own, that answers only
// when told: for replies a real agent does not make on demand (late, cut
// short, with a stranger's request-id).
class ScriptedAgent {
public:
    explicit ScriptedAgent(test::NetNs &net) : peer(net.addPeer()) {
        bool bound = false;
        net.inNamespace(peer.ns, [&] { bound = socket.bind(QHostAddress(peer.address), SnmpPort); });
        if (!bound) {
            throw std::runtime_error("ScriptedAgent: cannot bind " + peer.address.toStdString());
        }
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams()) {
                requests << socket.receiveDatagram();
            }
        });
    }

    bool waitForRequests(int count) {
        return test::spinUntil([&] { return requests.size() >= count; }, 5s);
    }
    qint64 requestId(int i) const { return DecodeSnmpResponse(requests.at(i).data()).RequestId.value_or(-1); }

    // A GetResponse to request i, naming `oid` (with a NULL value).
    void answer(int i, const QString &oid, std::optional<qint32> requestId = std::nullopt) {
        SnmpMessage m;
        m.Community = "public";
        m.PduType = SnmpGetResponse;
        m.RequestId = requestId.value_or(static_cast<qint32>(this->requestId(i)));
        m.Oid = *ParseSnmpOid(oid);
        send(i, EncodeSnmpMessage(m));
    }
    void send(int i, const QByteArray &bytes) {
        socket.writeDatagram(bytes, requests.at(i).senderAddress(),
                             static_cast<quint16>(requests.at(i).senderPort()));
    }

    test::NetNs::Peer peer;
    QUdpSocket socket;
    QList<QNetworkDatagram> requests;
};

class SnmpScriptedSession : public ::testing::Test {
protected:
    SnmpScriptedSession() {
        QObject::connect(&session->Winsock2(), &SocketControl::dataArrival, [this] { ++arrived; });
    }

    // Starts a request; `result` holds its reply once it ends.
    QCoro::Task<> start(const QString &oid, std::optional<SnmpReply> &result) {
        return test::storeInto(session->request(ask(agent.peer.address, oid), runs.token()), &result);
    }

    test::NetNs net;
    ScriptedAgent agent{net};
    SimClock sim;
    RunSource runs;
    std::unique_ptr<SnmpSession> session = std::make_unique<SnmpSession>(sim);
    Shown shown{*session};
    int arrived = 0;  // datagrams that reached the session's socket
};

TEST_F(SnmpScriptedSession, LateReplyWithAnOldRequestIdIsDropped) {
    std::optional<SnmpReply> first;
    auto firstTask = start("1.3.6.1.9.1", first);
    ASSERT_TRUE(agent.waitForRequests(1));
    ASSERT_TRUE(test::fastForwardUntil(
        sim, [&] { return first.has_value(); }, 5s));
    EXPECT_EQ(first->Outcome, SnmpOutcome::TimedOut);

    std::optional<SnmpReply> second;
    auto secondTask = start("1.3.6.1.9.2", second);
    ASSERT_TRUE(agent.waitForRequests(2));
    EXPECT_EQ(agent.requestId(0), 1);
    EXPECT_EQ(agent.requestId(1), 2);

    // The answer to the first request comes now: it neither ends the wait
    // nor reaches the window.
    agent.answer(0, "1.3.6.1.9.1");
    ASSERT_TRUE(test::spinUntil([&] { return arrived == 1; }, 5s));
    EXPECT_FALSE(second.has_value());
    EXPECT_TRUE(shown.replies.isEmpty());
    // So does one with a request-id never sent.
    agent.answer(1, "1.3.6.1.9.3", 77);
    ASSERT_TRUE(test::spinUntil([&] { return arrived == 2; }, 5s));
    EXPECT_FALSE(second.has_value());

    agent.answer(1, "1.3.6.1.9.2");
    ASSERT_TRUE(test::spinUntil([&] { return second.has_value(); }, 5s));
    EXPECT_EQ(second->Outcome, SnmpOutcome::Replied);
    EXPECT_EQ(second->Response.Oid, QStringLiteral("1.3.6.1.9.2"));
    ASSERT_EQ(shown.replies.size(), 1);

    // A second copy of the answer finds nothing in flight.
    agent.answer(1, "1.3.6.1.9.2");
    ASSERT_TRUE(test::spinUntil([&] { return arrived == 4; }, 5s));
    EXPECT_EQ(shown.replies.size(), 1);
}

QCoro::Task<> askTwice(SnmpSession &session, QString host, RunToken token, bool &secondAsked,
                       std::optional<SnmpReply> &second) {
    co_await session.request(ask(host, QStringLiteral("1.3.6.1.9.1"), SnmpGetNextRequest), token);
    secondAsked = true;
    second = co_await session.request(ask(host, QStringLiteral("1.3.6.1.9.2"), SnmpGetNextRequest), token);
}

// A walk's next request leaves while the reply before it is handled, not a
// pass of the event loop later: by the time the socket's datagram has been
// handed on, the waiting request has resumed and asked again.
TEST_F(SnmpScriptedSession, NextRequestLeavesWhileTheReplyIsHandled) {
    bool secondAsked = false;
    bool askedWhenArrived = false;
    QObject::connect(&session->Winsock2(), &SocketControl::dataArrival,
                     [&] { askedWhenArrived = secondAsked; });
    std::optional<SnmpReply> second;
    auto task = askTwice(*session, agent.peer.address, runs.token(), secondAsked, second);
    ASSERT_TRUE(agent.waitForRequests(1));
    agent.answer(0, "1.3.6.1.9.1");
    ASSERT_TRUE(agent.waitForRequests(2));
    EXPECT_TRUE(askedWhenArrived);
    EXPECT_EQ(agent.requestId(1), 2);
    agent.answer(1, "1.3.6.1.9.2");
    ASSERT_TRUE(test::spinUntil([&] { return second.has_value(); }, 5s));
    EXPECT_EQ(second->Outcome, SnmpOutcome::Replied);
    ASSERT_EQ(shown.replies.size(), 2);
}

// Only a whole GetResponse from the agent asked, with the request-id in
// flight, is the reply. Everything else is dropped and counted, and changes
// nothing; of the datagrams that fail to decode, those that may have been
// meant as the reply are reported once a command.
TEST_F(SnmpScriptedSession, DatagramsThatAreNotTheReplyAreDroppedAndCounted) {
    std::optional<SnmpReply> result;
    auto task = start("1.3.6.1.2.1.1.1.0", result);
    ASSERT_TRUE(agent.waitForRequests(1));
    const QByteArray request = agent.requests.at(0).data();

    SnmpMessage m;
    m.Community = "public";
    m.PduType = SnmpGetResponse;
    m.RequestId = 1;
    m.Oid = *ParseSnmpOid("1.3.6.1.2.1.1.5.0");
    QByteArray cutAfterName = EncodeSnmpMessage(m);
    cutAfterName[cutAfterName.size() - 1] = 0x05;  // NULL with 5 bytes of content that never come
    m.RequestId = 2;
    const QByteArray stranger = EncodeSnmpMessage(m);
    QByteArray cutStranger = stranger;
    cutStranger[cutStranger.size() - 1] = 0x05;
    QUdpSocket elsewhere;  // the agent's address, another port
    bool bound = false;
    net.inNamespace(agent.peer.ns, [&] { bound = elsewhere.bind(QHostAddress(agent.peer.address), 0); });
    ASSERT_TRUE(bound);

    const struct {
        const char *what;
        QByteArray bytes;
        bool reported;  // may have been meant as the reply
    } cases[] = {
        {"cut before its request-id", QByteArray::fromHex("3003020100"), true},
        {"cut right after the message header", QByteArray::fromHex("3081"), true},
        {"the request-id in flight, cut after the name", cutAfterName, true},
        {"a stranger's request-id, cut", cutStranger, false},
        {"a stranger's request-id, whole", stranger, false},
        {"the request itself, echoed", request, false},
    };
    quint64 dropped = session->droppedDatagrams();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = arrived;
        agent.send(0, c.bytes);
        ASSERT_TRUE(test::spinUntil([&] { return arrived == before + 1; }, 5s));
        EXPECT_EQ(session->droppedDatagrams(), ++dropped);
        EXPECT_TRUE(shown.replies.isEmpty());
        EXPECT_FALSE(result.has_value());
        EXPECT_TRUE(session->busy());
    }
    // From the agent's address but another port: the socket does not hear it.
    elsewhere.writeDatagram(cutAfterName, agent.requests.at(0).senderAddress(),
                            static_cast<quint16>(agent.requests.at(0).senderPort()));
    ASSERT_TRUE(test::spinUntil([&] { return session->droppedDatagrams() == dropped + 1; }, 5s));
    EXPECT_EQ(arrived, static_cast<int>(std::size(cases)));
    // Three of them could have been the reply: reported once.
    EXPECT_EQ(shown.undecodable, QStringList{"1.3.6.1.2.1.1.1.0"});

    agent.answer(0, "1.3.6.1.2.1.1.5.0");
    ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }, 5s));
    EXPECT_EQ(result->Outcome, SnmpOutcome::Replied);
    EXPECT_EQ(result->Response.ValueText, QStringLiteral("NULL "));
    ASSERT_EQ(shown.replies.size(), 1);
    EXPECT_EQ(shown.replies[0].Oid, QStringLiteral("1.3.6.1.2.1.1.5.0"));

    // A second request of the same run (one command) is not reported again;
    // the next command's is.
    for (const bool newRun : {false, true}) {
        SCOPED_TRACE(newRun);
        if (newRun) {
            runs.end();
        }
        std::optional<SnmpReply> next;
        const int asked = static_cast<int>(agent.requests.size());
        auto nextTask = start("1.3.6.1.2.1.1.2.0", next);
        ASSERT_TRUE(agent.waitForRequests(asked + 1));
        const int before = arrived;
        agent.send(asked, QByteArray::fromHex("3003020100"));
        ASSERT_TRUE(test::spinUntil([&] { return arrived == before + 1; }, 5s));
        EXPECT_EQ(shown.undecodable.size(), newRun ? 2 : 1);
        ASSERT_TRUE(test::fastForwardUntil(
            sim, [&] { return next.has_value(); }, 5s));
        EXPECT_EQ(next->Outcome, SnmpOutcome::TimedOut);
    }
}

TEST_F(SnmpScriptedSession, WaitEndsAtOnceWhenItsRequestIsGivenUp) {
    enum class End { RunEnds, Close, SessionDestroyed, NewerRequest };
    for (End end : {End::RunEnds, End::Close, End::SessionDestroyed, End::NewerRequest}) {
        SCOPED_TRACE(static_cast<int>(end));
        if (!session) {
            session = std::make_unique<SnmpSession>(sim);
        }
        std::optional<SnmpReply> result;
        auto task = start("1.3.6.1.2.1.1.1.0", result);
        ASSERT_TRUE(session->busy());
        std::optional<SnmpReply> newer;
        QCoro::Task<> newerTask;
        switch (end) {
            case End::RunEnds: runs.end(); break;
            case End::Close: session->Close(); break;
            case End::SessionDestroyed: session.reset(); break;
            case End::NewerRequest: newerTask = start("1.3.6.1.2.1.1.2.0", newer); break;
        }
        // No time passes on the clock: the request returns from the event loop.
        ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }, 2s));
        EXPECT_EQ(result->Outcome, SnmpOutcome::Abandoned);
        EXPECT_EQ(sim.monotonic(), 0ms);
        if (end == End::NewerRequest) {
            EXPECT_TRUE(session->busy());
            EXPECT_FALSE(newer.has_value());
            session->Close();
            ASSERT_TRUE(test::spinUntil([&] { return newer.has_value(); }, 2s));
        }
        if (session) {
            EXPECT_FALSE(session->busy());
        }
    }
    // A request of an ended run is not sent at all.
    std::optional<SnmpReply> late;
    RunSource ended;
    const RunToken token = ended.token();
    ended.end();
    auto task = test::storeInto(session->request(ask(agent.peer.address, "1.3.6"), token), &late);
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->Outcome, SnmpOutcome::Abandoned);
    EXPECT_EQ(late->RequestId, 0);
}

TEST_F(SnmpScriptedSession, RequestsThatCannotBeSent) {
    const struct {
        const char *what;
        QString host;
        QString community;
        QString oid;
        SnmpOutcome outcome;
        QString row;
    } cases[] = {
        {"empty piece", agent.peer.address, "public", "1.3.6..1", SnmpOutcome::BadMib, "Bad MIB"},
        {"one piece", agent.peer.address, "public", "1", SnmpOutcome::BadMib, "Bad MIB"},
        // Not under any OID root: encoded, they would name 2.0.1 and 2.41.
        {"second component 40 under 1", agent.peer.address, "public", "1.40.1", SnmpOutcome::BadMib,
         "Bad MIB"},
        {"first component 3", agent.peer.address, "public", "3.1", SnmpOutcome::BadMib, "Bad MIB"},
        {"too long", agent.peer.address, QString(200, 'c'), "1.3" + QStringLiteral(".1").repeated(30),
         SnmpOutcome::SendFailed, "Connection Error: Unable to Connect"},
        // The test range outside every link: the routes refuse the datagram.
        {"unreachable", "10.77.255.9", "public", "1.3.6.1.2.1.1.1.0", SnmpOutcome::SendFailed,
         "Connection Error: Unable to Connect"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        shown.failures.clear();
        std::optional<SnmpReply> result;
        auto task = test::storeInto(
            session->request(ask(c.host, c.oid, SnmpGetRequest, c.community), runs.token()), &result);
        ASSERT_TRUE(result.has_value());  // at once
        EXPECT_EQ(result->Outcome, c.outcome);
        EXPECT_EQ(shown.failures, QStringList{c.row});
        EXPECT_FALSE(session->busy());
    }
    EXPECT_TRUE(agent.requests.isEmpty());
    // Only what was handed to the socket took a request-id.
    EXPECT_EQ(session->nextRequestId(), 2);

    // A name that does not resolve fails later, as the socket's error: the
    // request ends then, with the row of a send that fails, without waiting
    // its time out (the simulated clock stands still).
    shown.failures.clear();
    std::optional<SnmpReply> result;
    const Millis start = sim.monotonic();
    auto task = test::storeInto(
        session->request(ask(QStringLiteral("no-such-host.korvane.invalid"), kSysDescr), runs.token()),
        &result);
    ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }, 10s));
    EXPECT_EQ(result->Outcome, SnmpOutcome::Unresolved);
    EXPECT_EQ(shown.socketErrors, QList<int>{11001});
    EXPECT_EQ(shown.failures, QStringList{"Connection Error: Unable to Connect"});
    EXPECT_EQ(sim.monotonic(), start);
    EXPECT_FALSE(session->busy());
}

}  // namespace
}  // namespace kox
