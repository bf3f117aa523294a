#include "common/RunSource.h"
#include "common/SimClock.h"
#include "common/SystemClock.h"
#include "probes/DottedAddress.h"
#include "probes/HostAddress.h"
#include "probes/IcmpSocket.h"
#include "probes/ModPing.h"
#include "probes/Resolver.h"
#include "support/Await.h"
#include "support/EventLoop.h"
#include "support/Ipv6Net.h"
#include "support/NetNs.h"
#include "support/WithoutRawCapability.h"

#include <QElapsedTimer>
#include <QSet>
#include <QSocketNotifier>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kox {
namespace {

using namespace std::chrono_literals;
using Kind = IcmpSocket::Kind;
using test::NetNs;

// The Internet checksum, written out here so the tests never trust the
// program's own.
quint16 internetChecksum(const unsigned char *p, size_t size) {
    quint32 sum = 0;
    for (size_t i = 0; i < size; i += 2) {
        sum += static_cast<quint32>(p[i] << 8 | (i + 1 < size ? p[i + 1] : 0));
    }
    while (sum >> 16) {
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return static_cast<quint16>(~sum);
}

// A host whose kernel no longer answers echoes: a raw socket in its namespace
// answers each echo request itself, from this thread's event loop, with the
// right checksum or with a wrong one (as a reply corrupted on the way).
class EchoResponder {
public:
    EchoResponder(NetNs &net, const QString &ns, bool rightChecksum) : m_right(rightChecksum) {
        net.sysctl(ns, "net.ipv4.icmp_echo_ignore_all", "1");
        net.inNamespace(
            ns, [&] { m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP); });
        if (m_fd < 0) {
            throw std::runtime_error("no raw ICMP socket for the responder");
        }
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { answerAll(); });
    }
    ~EchoResponder() {
        m_notifier.reset();
        ::close(m_fd);
    }
    EchoResponder(const EchoResponder &) = delete;
    EchoResponder &operator=(const EchoResponder &) = delete;

    int answered = 0;
    QByteArray lastPayload;  // the data of the last echo request answered

private:
    void answerAll() {
        for (int i = 0; i < 64; ++i) {
            unsigned char buf[2048];
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            const ssize_t n =
                ::recvfrom(m_fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &fromLen);
            if (n < 0) {
                return;
            }
            const size_t ihl = static_cast<size_t>(buf[0] & 0x0f) * 4;
            if (static_cast<size_t>(n) < ihl + 8 || buf[ihl] != 8) {
                continue;  // not an echo request
            }
            // The reply carries the request's identifier, sequence and data.
            std::vector<unsigned char> reply(buf + ihl, buf + n);
            lastPayload = QByteArray(reinterpret_cast<const char *>(buf + ihl + 8), n - ihl - 8);
            reply[0] = 0;
            reply[2] = reply[3] = 0;
            quint16 sum = internetChecksum(reply.data(), reply.size());
            if (!m_right) {
                sum ^= 0x0100;
            }
            reply[2] = static_cast<unsigned char>(sum >> 8);
            reply[3] = static_cast<unsigned char>(sum);
            if (::sendto(m_fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr *>(&from),
                         sizeof from) == static_cast<ssize_t>(reply.size())) {
                ++answered;
            }
        }
    }

