#include "ApplicationFixture.h"

#include "support/NetNs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

namespace kox::test {
namespace {

using namespace std::chrono_literals;

// The TCP sockets of this network namespace still waiting for an answer to
// their SYN from `address`, as the kernel lists them.
int synSentTo(const QString &address) {
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no /proc/net/tcp";
        return -1;
    }
    // The kernel prints the address in network byte order read as a host number.
    const QString remote = QStringLiteral("%1:").arg(qToBigEndian(QHostAddress(address).toIPv4Address()), 8,
                                                     16, QLatin1Char('0'));
    int count = 0;
    table.readLine();  // the heading
    while (!table.atEnd()) {
        const QStringList fields = QString::fromLatin1(table.readLine()).simplified().split(QLatin1Char(' '));
        if (fields.size() > 3 && fields.at(2).startsWith(remote, Qt::CaseInsensitive) &&
            fields.at(3) == QLatin1String("02")) {
            ++count;
        }
    }
    return count;
}

struct StopCase {
    const char *name;
    const char *run;   // the command that starts the pass
    const char *stop;  // the command that ends it
    friend void PrintTo(const StopCase &c, std::ostream *os) { *os << c.name; }
};

// A TCP pass over hosts in a namespace that drops every packet, stopped while
// it waits on its third host: the pass ends at once with its connection
// attempt closed, the rows it checked keep their new results and log rows,
// the row under test and the one after it show what the pass before left
// there, and nothing more happens afterwards.
class StopPass : public ApplicationFixture, public ::testing::WithParamInterface<StopCase> {
protected:
    void SetUp() override {
        silent = net.addPeer();
        net.makeSilent(silent.ns);
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                s->deleteLater();
            }
        });
        writeHosts({QStringLiteral("127.0.0.1"), silent.address, silent.address, silent.address});
        writeFile(QStringLiteral("Korvane.ini"),
                  QStringLiteral("[Setup]\r\nPing=False\r\nLog=True\r\nRunInt=1\r\nPortA=%1\r\nPortB=%1\r\n")
                      .arg(server.serverPort())
                      .toUtf8());
        start();
    }

    QString status() const { return view->findChild<QLabel *>(QStringLiteral("Text2"))->text(); }
    bool untilStatus(const QString &text, std::chrono::milliseconds limit = 30s) {
        return pacedSimUntil(
            clock, [&] { return status() == text; }, limit);
    }
    QList<HostRow> rows() const {
        QList<HostRow> out;
        for (int row = 0; row < view->hostList().size(); ++row) {
            out << view->hostList().at(row);
        }
        return out;
    }

    NetNs net;
    NetNs::Peer silent;
    QTcpServer server;
};

TEST_P(StopPass, StopEndsAPassAtOnceAndKeepsTheRowsItChecked) {
    const StopCase &c = GetParam();
    // A whole pass first, so that every row has a result from before.
    triggerAction(QStringLiteral("run1"));
    ASSERT_TRUE(untilStatus(QStringLiteral("* Test Completed *"), 60s));
    const QList<HostRow> before = rows();
    ASSERT_EQ(before.size(), 4);
    EXPECT_EQ(before.at(0).colour, RowColour::Green);
    EXPECT_EQ(before.at(3).colour, RowColour::Red);
    ASSERT_EQ(eventLog().size(), 4);
    clock.advance(1min);

    action(QString::fromLatin1(c.run))->trigger();
    ASSERT_TRUE(untilStatus(QStringLiteral("Now Testing Host #3")));
    ASSERT_TRUE(pacedSimUntil(
        clock, [&] { return synSentTo(silent.address) == 1; }, 1s));
    EXPECT_TRUE(action(QString::fromLatin1(c.stop))->isEnabled());

    const Millis stoppedAt = clock.monotonic();
    QElapsedTimer sinceStop;
    sinceStop.start();
    action(QString::fromLatin1(c.stop))->trigger();
    ASSERT_TRUE(spinUntil([&] { return status() == QStringLiteral("* Korvane-OX Waiting *"); }, 1s));
    EXPECT_LT(sinceStop.elapsed(), 1000);
    EXPECT_EQ(clock.monotonic(), stoppedAt);
    EXPECT_EQ(synSentTo(silent.address), 0);
    for (const char *name : {"run1", "Runl", "Tools", "RunS", "RunL", "Setup"}) {
        EXPECT_TRUE(action(QString::fromLatin1(name))->isEnabled()) << name;
    }

    const QList<HostRow> after = rows();
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after.at(0).colour, RowColour::Green);
    EXPECT_EQ(after.at(1).colour, RowColour::Red);
    EXPECT_EQ(after.at(1).Delay, QStringLiteral(">2000"));
    for (int row : {0, 1}) {
        EXPECT_NE(after.at(row).Time, before.at(row).Time) << row;
    }
    for (int row : {2, 3}) {
        EXPECT_EQ(after.at(row).colour, before.at(row).colour) << row;
        EXPECT_EQ(after.at(row).Delay, before.at(row).Delay) << row;
        EXPECT_EQ(after.at(row).Time, before.at(row).Time) << row;
    }
    EXPECT_EQ(ticks(), (QList<bool>{true, true, true, true}));
    ASSERT_EQ(eventLog().size(), 6);
    EXPECT_EQ(eventLog().at(0).Host, silent.address);
    EXPECT_EQ(eventLog().at(1).Host, QStringLiteral("127.0.0.1"));

    // The stopped pass does not come back, nor does the run loop start another.
    fastForwardUntil(
        clock, [] { return false; }, 5min);
    EXPECT_EQ(status(), QStringLiteral("* Korvane-OX Waiting *"));
    EXPECT_EQ(rows().at(2).Time, before.at(2).Time);
    EXPECT_EQ(eventLog().size(), 6);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Stop, StopPass,
                         ::testing::Values(StopCase{"RunOnceByStop", "run1", "Stop"},
                                           StopCase{"RunMonitorByMenuReset", "Runl", "Rest"}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kox::test
