#include "support/NetNs.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <unistd.h>

namespace kox::test {
namespace {

bool linkExists(const QString &name) {
    return QFile::exists(QStringLiteral("/sys/class/net/") + name);
}

// Two fixtures alive at once (as in two ctest jobs) never share a subnet, the
// peer answers, and teardown leaves no link behind.
TEST(NetNs, SubnetsAreDistinctAndTeardownRemovesLinks) {
    QString firstLink, secondLink;
    {
        NetNs a;
        NetNs b;
        const auto pa = a.addPeer();
        const auto pb = b.addPeer();
        EXPECT_NE(pa.link.subnet, pb.link.subnet);
        firstLink = pa.link.nearIf;
        secondLink = pb.link.nearIf;
        EXPECT_TRUE(linkExists(firstLink));
        a.exec(NetNs::Self, {"ping", "-c", "1", "-W", "2", pa.address});
        a.makeSilent(pa.ns);
        const QString out = a.exec(NetNs::Self, {"ping", "-c", "1", "-W", "1", pa.address}, true);
        EXPECT_TRUE(out.contains(QLatin1String("100% packet loss"))) << out.toStdString();
    }
    EXPECT_FALSE(linkExists(firstLink));
    EXPECT_FALSE(linkExists(secondLink));
}

TEST(NetNs, RouterChainForwardsToTheTarget) {
    NetNs net;
    const auto chain = net.addRouterChain();
    const QString out = net.exec(NetNs::Self, {"ping", "-c", "1", "-W", "2", chain.target});
    EXPECT_TRUE(out.contains(QLatin1String("1 received"))) << out.toStdString();
    const qint64 pid = net.spawn(chain.targetNs, {"sleep", "30"});
    net.stop(pid);
}

TEST(NetNs, NamespacesOfDeadProcessesAreRemoved) {
    qint64 deadPid = 0;
    {
        NetNs net;
        deadPid = net.spawn(NetNs::Self, {"true"});
        net.stop(deadPid);  // reaped: the PID names no process now
    }
    const QString orphan = QStringLiteral("kx%1n0").arg(deadPid);
    QProcess::execute("ip", {"netns", "add", orphan});
    ASSERT_TRUE(QFile::exists("/run/netns/" + orphan));
    NetNs net;
    EXPECT_FALSE(QFile::exists("/run/netns/" + orphan));
}

// A test process killed by a timeout never runs its teardown: what it
// started must end with it, and its namespace goes with the next fixture.
TEST(NetNs, ProcessesAndNamespacesDoNotOutliveAKilledTest) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The dying test runs in a fresh process of this binary: the name of the
    // record it leaves reaches it through the environment.
    const char *const key = "KOX_NETNS_KILLED_RECORD";
    if (!qEnvironmentVariableIsSet(key)) {
        qputenv(key, QStringLiteral("/tmp/korvane-netns-killed-%1").arg(::getpid()).toLatin1());
    }
    const QString record = qEnvironmentVariable(key);
    QFile::remove(record);
    EXPECT_EXIT(
        {
            NetNs net;
            const QString ns = net.addNamespace();
            const qint64 pid = net.spawn(ns, {"sleep", "30"});
            QFile out(record);
            if (out.open(QIODevice::WriteOnly)) {
                out.write(QByteArray::number(pid) + ' ' + ns.toLatin1());
                out.close();
            }
            ::kill(::getpid(), SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    QFile in(record);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QList<QByteArray> fields = in.readAll().split(' ');
    in.close();
    QFile::remove(record);
    ASSERT_EQ(fields.size(), 2);
    const QString stat = QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(fields[0]));
    // Gone, or a zombie waiting for a reaper that is not ours.
    const auto running = [&] {
        QFile f(stat);
        return f.open(QIODevice::ReadOnly) && !f.readAll().contains(") Z ");
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (running() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(running()) << "still running: " << stat.toStdString();
    NetNs next;
    EXPECT_FALSE(QFile::exists("/run/netns/" + QString::fromLatin1(fields[1])));
}

}  // namespace
}  // namespace kox::test