    bool m_right;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// Every echo test runs from a namespace of its own: with the group range open
// there, the echo goes over a datagram socket; closed (a new namespace's
// default), over a raw socket.
class Echo : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        origin = net.addNamespace();
        if (GetParam() == Kind::Datagram) {
            net.allowPingSockets(origin);
        }
        net.inNamespace(origin, [&] {
            auto s = IcmpSocket::open();
            ASSERT_TRUE(s);
            ASSERT_EQ(s->kind(), GetParam());
        });
    }

    // Starts the echo from the origin namespace; the socket stays there while
    // the wait runs on this thread's event loop.
    QCoro::Task<> ping(Clock &clock, const QString &address, int timeoutMs, EchoReply &reply,
                       std::optional<qint32> &result, int ttl = 255) {
        QCoro::Task<> task;
        net.inNamespace(origin, [&] {
            task = test::storeInto(PingHost(clock, address, timeoutMs, reply, ttl), &result);
        });
        return task;
    }

    qint32 pingNow(const QString &address, int timeoutMs, EchoReply &reply, int ttl = 255) {
        std::optional<qint32> result;
        auto task = ping(clock, address, timeoutMs, reply, result, ttl);
        EXPECT_TRUE(
            test::spinUntil([&] { return result.has_value(); }, std::chrono::milliseconds(timeoutMs + 2000)));
        return result.value_or(-2);
    }

    static quint32 addr(const QString &dotted) { return parseDottedAddress(dotted).value_or(0); }

    NetNs net;
    QString origin;
    SystemClock clock;
};

TEST_P(Echo, LoopbackAnswers) {
    EchoReply reply;
    EXPECT_EQ(pingNow("127.0.0.1", 1000, reply), 0);
    EXPECT_EQ(reply.Status, 0u);
    EXPECT_EQ(reply.Address, addr("127.0.0.1"));
    EXPECT_LT(reply.RoundTripTime, 100u);
}

TEST_P(Echo, SilentHostTimesOutOnTime) {
    const auto peer = net.addPeer(origin);
    net.makeSilent(peer.ns);
    EchoReply reply;
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(pingNow(peer.address, 300, reply), 11010);
    EXPECT_GE(elapsed.elapsed(), 300);
    EXPECT_LT(elapsed.elapsed(), 400);
    EXPECT_EQ(reply.Status, 11010u);
}

TEST_P(Echo, LongTimeoutRunsOnTheGivenClock) {
    const auto peer = net.addPeer(origin);
    net.makeSilent(peer.ns);
    SimClock sim;
    EchoReply reply;
    std::optional<qint32> result;
    auto task = ping(sim, peer.address, 20000, reply, result);
    EXPECT_FALSE(test::runSimUntil(
        sim, [&] { return result.has_value(); }, 19990ms, 10ms));
    EXPECT_TRUE(test::runSimUntil(
        sim, [&] { return result.has_value(); }, 10ms));
    EXPECT_EQ(result, 11010);
}

TEST_P(Echo, TimeToLiveExpiresAtEachRouter) {
    const auto chain = net.addRouterChain(origin);
    const struct {
        int ttl;
        qint32 status;
        QString from;
    } cases[] = {{1, 11013, chain.r1.address}, {2, 11013, chain.r2Address}, {3, 0, chain.target}};
    for (const auto &c : cases) {
        EchoReply reply;
        EXPECT_EQ(pingNow(chain.target, 2000, reply, c.ttl), c.status) << c.ttl;
        EXPECT_EQ(AddressText(reply.Address), c.from) << c.ttl;
    }
}

