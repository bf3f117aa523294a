#include "probes/SocketControl.h"
#include "support/EventLoop.h"
#include "support/NetNs.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace kox {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;

// Everything the control tells the program, in order.
struct Recorder {
    QStringList events;
    QList<int> states;
    explicit Recorder(SocketControl &s) {
        QObject::connect(&s, &SocketControl::stateChanged, [this](int st) { states << st; });
        QObject::connect(&s, &SocketControl::connected, [this] { events << "Connect"; });
        QObject::connect(&s, &SocketControl::dataArrival,
                         [this](qint64 n) { events << QStringLiteral("DataArrival %1").arg(n); });
        QObject::connect(&s, &SocketControl::errorOccurred,
                         [this](int number, const QString &, const QString &) {
                             events << QStringLiteral("Error %1").arg(number);
                         });
        QObject::connect(&s, &SocketControl::peerClosed, [this] { events << "Close"; });
    }
};

int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

TEST(SocketControl, ListeningPortConnectsAndReachesTheProgramOnlyThroughEvents) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    // An address connects at once; a name is looked up first, by the program's
    // own resolver, and then connects to the address found.
    for (const QString &host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        SCOPED_TRACE(host.toStdString());
        SocketControl sock;
        Recorder rec(sock);
        sock.Connect(host, server.serverPort());
        EXPECT_EQ(sock.State(), 4);
        // The kernel connects over loopback at once, but nothing changes until
        // events run.
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(sock.State(), 4);
        EXPECT_TRUE(rec.events.isEmpty());
        ASSERT_TRUE(spinUntil([&] { return sock.State() == 7; }, 5s));
        EXPECT_EQ(rec.states, (QList<int>{4, 5, 6, 7}));
        EXPECT_EQ(rec.events, QStringList{"Connect"});
        sock.Close();
        EXPECT_EQ(sock.State(), 0);
    }
}

TEST(SocketControl, FailedAttemptsEndInErrorState) {
    test::NetNs net;  // holds the unreachable route over the test range
    const int itself = freePort();
    const struct {
        const char *host;
        int port;
        int number;
        int localPort = 0;
    } cases[] = {
        {"127.0.0.1", freePort(), 10061},             // refused
        {"no-such-host.korvane.invalid", 80, 11001},  // name does not resolve
        {"Host.Korvane.INVALID.", 80, 11001},         // the reserved domain, however written
        {"10.77.255.9", 80, 10065},                   // no route
        // From the port it asks for, with nobody listening there: the kernel
        // joins the request with itself, which is no listener.
        {"127.0.0.1", itself, 10061, itself},
    };
    for (const auto &c : cases) {
        SocketControl sock;
        Recorder rec(sock);
        sock.setLocalPort(c.localPort);
        sock.Connect(c.host, c.port);
        ASSERT_TRUE(spinUntil([&] { return sock.State() == 9; }, 10s)) << c.host;
        spinUntil([] { return false; }, 50ms);  // nothing more may follow
        EXPECT_EQ(rec.events, QStringList{QStringLiteral("Error %1").arg(c.number)}) << c.host;
        EXPECT_EQ(rec.states.last(), 9);
        EXPECT_FALSE(rec.states.contains(0));
    }
}

// The port scanner reuses one control: what the previous attempt had in
// flight when it was closed must not leak into the next one.
TEST(SocketControl, ClosedAttemptLeavesNoEventsForTheNext) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    SocketControl sock;
    Recorder rec(sock);
    sock.Connect("127.0.0.1", server.serverPort());
    std::this_thread::sleep_for(20ms);  // connected in the kernel, not yet reported
    sock.Close();
    rec.events.clear();
    rec.states.clear();
    sock.Connect("127.0.0.1", freePort());
    ASSERT_TRUE(spinUntil([&] { return sock.State() == 9; }, 5s));
    spinUntil([] { return false; }, 50ms);
    EXPECT_EQ(rec.events, QStringList{"Error 10061"});
    EXPECT_EQ(rec.states, (QList<int>{4, 5, 6, 9}));

    // Closed while its name was being looked up: the answer is dropped.
    for (const char *name : {"localhost", "gone.invalid"}) {
        sock.Connect(name, server.serverPort());
        sock.Close();
        rec.events.clear();
        rec.states.clear();
        spinUntil([] { return false; }, 200ms);
        EXPECT_TRUE(rec.events.isEmpty()) << name;
        EXPECT_TRUE(rec.states.isEmpty()) << name;
        EXPECT_EQ(sock.State(), 0) << name;
    }
}

