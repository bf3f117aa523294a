#include "EngineFixture.h"

#include "common/SystemClock.h"
#include "support/EventLoop.h"
#include "support/HostsFile.h"
#include "support/NetNs.h"
#include "support/QtPrinters.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace kox::test {
namespace {

// A listener in a namespace that counts the connections it is offered.
struct CountingListener {
    explicit CountingListener(const QHostAddress &address, quint16 port = 0) {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                ++connections;
                s->deleteLater();
            }
        });
        server.listen(address, port);
    }
    QTcpServer server;
    int connections = 0;
};

// The TCP check of IPv6 hosts in one pass: ::1 (with and without brackets), a
// literal peer in a namespace and a name with only an IPv6 address answer on
// the port; a silent peer fails with the very texts its IPv4 address fails
// with, after the same timeout on both ports.
TEST(TcpIPv6Check, AnswersAndSilenceAreThoseOfIPv4) {
    NetNs net;
    NetNs::Peer peer = net.addPeer();
    net.addIPv6(peer);
    NetNs::Peer silent = net.addPeer();
    net.addIPv6(silent);
    net.makeSilent(silent.ns);

    CountingListener loopback(QHostAddress::LocalHostIPv6);
    ASSERT_TRUE(loopback.server.isListening());
    const quint16 port = loopback.server.serverPort();
    std::unique_ptr<CountingListener> far;
    net.inNamespace(peer.ns,
                    [&] { far = std::make_unique<CountingListener>(QHostAddress(peer.address6), port); });
    ASSERT_TRUE(far->server.isListening());

    SystemClock clock;
    EngineRig rig(clock);
    rig.settings.Ping = QStringLiteral("False");
    rig.settings.Log = QStringLiteral("True");
    rig.settings.PortA = port;
    rig.settings.PortB = port;
    rig.panel.waittime = QStringLiteral("300");
    const QString name = QStringLiteral("aaaa-only.kox.test");
    rig.hosts({{QStringLiteral("::1"), QStringLiteral("loopback")},
               {QStringLiteral("[::1]"), QStringLiteral("bracketed")},
               {peer.address6, QStringLiteral("peer")},
               {name, QStringLiteral("by name")},
               {silent.address6, QStringLiteral("silent v6")},
               {silent.address, QStringLiteral("silent v4")}});

    withHostsFile(peer.address6 + QStringLiteral(" ") + name + QStringLiteral("\n"), [&] {
        rig.startPass();
        ASSERT_TRUE(spinUntil([&] { return rig.outcome.has_value(); }, 30s));
    });
    ASSERT_EQ(*rig.outcome, MonitorEngine::PassOutcome::Completed);
    spinUntil([] { return false; }, 50ms);

    const struct {
        RowColour colour;
        const char *status;
    } expected[] = {
        {RowColour::Green, ". Successful     "}, {RowColour::Green, ". Successful     "},
        {RowColour::Green, ". Successful     "}, {RowColour::Green, ". Successful     "},
        {RowColour::Red, "X No Response    "},   {RowColour::Red, "X No Response    "},
    };
    ASSERT_EQ(rig.log.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const HostRow &row = rig.panel.rows.at(i);
        SCOPED_TRACE(row.Host.toStdString());
        EXPECT_EQ(row.colour, expected[i].colour);
        // Each host has its one entry in the log, whichever order it keeps.
        int entries = 0;
        for (int j = 0; j < rig.log.size(); ++j) {
            const EventRow entry = rig.log.at(j);
            if (entry.Host == row.Host) {
                ++entries;
                EXPECT_EQ(entry.Status, QString::fromLatin1(expected[i].status));
                EXPECT_EQ(entry.Delay, row.colour == RowColour::Red ? QStringLiteral(">300") : row.Delay);
            }
        }
        EXPECT_EQ(entries, 1);
    }
    EXPECT_EQ(rig.panel.rows.at(4).Delay, rig.panel.rows.at(5).Delay);
    EXPECT_EQ(loopback.connections, 2);
    EXPECT_EQ(far->connections, 2);  // the literal and the name, on the first port each
}

}  // namespace
}  // namespace kox::test