TEST_P(Echo, UnreachableDestinationsGiveTheirCodes) {
    // Each case builds a router next to the origin and a destination subnet
    // routed through it; the setup decides what stops the echo.
    using Setup = std::function<void(const NetNs::Peer &router, const QString &subnet)>;
    const auto routeType = [this](const char *type) {
        return Setup(
            [this, type](const NetNs::Peer &r, const QString &s) { net.addRouteType(r.ns, type, s); });
    };
    const auto reject = [this](const char *icmpType) {
        return Setup([this, icmpType](const NetNs::Peer &r, const QString &) {
            net.nftRule(r.ns, "forward", {"reject", "with", "icmp", "type", icmpType});
        });
    };
    // Refused by the origin's own routing table before anything is sent.
    const auto localRouteType = [this](const char *type) {
        return Setup([this, type](const NetNs::Peer &, const QString &s) {
            net.exec(origin, {"ip", "route", "replace", type, s});
        });
    };
    const struct {
        const char *name;
        Setup setup;
        qint32 status;
        bool fromRouter;
    } cases[] = {
        {"unreachable route", routeType("unreachable"), 11003, true},
        {"prohibit route", routeType("prohibit"), 11003, true},  // administratively prohibited
        {"net-unreachable", reject("net-unreachable"), 11002, true},
        {"host-unreachable", reject("host-unreachable"), 11003, true},
        {"prot-unreachable", reject("prot-unreachable"), 11004, true},
        {"port-unreachable", reject("port-unreachable"), 11005, true},
        {"local unreachable route", localRouteType("unreachable"), 11003, false},
        {"local prohibit route", localRouteType("prohibit"), 11003, false},
    };
    for (const auto &c : cases) {
        const auto router = net.addPeer(origin);
        net.sysctl(router.ns, "net.ipv4.ip_forward", "1");
        net.sysctl(router.ns, "net.ipv4.icmp_ratelimit", "0");
        const QString subnet = net.reserveSubnet();
        net.addRoute(origin, subnet, router.address);
        c.setup(router, subnet);
        EchoReply reply;
        EXPECT_EQ(pingNow(subnet.section('/', 0, 0).chopped(1) + "9", 2000, reply), c.status) << c.name;
        EXPECT_EQ(AddressText(reply.Address), c.fromRouter ? router.address : "0.0.0.0") << c.name;
    }
}

// An echo reply counts only for its own request: not a late reply to an
// earlier sequence, not another program's echo with the same sequence.
TEST_P(Echo, OnlyTheOwnReplyCounts) {
    const auto peer = net.addPeer(origin);
    net.makeSilent(peer.ns);
    std::unique_ptr<IcmpSocket> socket;
    net.inNamespace(origin, [&] { socket = IcmpSocket::open(); });
    ASSERT_TRUE(socket);
    const quint32 target = addr(peer.address);
    const quint16 seq = 4242;
    ASSERT_FALSE(socket->sendEcho(target, seq, "hello"));
    const quint16 id = socket->identifier();

    int forger = -1;
    net.inNamespace(peer.ns, [&] { forger = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP); });
    ASSERT_GE(forger, 0);
    const auto forgeReply = [&](quint16 fid, quint16 fseq) {
        unsigned char p[13] = {0,
                               0,
                               0,
                               0,
                               static_cast<unsigned char>(fid >> 8),
                               static_cast<unsigned char>(fid),
                               static_cast<unsigned char>(fseq >> 8),
                               static_cast<unsigned char>(fseq),
                               'h',
                               'e',
                               'l',
                               'l',
                               'o'};
        const quint16 sum = internetChecksum(p, sizeof p);
        p[2] = static_cast<unsigned char>(sum >> 8);
        p[3] = static_cast<unsigned char>(sum);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = addr(peer.gateway);
        ASSERT_EQ(::sendto(forger, p, sizeof p, 0, reinterpret_cast<sockaddr *>(&to), sizeof to), 13);
    };
    const auto waitAndRead = [&] {
        pollfd pfd{socket->descriptor(), POLLIN, 0};
        ::poll(&pfd, 1, 200);
        return socket->readAnswer(target, seq);
    };
    forgeReply(id, seq - 1);
    EXPECT_FALSE(waitAndRead());
    forgeReply(static_cast<quint16>(id + 1), seq);
    EXPECT_FALSE(waitAndRead());
    forgeReply(id, seq);
    const auto answer = waitAndRead();
    ::close(forger);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 0u);
    EXPECT_EQ(answer->from, target);
}