// A caller may end the attempt from its own state handler (its timeout ran
// out just as the state changed): nothing of that attempt may follow.
TEST(SocketControl, CloseFromAStateHandlerEndsTheAttemptThere) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const struct {
        int port;
        int closeOn;
    } cases[] = {{freePort(), 9}, {server.serverPort(), 7}};
    for (const auto &c : cases) {
        SocketControl sock;
        Recorder rec(sock);
        QObject::connect(&sock, &SocketControl::stateChanged, [&](int state) {
            if (state == c.closeOn) {
                sock.Close();
            }
        });
        sock.Connect("127.0.0.1", c.port);
        ASSERT_TRUE(spinUntil([&] { return rec.states.contains(c.closeOn); }, 5s)) << c.closeOn;
        spinUntil([] { return false; }, 50ms);
        EXPECT_EQ(sock.State(), 0) << c.closeOn;
        EXPECT_EQ(rec.states.last(), 0) << c.closeOn;
        EXPECT_TRUE(rec.events.isEmpty()) << rec.events.join(',').toStdString();
    }
}

TEST(SocketControl, InvalidPortIsRefusedAtTheCall) {
    for (int port : {0, -1, 65536}) {
        SocketControl sock;
        Recorder rec(sock);
        sock.Connect("127.0.0.1", port);
        EXPECT_EQ(sock.State(), 9) << port;
        EXPECT_EQ(rec.events, QStringList{"Error 10022"}) << port;
    }
}

// One Connect, one connection request at the peer, whether the port refuses
// or accepts: a refused port is never asked again behind the caller's back.
TEST(SocketControl, EachAttemptSendsOneConnectionRequest) {
    test::NetNs net;
    const auto peer = net.addPeer();
    QTcpServer server;
    net.inNamespace(peer.ns, [&] { ASSERT_TRUE(server.listen(QHostAddress(peer.address), 0)); });
    const int open = server.serverPort();
    const int refused = open == 65535 ? open - 1 : open + 1;
    const struct {
        const char *name;
        int port;
        int state;
        QString event;
    } cases[] = {
        {"refused", refused, 9, QStringLiteral("Error 10061")},
        {"accepted", open, 7, QStringLiteral("Connect")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        net.countSyns(peer.ns, c.port);
        SocketControl sock;
        Recorder rec(sock);
        sock.Connect(peer.address, c.port);
        ASSERT_TRUE(spinUntil([&] { return sock.State() == c.state; }, 5s));
        // A second request would follow the first answer at once.
        spinUntil([] { return false; }, 300ms);
        EXPECT_EQ(rec.events, QStringList{c.event});
        EXPECT_EQ(net.synsSeen(peer.ns, c.port), 1);
    }
}

TEST(SocketControl, SilentAddressStaysConnectingUntilClose) {
    test::NetNs net;
    const auto peer = net.addPeer();
    net.makeSilent(peer.ns);
    SocketControl sock;
    Recorder rec(sock);
    sock.Connect(peer.address, 80);
    EXPECT_FALSE(
        spinUntil([&] { return sock.State() != 4 && sock.State() != 5 && sock.State() != 6; }, 1500ms));
    EXPECT_EQ(sock.State(), 6);
    EXPECT_TRUE(rec.events.isEmpty());
    sock.Close();
    EXPECT_EQ(sock.State(), 0);
    spinUntil([] { return false; }, 50ms);  // the aborted attempt reports nothing
    EXPECT_TRUE(rec.events.isEmpty());
    EXPECT_EQ(sock.State(), 0);
}

TEST(SocketControl, DataIsLatin1BothWaysAndPeerCloseComesAfterTheData) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    SocketControl sock;
    Recorder rec(sock);
    sock.Connect("localhost", server.serverPort());
    ASSERT_TRUE(spinUntil([&] { return sock.State() == 7 && server.hasPendingConnections(); }, 5s));
    QTcpSocket *peer = server.nextPendingConnection();

    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    sock.SendData(QString::fromLatin1(all));
    ASSERT_TRUE(spinUntil([&] { return peer->bytesAvailable() >= 256; }, 5s));
    EXPECT_EQ(peer->readAll(), all);

    peer->write(all);
    peer->flush();
    peer->disconnectFromHost();
    ASSERT_TRUE(spinUntil([&] { return sock.State() == 8; }, 5s));
    // Connect, then the data (in one or more pieces), then the peer's Close.
    ASSERT_GE(rec.events.size(), 3);
    EXPECT_EQ(rec.events.first(), "Connect");
    EXPECT_EQ(rec.events.last(), "Close");
    for (const QString &e : rec.events.mid(1, rec.events.size() - 2)) {
        EXPECT_TRUE(e.startsWith(QLatin1String("DataArrival"))) << e.toStdString();
    }
    EXPECT_EQ(rec.events[rec.events.size() - 2], "DataArrival 256");
    EXPECT_EQ(sock.GetData(), QString::fromLatin1(all));
    EXPECT_EQ(sock.GetData(), QString());
    sock.Close();
    EXPECT_EQ(sock.State(), 0);
}

