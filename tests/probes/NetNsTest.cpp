#include "support/NetNs.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kox::test