// A reply counts only when it arrived intact: one whose checksum is wrong is
// no answer (the datagram socket's kernel drops it, the raw socket must
// check it itself), while the same reply with the right checksum is.
TEST_P(Echo, CorruptedReplyIsNoAnswer) {
    for (const bool rightChecksum : {false, true}) {
        const auto peer = net.addPeer(origin);
        EchoResponder responder(net, peer.ns, rightChecksum);
        EchoReply reply;
        EXPECT_EQ(pingNow(peer.address, rightChecksum ? 2000 : 300, reply), rightChecksum ? 0 : 11010)
            << rightChecksum;
        EXPECT_EQ(responder.answered, 1) << rightChecksum;
        if (rightChecksum) {
            EXPECT_EQ(AddressText(reply.Address), peer.address);
        }
    }
}

// The echo carries "hello" unless the caller gives a payload of its own.
TEST_P(Echo, CarriesHelloOrTheCallersPayload) {
    const auto peer = net.addPeer(origin);
    EchoResponder responder(net, peer.ns, true);
    EchoReply reply;
    EXPECT_EQ(pingNow(peer.address, 2000, reply), 0);
    EXPECT_EQ(responder.lastPayload, QByteArray("hello"));

    const QByteArray payload(32, 'a');
    RunSource runs;
    std::optional<qint32> result;
    QCoro::Task<> task;
    net.inNamespace(origin, [&] {
        task =
            test::storeInto(PingHost(clock, peer.address, 2000, reply, 255, runs.token(), payload), &result);
    });
    ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }, 4s));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(responder.lastPayload, payload);
}

// The end of the caller's run (a Reset, a window closing) ends the wait at
// once, long before its time limit and with the clock standing still, and the
// reply is not written again.
TEST_P(Echo, EndOfTheRunEndsTheWait) {
    const auto peer = net.addPeer(origin);
    net.makeSilent(peer.ns);
    SimClock sim;
    RunSource runs;
    EchoReply reply;
    std::optional<qint32> result;
    QCoro::Task<> task;
    net.inNamespace(origin, [&] {
        task = test::storeInto(PingHost(sim, peer.address, 20000, reply, 255, runs.token()), &result);
    });
    EXPECT_FALSE(test::runSimUntil(
        sim, [&] { return result.has_value(); }, 1000ms, 10ms));
    runs.end();
    EXPECT_TRUE(test::spinUntil([&] { return result.has_value(); }, 1s));
    EXPECT_EQ(result, 11010);
    EXPECT_EQ(reply.Status, 11002u);
    EXPECT_EQ(reply.RoundTripTime, 0u);
}

// Two tools echoing at once: each echo takes the reply to its own request,
// even when both ask the same host with the same sequence number.
TEST_P(Echo, TwoEchoesAtOnceTakeOnlyTheirOwnReplies) {
    EchoReply first;
    EchoReply second;
    std::optional<qint32> firstResult;
    std::optional<qint32> secondResult;
    auto a = ping(clock, "127.0.0.1", 2000, first, firstResult);
    auto b = ping(clock, "127.0.0.1", 2000, second, secondResult);
    ASSERT_TRUE(test::spinUntil([&] { return firstResult && secondResult; }, 5s));
    EXPECT_EQ(firstResult, 0);
    EXPECT_EQ(secondResult, 0);
    EXPECT_EQ(first.Address, addr("127.0.0.1"));
    EXPECT_EQ(second.Address, addr("127.0.0.1"));

    std::unique_ptr<IcmpSocket> asking;
    std::unique_ptr<IcmpSocket> other;
    net.inNamespace(origin, [&] {
        asking = IcmpSocket::open();
        other = IcmpSocket::open();
    });
    ASSERT_TRUE(asking && other);
    const quint32 loopback = addr("127.0.0.1");
    const quint16 seq = 777;
    const auto waitFor = [](const IcmpSocket &s, int ms) {
        pollfd pfd{s.descriptor(), POLLIN, 0};
        return ::poll(&pfd, 1, ms) == 1;
    };
    // The other echo went out with the same sequence and has had its reply.
    ASSERT_FALSE(other->sendEcho(loopback, seq, "hello"));
    ASSERT_TRUE(waitFor(*other, 1000));
    ASSERT_TRUE(other->readAnswer(loopback, seq));

    ASSERT_FALSE(asking->sendEcho(loopback, seq, "hello"));
    EXPECT_NE(asking->identifier(), other->identifier());
    ASSERT_TRUE(waitFor(*asking, 1000));
    // A raw socket has a copy of the reply too; it is not the other's to take.
    waitFor(*other, 50);
    EXPECT_FALSE(other->readAnswer(loopback, seq));
    const auto answer = asking->readAnswer(loopback, seq);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 0u);
}

