#include "snmp/SnmpSession.h"

#include "common/RunSource.h"
#include "common/SimClock.h"
#include "probes/SocketControl.h"
#include "snmp/SnmpOid.h"
#include "support/Await.h"
#include "support/EventLoop.h"
#include "support/NetNs.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace kox {
namespace {

using namespace std::chrono_literals;

// A UDP socket in a namespace, bound there; what it hears is kept.
struct NsSocket {
    QUdpSocket socket;
    QList<QNetworkDatagram> heard;
    NsSocket(test::NetNs &net, const QString &ns, const QString &address, quint16 port) {
        bool bound = false;
        net.inNamespace(ns, [&] { bound = socket.bind(QHostAddress(address), port); });
        if (!bound) {
            throw std::runtime_error("NsSocket: cannot bind " + address.toStdString());
        }
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams()) {
                heard << socket.receiveDatagram();
            }
        });
    }
};

// Only the agent the request went to may answer over IPv6 too: a
// well-formed reply with the request-id in flight from another port of its
// address, from another address of its host, or from its host's IPv4 address
// on the SNMP port is dropped and counted, and the request goes on waiting
// for the agent's own reply.
TEST(SnmpSessionIPv6, OnlyTheAgentAskedMayAnswer) {
    test::NetNs net;
    test::NetNs::Peer peer = net.addPeer();
    net.addIPv6(peer);
    const QString other6 = QStringLiteral("fd77:%1::3").arg(peer.link.k);
    net.exec(peer.ns, {"ip", "-6", "addr", "add", other6 + "/64", "dev", peer.link.farIf, "nodad"});
    NsSocket agent(net, peer.ns, peer.address6, SnmpPort);
    NsSocket otherPort(net, peer.ns, peer.address6, 0);
    NsSocket otherAddress(net, peer.ns, other6, SnmpPort);
    NsSocket ipv4(net, peer.ns, peer.address, SnmpPort);

    for (const QString &host : {peer.address6, QStringLiteral("[%1]").arg(peer.address6)}) {
        SCOPED_TRACE(host.toStdString());
        SimClock sim;
        RunSource runs;
        SnmpSession session(sim);
        int arrived = 0;
        QObject::connect(&session.Winsock2(), &SocketControl::dataArrival, [&] { ++arrived; });
        SnmpRequest request;
        request.Host = host;
        request.Community = QStringLiteral("public");
        request.Oid = QStringLiteral("1.3.6.1.2.1.1.5.0");
        std::optional<SnmpReply> result;
        const qsizetype asked = agent.heard.size();
        auto task = test::storeInto(session.request(request, runs.token()), &result);
        ASSERT_TRUE(test::spinUntil([&] { return agent.heard.size() == asked + 1; }, 5s));
        const QNetworkDatagram &sent = agent.heard.last();
        EXPECT_EQ(sent.senderAddress(), QHostAddress(peer.gateway6));

        SnmpMessage m;
        m.Community = "public";
        m.PduType = SnmpGetResponse;
        m.RequestId = DecodeSnmpResponse(sent.data()).RequestId.value_or(-1);
        m.Oid = *ParseSnmpOid(request.Oid);
        const QByteArray reply = EncodeSnmpMessage(m);
        const quint64 droppedBefore = session.droppedDatagrams();
        int strangers = 0;
        for (NsSocket *stranger : {&otherPort, &otherAddress}) {
            stranger->socket.writeDatagram(reply, sent.senderAddress(),
                                           static_cast<quint16>(sent.senderPort()));
            ++strangers;
        }
        ipv4.socket.writeDatagram(reply, QHostAddress(peer.gateway), static_cast<quint16>(sent.senderPort()));
        ++strangers;
        ASSERT_TRUE(
            test::spinUntil([&] { return session.droppedDatagrams() == droppedBefore + strangers; }, 5s));
        test::spinUntil([] { return false; }, 50ms);
        EXPECT_EQ(arrived, 0);
        EXPECT_FALSE(result.has_value());
        EXPECT_TRUE(session.busy());

        agent.socket.writeDatagram(reply, sent.senderAddress(), static_cast<quint16>(sent.senderPort()));
        ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }, 5s));
        EXPECT_EQ(result->Outcome, SnmpOutcome::Replied);
        EXPECT_EQ(arrived, 1);
        EXPECT_EQ(session.droppedDatagrams(), droppedBefore + strangers);
    }
}

}  // namespace
}  // namespace kox