TEST(SocketControl, SendWithoutConnectionIsAnError) {
    SocketControl sock;
    Recorder rec(sock);
    sock.SendData(QStringLiteral("x"));
    EXPECT_EQ(rec.events, QStringList{"Error 10057"});
    EXPECT_EQ(sock.State(), 0);
}

TEST(SocketControl, UdpDatagramsArriveOneEventEach) {
    QUdpSocket echo;
    ASSERT_TRUE(echo.bind(QHostAddress::LocalHost, 0));
    QObject::connect(&echo, &QUdpSocket::readyRead, [&] {
        while (echo.hasPendingDatagrams()) {
            const QNetworkDatagram d = echo.receiveDatagram();
            echo.writeDatagram(d.data(), d.senderAddress(), static_cast<quint16>(d.senderPort()));
        }
    });
    for (const QString &host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        SocketControl sock(SocketControl::ProtocolKind::Udp);
        Recorder rec(sock);
        sock.setRemoteHost(host);
        sock.setRemotePort(echo.localPort());
        sock.SendData(QByteArray("first\xff", 6));
        sock.SendData(QByteArray("second"));
        EXPECT_EQ(sock.State(), 1);
        ASSERT_TRUE(spinUntil([&] { return rec.events.size() >= 2; }, 5s)) << host.toStdString();
        spinUntil([] { return false; }, 50ms);
        EXPECT_EQ(rec.events, (QStringList{"DataArrival 6", "DataArrival 6"})) << host.toStdString();
        EXPECT_EQ(sock.GetData(), QString::fromLatin1("first\xff", 6));
        EXPECT_EQ(sock.GetData(), "second");
        sock.Close();
        EXPECT_EQ(sock.State(), 0);
    }
}

TEST(SocketControl, UdpToANameThatNeverResolvesIsHostNotFound) {
    SocketControl sock(SocketControl::ProtocolKind::Udp);
    Recorder rec(sock);
    sock.setRemoteHost("printer.Example.INVALID");
    sock.setRemotePort(9);
    sock.SendData(QByteArray("x"));
    EXPECT_TRUE(rec.events.isEmpty());  // reported from the event loop
    ASSERT_TRUE(spinUntil([&] { return !rec.events.isEmpty(); }, 5s));
    spinUntil([] { return false; }, 50ms);
    EXPECT_EQ(rec.events, QStringList{"Error 11001"});
    EXPECT_EQ(sock.State(), 1);
}

// A datagram the routes refuse fails at the call, once: no second report
// follows from the event loop.
TEST(SocketControl, UdpSendTheRoutesRefuseIsReportedOnceAtTheCall) {
    test::NetNs net;  // holds the unreachable route over the test range
    SocketControl sock(SocketControl::ProtocolKind::Udp);
    Recorder rec(sock);
    sock.setRemoteHost("10.77.255.9");
    sock.setRemotePort(161);
    sock.SendData(QByteArray("x"));
    EXPECT_EQ(rec.events, QStringList{"Error 10065"});
    spinUntil([] { return false; }, 50ms);
    EXPECT_EQ(rec.events, QStringList{"Error 10065"});
}