INSTANTIATE_TEST_SUITE_P(SocketKinds, Echo, ::testing::Values(Kind::Datagram, Kind::Raw),
                         [](const auto &info) { return info.param == Kind::Datagram ? "Datagram" : "Raw"; });

// The same echoes over IPv6: ICMPv6 on the datagram socket (allowed by the
// same group range) and on the raw socket.
class Echo6 : public Echo {
protected:
    void SetUp() override {
        Echo::SetUp();
        net.inNamespace(origin, [&] {
            auto s = IcmpSocket::openFor(AF_INET6);
            ASSERT_TRUE(s);
            ASSERT_EQ(s->kind(), GetParam());
            ASSERT_EQ(s->family(), AF_INET6);
        });
    }
    qint32 pingWith(const QString &address, const QByteArray &payload, EchoReply &reply) {
        RunSource runs;
        std::optional<qint32> result;
        QCoro::Task<> task;
        net.inNamespace(origin, [&] {
            task =
                test::storeInto(PingHost(clock, address, 2000, reply, 255, runs.token(), payload), &result);
        });
        EXPECT_TRUE(test::spinUntil([&] { return result.has_value(); }, 4s));
        return result.value_or(-2);
    }
    static QString from(const EchoReply &reply) {
        return reply.From.isNull() ? QString() : addressText(reply.From);
    }
};

TEST_P(Echo6, LoopbackAndPeerAnswerSilentPeerTimesOut) {
    const auto peer = test::addIpv6Peer(net, origin);
    const auto silent = test::addIpv6Peer(net, origin);
    net.makeSilent(silent.ns);
    const struct {
        QString address;
        qint32 status;
        QString from;
    } cases[] = {
        {"::1", 0, "::1"},
        {"[::1]", 0, "::1"},
        {peer.address6, 0, peer.address6},
        {silent.address6, 11010, ""},
    };
    for (const auto &c : cases) {
        EchoReply reply;
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_EQ(pingNow(c.address, 300, reply), c.status) << c.address.toStdString();
        EXPECT_EQ(reply.Status, static_cast<quint32>(c.status)) << c.address.toStdString();
        EXPECT_EQ(from(reply), c.from) << c.address.toStdString();
        // An IPv6 node has no IPv4 address to show.
        EXPECT_EQ(reply.Address, 0u) << c.address.toStdString();
        if (c.status == 11010) {
            EXPECT_GE(elapsed.elapsed(), 300);
            EXPECT_LT(elapsed.elapsed(), 400);
        } else {
            EXPECT_LT(reply.RoundTripTime, 100u);
        }
    }
}

TEST_P(Echo6, HopLimitExpiresAtEachRouter) {
    const auto route = test::addIpv6RouterChain(net, origin);
    const struct {
        int hops;
        qint32 status;
        QString from;
    } cases[] = {{1, 11013, route.r1Address}, {2, 11013, route.r2Address}, {3, 0, route.target}};
    for (const auto &c : cases) {
        EchoReply reply;
        EXPECT_EQ(pingNow(route.target, 2000, reply, c.hops), c.status) << c.hops;
        EXPECT_EQ(from(reply), c.from) << c.hops;
    }
}

// A link with a smaller MTU on the way: the router before it says the packet
// is too big.
TEST_P(Echo6, TooBigForALinkOnTheWay) {
    const auto route = test::addIpv6RouterChain(net, origin);
    net.exec(route.chain.r1.ns, {"ip", "link", "set", route.chain.l2.nearIf, "mtu", "1280"});
    net.exec(route.chain.r2, {"ip", "link", "set", route.chain.l2.farIf, "mtu", "1280"});
    EchoReply reply;
    EXPECT_EQ(pingWith(route.target, QByteArray(1400, 'a'), reply), 11009);
    EXPECT_EQ(from(reply), route.r1Address);
}

TEST_P(Echo6, UnreachableDestinationsGiveTheirCodes) {
    using Setup = std::function<void(const NetNs::Peer &router, const QString &prefix)>;
    const auto routeType = [this](const char *type) {
        return Setup([this, type](const NetNs::Peer &r, const QString &p) {
            net.exec(r.ns, {"ip", "-6", "route", "add", type, p});
        });
    };
    const auto reject = [this](const char *icmpv6Type) {
        return Setup([this, icmpv6Type](const NetNs::Peer &r, const QString &) {
            net.nftRule(r.ns, "forward", {"reject", "with", "icmpv6", "type", icmpv6Type});
        });
    };
    const auto localRouteType = [this](const char *type) {
        return Setup([this, type](const NetNs::Peer &, const QString &p) {
            net.exec(origin, {"ip", "-6", "route", "replace", type, p});
        });
    };
    const struct {
        const char *name;
        Setup setup;
        qint32 status;
        bool fromRouter;
    } cases[] = {
        {"unreachable route", routeType("unreachable"), 11002, true},  // no route to the destination
        {"prohibit route", routeType("prohibit"), 11003, true},        // administratively prohibited
        {"no-route", reject("no-route"), 11002, true},
        {"admin-prohibited", reject("admin-prohibited"), 11003, true},
        {"addr-unreachable", reject("addr-unreachable"), 11003, true},
        {"port-unreachable", reject("port-unreachable"), 11005, true},
        {"policy-fail", reject("policy-fail"), 11003, true},
        {"reject-route", reject("reject-route"), 11003, true},
        // The kernel refuses the send with "host unreachable", as over IPv4.
        {"local unreachable route", localRouteType("unreachable"), 11003, false},
        {"local prohibit route", localRouteType("prohibit"), 11003, false},
    };
    for (const auto &c : cases) {
        const auto router = test::addIpv6Peer(net, origin);
        net.sysctl(router.ns, "net.ipv6.conf.all.forwarding", "1");
        net.sysctl(router.ns, "net.ipv6.icmp.ratelimit", "0");
        const QString k = net.reserveSubnet().section('.', 2, 2);
        const QString prefix = QStringLiteral("fd77:%1::/64").arg(k);
        net.exec(origin, {"ip", "-6", "route", "add", prefix, "via", router.address6});
        c.setup(router, prefix);
        EchoReply reply;
        EXPECT_EQ(pingNow(QStringLiteral("fd77:%1::9").arg(k), 2000, reply), c.status) << c.name;
        EXPECT_EQ(from(reply), c.fromRouter ? router.address6 : QString()) << c.name;
    }
}