// A datagram from anyone but the peer last written to (another port, another
// program) is not taken for the peer's reply.
TEST(SocketControl, UdpHearsOnlyThePeerItTalksTo) {
    QUdpSocket peer;
    QUdpSocket stranger;
    ASSERT_TRUE(peer.bind(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(stranger.bind(QHostAddress::LocalHost, 0));
    SocketControl sock(SocketControl::ProtocolKind::Udp);
    Recorder rec(sock);
    sock.setRemoteHost("127.0.0.1");
    sock.setRemotePort(peer.localPort());
    sock.SendData(QByteArray("request"));
    ASSERT_TRUE(spinUntil([&] { return peer.hasPendingDatagrams(); }, 5s));
    const QNetworkDatagram request = peer.receiveDatagram();
    const quint16 ours = static_cast<quint16>(request.senderPort());
    stranger.writeDatagram(QByteArray("forged"), QHostAddress::LocalHost, ours);
    spinUntil([] { return false; }, 100ms);
    EXPECT_TRUE(rec.events.isEmpty());
    peer.writeDatagram(QByteArray("reply"), QHostAddress::LocalHost, ours);
    ASSERT_TRUE(spinUntil([&] { return !rec.events.isEmpty(); }, 5s));
    EXPECT_EQ(rec.events, QStringList{"DataArrival 5"});
    EXPECT_EQ(sock.GetData(), "reply");
}

// A walk asks again and again on one control: every reply is heard, not only
// the first.
TEST(SocketControl, UdpHearsTheReplyOfEveryRequest) {
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress::LocalHost, 0));
    SocketControl sock(SocketControl::ProtocolKind::Udp);
    Recorder rec(sock);
    sock.setRemoteHost("127.0.0.1");
    sock.setRemotePort(peer.localPort());
    for (int round = 1; round <= 3; ++round) {
        sock.SendData(QByteArray("request"));
        ASSERT_TRUE(spinUntil([&] { return peer.hasPendingDatagrams(); }, 5s));
        const QNetworkDatagram request = peer.receiveDatagram();
        peer.writeDatagram(QByteArray("reply"), QHostAddress::LocalHost,
                           static_cast<quint16>(request.senderPort()));
        ASSERT_TRUE(spinUntil([&] { return rec.events.size() == round; }, 2s)) << round;
        EXPECT_EQ(sock.GetData(), "reply") << round;
    }
}

// A peer that sends every datagram back where it came from, and keeps what
// it heard and from where.
struct UdpEcho {
    QUdpSocket socket;
    QList<QNetworkDatagram> heard;
    explicit UdpEcho(const QHostAddress &at, quint16 port = 0) {
        if (!socket.bind(at, port)) {
            throw std::runtime_error("UdpEcho: cannot bind " + at.toString().toStdString());
        }
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = socket.receiveDatagram();
                heard << d;
                socket.writeDatagram(d.data(), d.senderAddress(), static_cast<quint16>(d.senderPort()));
            }
        });
    }
    int port() const { return socket.localPort(); }
};

int freeUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::Any, 0);
    return probe.localPort();
}

// One control talks to IPv4 and IPv6 peers in turn, by literal (with or
// without brackets, IPv4 also in its IPv4-mapped form) and by name, from one
// local port throughout; an IPv4 peer hears an IPv4 datagram, exactly the
// bytes sent. (A name with only an IPv6 address is asked of the SNMP agent in
// its namespace: the hosts file gives "::1" to IPv4 queries as 127.0.0.1.)
TEST(SocketControl, UdpTalksToIPv4AndIPv6PeersInTurnFromOneLocalPort) {
    UdpEcho v4(QHostAddress::LocalHost);
    UdpEcho v6(QHostAddress::LocalHostIPv6);
    const struct {
        QString host;
        UdpEcho *peer;
    } cases[] = {
        {"127.0.0.1", &v4}, {"::1", &v6},      {"[::1]", &v6},     {"::ffff:127.0.0.1", &v4},
        {"localhost", &v4}, {"[0:0::1]", &v6}, {"127.0.0.1", &v4},
    };
    const int local = freeUdpPort();
    SocketControl sock(SocketControl::ProtocolKind::Udp);
    Recorder rec(sock);
    sock.setLocalPort(local);
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        ++round;
        const QByteArray ask = QByteArray("ask\x00\xff", 5) + QByteArray::number(round);
        const qsizetype heardBefore = c.peer->heard.size();
        sock.setRemoteHost(c.host);
        sock.setRemotePort(c.peer->port());
        sock.SendData(ask);
        ASSERT_TRUE(spinUntil([&] { return rec.events.size() == round; }, 5s));
        EXPECT_EQ(rec.events.last(), QStringLiteral("DataArrival %1").arg(ask.size()));
        EXPECT_EQ(sock.GetBytes(), ask);
        ASSERT_EQ(c.peer->heard.size(), heardBefore + 1);
        const QNetworkDatagram &d = c.peer->heard.last();
        EXPECT_EQ(d.data(), ask);
        EXPECT_EQ(d.senderPort(), local);
        EXPECT_EQ(d.senderAddress(), c.peer == &v4 ? QHostAddress(QHostAddress::LocalHost)
                                                   : QHostAddress(QHostAddress::LocalHostIPv6));
    }
    EXPECT_EQ(sock.State(), 1);
    EXPECT_EQ(sock.ForeignDatagrams(), 0u);
}