// As over IPv4: only the reply to the own request counts, by identifier,
// sequence and sender.
TEST_P(Echo6, OnlyTheOwnReplyCounts) {
    const auto peer = test::addIpv6Peer(net, origin);
    const auto other = test::addIpv6Peer(net, origin);
    // The peer's kernel leaves the echo unanswered; it still answers neighbour
    // solicitations, so its forged replies can go out.
    net.sysctl(peer.ns, "net.ipv6.icmp.echo_ignore_all", "1");
    std::unique_ptr<IcmpSocket> socket;
    net.inNamespace(origin, [&] { socket = IcmpSocket::openFor(AF_INET6); });
    ASSERT_TRUE(socket);
    const QHostAddress target(peer.address6);
    const quint16 seq = 4242;
    ASSERT_FALSE(socket->sendEcho(target, seq, "hello"));
    const quint16 id = socket->identifier();

    // Raw ICMPv6 sockets of the peer and of another node, whose kernels fill
    // in the checksum.
    const auto forger = [&](const QString &ns) {
        int fd = -1;
        net.inNamespace(ns, [&] { fd = ::socket(AF_INET6, SOCK_RAW, IPPROTO_ICMPV6); });
        return fd;
    };
    const int fromPeer = forger(peer.ns);
    const int fromOther = forger(other.ns);
    ASSERT_GE(fromPeer, 0);
    ASSERT_GE(fromOther, 0);
    const auto forgeReply = [&](int fd, const QString &to, quint16 fid, quint16 fseq) {
        const unsigned char p[13] = {129,
                                     0,
                                     0,
                                     0,
                                     static_cast<unsigned char>(fid >> 8),
                                     static_cast<unsigned char>(fid),
                                     static_cast<unsigned char>(fseq >> 8),
                                     static_cast<unsigned char>(fseq),
                                     'h',
                                     'e',
                                     'l',
                                     'l',
                                     'o'};
        sockaddr_in6 dest{};
        dest.sin6_family = AF_INET6;
        ASSERT_EQ(::inet_pton(AF_INET6, to.toLatin1().constData(), &dest.sin6_addr), 1);
        ASSERT_EQ(::sendto(fd, p, sizeof p, 0, reinterpret_cast<sockaddr *>(&dest), sizeof dest), 13);
    };
    const auto waitAndRead = [&] {
        pollfd pfd{socket->descriptor(), POLLIN, 0};
        ::poll(&pfd, 1, 200);
        return socket->readAnswer(target, seq);
    };
    forgeReply(fromPeer, peer.gateway6, id, seq - 1);
    EXPECT_FALSE(waitAndRead());
    forgeReply(fromPeer, peer.gateway6, static_cast<quint16>(id + 1), seq);
    EXPECT_FALSE(waitAndRead());
    forgeReply(fromOther, other.gateway6, id, seq);  // the right echo from the wrong node
    EXPECT_FALSE(waitAndRead());
    forgeReply(fromPeer, peer.gateway6, id, seq);
    const auto answer = waitAndRead();
    ::close(fromPeer);
    ::close(fromOther);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 0u);
    EXPECT_EQ(answer->node, target);
    EXPECT_EQ(answer->from, 0u);
}

// The echo carries "hello", or the caller's payload, over IPv6 too: a raw
// ICMPv6 socket in the peer's namespace (whose kernel leaves echoes alone)
// notes each request's data and answers it.
TEST_P(Echo6, CarriesHelloOrTheCallersPayload) {
    const auto peer = test::addIpv6Peer(net, origin);
    net.sysctl(peer.ns, "net.ipv6.icmp.echo_ignore_all", "1");
    int fd = -1;
    net.inNamespace(
        peer.ns, [&] { fd = ::socket(AF_INET6, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMPV6); });
    ASSERT_GE(fd, 0);
    QByteArray lastPayload;
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        for (int i = 0; i < 64; ++i) {
            unsigned char buf[2048];
            sockaddr_in6 from{};
            socklen_t fromLen = sizeof from;
            const ssize_t n =
                ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &fromLen);
            if (n < 0) {
                return;
            }
            if (n < 8 || buf[0] != 128) {
                continue;  // not an echo request
            }
            lastPayload = QByteArray(reinterpret_cast<const char *>(buf + 8), n - 8);
            buf[0] = 129;  // the kernel writes the checksum
            ::sendto(fd, buf, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr *>(&from), fromLen);
        }
    });
    for (const QByteArray &payload : {QByteArray(), QByteArray(32, 'a')}) {
        EchoReply reply;
        const qint32 status =
            payload.isEmpty() ? pingNow(peer.address6, 2000, reply) : pingWith(peer.address6, payload, reply);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(lastPayload, payload.isEmpty() ? QByteArray("hello") : payload);
        EXPECT_EQ(from(reply), peer.address6);
    }
    ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(SocketKinds, Echo6, ::testing::Values(Kind::Datagram, Kind::Raw),
                         [](const auto &info) { return info.param == Kind::Datagram ? "Datagram" : "Raw"; });