// Only the peer last written to may answer, in either family: the same port
// number on the other family's loopback, another port of the same address,
// and an IPv4 peer's address in its other form counts as that peer.
TEST(SocketControl, UdpHearsOnlyThePeerItTalksToInEitherFamily) {
    const int port = freeUdpPort();
    const struct {
        const char *what;
        QString host;
        QHostAddress peerAt;
        QHostAddress strangerAt;
        bool samePort;  // the stranger has the peer's port number
    } cases[] = {
        {"IPv6 peer, IPv4 stranger on its port number", "::1", QHostAddress(QHostAddress::LocalHostIPv6),
         QHostAddress(QHostAddress::LocalHost), true},
        {"IPv6 peer, another port of its address", "[::1]", QHostAddress(QHostAddress::LocalHostIPv6),
         QHostAddress(QHostAddress::LocalHostIPv6), false},
        {"IPv4 peer, IPv6 stranger on its port number", "127.0.0.1", QHostAddress(QHostAddress::LocalHost),
         QHostAddress(QHostAddress::LocalHostIPv6), true},
        {"IPv4 peer written IPv4-mapped, IPv6 stranger on its port number", "::ffff:127.0.0.1",
         QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QUdpSocket peer;
        QUdpSocket stranger;
        ASSERT_TRUE(peer.bind(c.peerAt, static_cast<quint16>(port)));
        ASSERT_TRUE(stranger.bind(c.strangerAt, c.samePort ? static_cast<quint16>(port) : 0));
        SocketControl sock(SocketControl::ProtocolKind::Udp);
        Recorder rec(sock);
        sock.setRemoteHost(c.host);
        sock.setRemotePort(port);
        sock.SendData(QByteArray("request"));
        ASSERT_TRUE(spinUntil([&] { return peer.hasPendingDatagrams(); }, 5s));
        const QNetworkDatagram request = peer.receiveDatagram();
        const auto ours = static_cast<quint16>(request.senderPort());
        // The stranger writes to the control over its own family's loopback.
        stranger.writeDatagram(QByteArray("forged"), c.strangerAt, ours);
        ASSERT_TRUE(spinUntil([&] { return sock.ForeignDatagrams() == 1; }, 5s));
        spinUntil([] { return false; }, 100ms);
        EXPECT_TRUE(rec.events.isEmpty());
        peer.writeDatagram(QByteArray("reply"), request.senderAddress(), ours);
        ASSERT_TRUE(spinUntil([&] { return !rec.events.isEmpty(); }, 5s));
        EXPECT_EQ(rec.events, QStringList{"DataArrival 5"});
        EXPECT_EQ(sock.GetData(), "reply");
    }
}

// Where the system has no IPv6 (a namespace with IPv6 disabled), or the port
// is held for IPv6 alone, IPv4 goes on as before and an IPv6 peer is refused
// at the send, once.
TEST(SocketControl, UdpWithoutIPv6KeepsIPv4AndRefusesIPv6AtTheSend) {
    test::NetNs net;
    const QString noV6 = net.addNamespace();
    net.sysctl(noV6, QStringLiteral("net.ipv6.conf.all.disable_ipv6"), QStringLiteral("1"));
    net.sysctl(noV6, QStringLiteral("net.ipv6.conf.default.disable_ipv6"), QStringLiteral("1"));
    ASSERT_FALSE(net.exec(noV6, {"ip", "-6", "addr", "show"}).contains(QLatin1String("inet6")));

    const auto exchange = [](SocketControl &sock, Recorder &rec, UdpEcho &echo) {
        const qsizetype before = rec.events.size();
        sock.setRemoteHost(QStringLiteral("127.0.0.1"));
        sock.setRemotePort(echo.port());
        sock.SendData(QByteArray("ask"));
        ASSERT_TRUE(spinUntil([&] { return rec.events.size() > before; }, 5s));
        EXPECT_EQ(rec.events.mid(before), QStringList{"DataArrival 3"});
        EXPECT_EQ(sock.GetData(), "ask");
        ASSERT_FALSE(echo.heard.isEmpty());
    };
    const auto refusesIPv6 = [](SocketControl &sock, Recorder &rec) {
        const qsizetype before = rec.events.size();
        sock.setRemoteHost(QStringLiteral("::1"));
        sock.setRemotePort(9);
        sock.SendData(QByteArray("ask"));
        ASSERT_EQ(rec.events.size(), before + 1);
        EXPECT_TRUE(rec.events.last().startsWith(QLatin1String("Error "))) << rec.events.last().toStdString();
        spinUntil([] { return false; }, 50ms);
        EXPECT_EQ(rec.events.size(), before + 1);
    };

    {
        SCOPED_TRACE("IPv6 disabled");
        std::unique_ptr<UdpEcho> echo;
        SocketControl sock(SocketControl::ProtocolKind::Udp);
        Recorder rec(sock);
        net.inNamespace(noV6, [&] {
            echo = std::make_unique<UdpEcho>(QHostAddress::LocalHost);
            sock.Connect();  // the socket is made inside the namespace
        });
        EXPECT_EQ(sock.State(), 1);
        exchange(sock, rec, *echo);
        refusesIPv6(sock, rec);
        exchange(sock, rec, *echo);
    }
    {
        SCOPED_TRACE("the port held for IPv6 alone");
        const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        const int on = 1;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        sockaddr_in6 any{};
        any.sin6_family = AF_INET6;
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&any), sizeof any), 0);
        socklen_t length = sizeof any;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&any), &length);
        const int held = ntohs(any.sin6_port);
        UdpEcho echo(QHostAddress::LocalHost);
        SocketControl sock(SocketControl::ProtocolKind::Udp);
        Recorder rec(sock);
        sock.setLocalPort(held);
        exchange(sock, rec, echo);
        EXPECT_EQ(echo.heard.last().senderPort(), held);
        refusesIPv6(sock, rec);
        ::close(fd);
    }
}

// Makes the calling thread's socket(AF_INET6, ...) fail as on a system
// built without IPv6 (EAFNOSUPPORT); everything else goes on.
bool refuseIPv6Sockets() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_INET6, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EAFNOSUPPORT & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// On a system without IPv6 sockets at all the control is an IPv4 socket as
// it always was: IPv4 peers answer, an IPv6 peer is refused at the send. The
// system is played in a process of its own (the refusal cannot be undone).
TEST(SocketControlDeathTest, UdpOnASystemWithoutIPv6SocketsKeepsIPv4) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!refuseIPv6Sockets() || ::socket(AF_INET6, SOCK_DGRAM, 0) >= 0 || errno != EAFNOSUPPORT) {
                std::fprintf(stderr, "cannot refuse IPv6 sockets\n");
                std::_Exit(2);
            }
            UdpEcho echo(QHostAddress::LocalHost);
            SocketControl sock(SocketControl::ProtocolKind::Udp);
            Recorder rec(sock);
            sock.setRemoteHost(QStringLiteral("127.0.0.1"));
            sock.setRemotePort(echo.port());
            sock.SendData(QByteArray("ask"));
            const bool answered = spinUntil([&] { return !rec.events.isEmpty(); }, 5s) &&
                                  rec.events == QStringList{"DataArrival 3"} && sock.GetData() == "ask";
            sock.setRemoteHost(QStringLiteral("::1"));
            sock.SendData(QByteArray("ask"));
            const bool refused = rec.events.size() == 2 && rec.events[1].startsWith(QLatin1String("Error "));
            std::fprintf(stderr, "%s %s: %s\n", answered ? "IPv4 answered" : "IPv4 silent",
                         refused ? "IPv6 refused" : "IPv6 not refused", qPrintable(rec.events.join(", ")));
            std::_Exit(answered && refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "IPv4 answered IPv6 refused");
}

}  // namespace
}  // namespace kox