// A raw socket sees the replies to every echo of the host: the program's own
// open raw sockets must each have an identifier of their own. Enough sockets
// that random identifiers would almost surely collide.
TEST(IcmpSocket, OpenRawSocketsNeverShareAnIdentifier) {
    std::vector<std::unique_ptr<IcmpSocket>> sockets;
    QSet<quint16> ids;
    for (int round = 0; round < 2; ++round) {
        while (sockets.size() < 700) {
            sockets.push_back(IcmpSocket::open(Kind::Raw));
            ASSERT_TRUE(sockets.back());
            ASSERT_FALSE(ids.contains(sockets.back()->identifier()));
            ids << sockets.back()->identifier();
        }
        // Closed sockets give their identifiers back for later ones.
        for (int i = 0; i < 350; ++i) {
            ids.remove(sockets.back()->identifier());
            sockets.pop_back();
        }
    }
}

TEST(PingHost, UnusableAddressesFailWithoutSending) {
    SystemClock clock;
    for (const char *text : {"0", "", "999.1.1.1", "localhost", "0.0.0.0", "255.255.255.255"}) {
        EchoReply reply{1, 2, 3};
        std::optional<qint32> result;
        auto task = test::storeInto(PingHost(clock, QString::fromLatin1(text), 1000, reply, 255), &result);
        EXPECT_EQ(result, -1) << text;  // at once, before any event
        EXPECT_EQ(reply.Address, 1u) << text;
        EXPECT_EQ(reply.Status, 2u) << text;
        EXPECT_EQ(reply.RoundTripTime, 3u) << text;
        EXPECT_EQ(EchoStatusText(*result), "X Unknown Response.....");
    }
}

TEST(PingHost, UnusableIPv6AddressesFailWithoutSending) {
    SystemClock clock;
    for (const char *text :
         {"::", "[::", "::1]", "fd00::1::2", "fe80::1%kx-no-such-interface", "::ffff:0.0.0.0"}) {
        EchoReply reply{1, 2, 3};
        std::optional<qint32> result;
        auto task = test::storeInto(PingHost(clock, QString::fromLatin1(text), 1000, reply, 255), &result);
        EXPECT_EQ(result, -1) << text;
        EXPECT_EQ(reply.Status, 2u) << text;
    }
}

// Without CAP_NET_RAW and outside the group range there is no echo handle.
TEST(PingHost, NoIcmpSocketGivesMinusOne) {
    NetNs net;
    const QString ns = net.addNamespace();
    SystemClock clock;
    EchoReply reply;
    std::optional<qint32> result;
    QCoro::Task<> task;
    net.inNamespace(ns, [&] {
        test::withoutRawCapability(
            [&] { task = test::storeInto(PingHost(clock, "127.0.0.1", 1000, reply, 255), &result); });
    });
    EXPECT_EQ(result, -1);
}

// The same for ICMPv6: the same group range and capability decide.
TEST(PingHost, NoIcmpv6SocketGivesMinusOne) {
    NetNs net;
    const QString ns = net.addNamespace();
    SystemClock clock;
    EchoReply reply;
    std::optional<qint32> result;
    QCoro::Task<> task;
    net.inNamespace(ns, [&] {
        test::withoutRawCapability(
            [&] { task = test::storeInto(PingHost(clock, "::1", 1000, reply, 255), &result); });
    });
    EXPECT_EQ(result, -1);
}

}  // namespace
}  // namespace kox
