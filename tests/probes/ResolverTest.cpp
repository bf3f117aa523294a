#include "common/SimClock.h"
#include "common/SystemClock.h"
#include "probes/DottedAddress.h"
#include "probes/Resolver.h"
#include "support/Await.h"
#include "support/EventLoop.h"
#include "support/HostsFile.h"
#include "support/Ipv6Net.h"
#include "support/NetNs.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kox {
namespace {

using namespace std::chrono_literals;
using test::NetNs;
using test::spinUntil;
using test::storeInto;

template <typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds limit = 10s) {
    std::optional<T> result;
    auto keeper = storeInto(std::move(task), &result);
    EXPECT_TRUE(spinUntil([&] { return result.has_value(); }, limit));
    return result.value_or(T{});
}

TEST(Resolver, ForwardLookupGivesTheFirstAddressOrNothing) {
    const struct {
        const char *name;
        const char *address;
    } cases[] = {
        {"localhost", "127.0.0.1"},           {"127.0.0.1", "127.0.0.1"},
        {"10.77.200.1", "10.77.200.1"},  // a dotted address stands for itself
        {"no-such-host.korvane.invalid", ""}, {"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(await(GetIPFromHostName(c.name)), c.address) << c.name;
        EXPECT_EQ(await(ResolveHostAddress(c.name)), c.address) << c.name;
    }
}

// What needs no query is answered before the call returns: no hop to the
// lookup thread, no wait for the event loop.
TEST(Resolver, DottedAddressesAndImpossibleNamesAnswerWithoutSuspending) {
    const struct {
        const char *name;
        const char *address;
    } cases[] = {
        {"10.77.200.1", "10.77.200.1"},
        {"127.0.0.1", "127.0.0.1"},
        {"host.invalid", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        std::optional<QString> result;
        auto keeper = storeInto(GetIPFromHostName(c.name), &result);
        EXPECT_EQ(result, QString::fromLatin1(c.address)) << c.name;
    }
    // A real name does wait for its answer.
    std::optional<QString> result;
    auto keeper = storeInto(GetIPFromHostName("localhost"), &result);
    EXPECT_FALSE(result);
    EXPECT_TRUE(spinUntil([&] { return result.has_value(); }, 10s));
}

TEST(Resolver, ReverseLookup) {
    EXPECT_EQ(await(GetHostNameFromIP("127.0.0.1")), "localhost");
    // Not a dotted address: answered at once, before any lookup could run.
    for (const char *text : {"localhost", "", "999.1.1.1", "255.255.255.255"}) {
        std::optional<QString> result;
        auto keeper = storeInto(GetHostNameFromIP(text), &result);
        EXPECT_EQ(result, QString()) << text;
    }
}

TEST(MacAddress, VethPeerGivesItsLinkAddress) {
    NetNs net;
    const auto peer = net.addPeer();
    SystemClock clock;
    const auto mac = await(GetMacAddress(clock, peer.address, "-"));
    ASSERT_TRUE(mac);
    EXPECT_EQ(*mac, net.macOf(peer.ns, peer.link.farIf).toUpper().replace(':', '-'));
    EXPECT_TRUE(QRegularExpression("^([0-9A-F]{2}-){5}[0-9A-F]{2}$").match(*mac).hasMatch())
        << mac->toStdString();
}

TEST(MacAddress, NonNeighboursFailAtOnce) {
    NetNs net;
    const auto chain = net.addRouterChain();
    SimClock clock;  // nothing here may wait
    for (const QString &address : {QString("0"), QString("127.0.0.1"), QString("localhost"), QString(""),
                                   chain.l1.nearAddress,       // this host's own address
                                   chain.target,               // behind a router
                                   QString("10.77.255.9")}) {  // no route at all
        std::optional<std::optional<QString>> result;
        auto keeper = storeInto(GetMacAddress(clock, address, "-"), &result);
        ASSERT_TRUE(result) << address.toStdString();
        EXPECT_FALSE(*result) << address.toStdString();
    }
}

TEST(MacAddress, SilentAddressOnTheLinkFailsWhenTheWaitEnds) {
    NetNs net;
    const auto peer = net.addPeer();
    SimClock clock;
    std::optional<std::optional<QString>> result;
    const QString unassigned = peer.address.chopped(1) + "7";
    auto keeper = storeInto(GetMacAddress(clock, unassigned, "-", 1500ms), &result);
    EXPECT_FALSE(test::runSimUntil(
        clock, [&] { return result.has_value(); }, 1490ms, 10ms));
    ASSERT_TRUE(test::runSimUntil(
        clock, [&] { return result.has_value(); }, 20ms, 10ms));
    EXPECT_FALSE(*result);
}

// IPv6 neighbours come from the kernel's IPv6 neighbour table; what can
// have no entry there fails at once, as over IPv4.
TEST(MacAddress, IPv6PeerGivesItsLinkAddressNonNeighboursFailAtOnce) {
    NetNs net;
    const QString origin = net.addNamespace();
    const auto peer = test::addIpv6Peer(net, origin);
    const auto route = test::addIpv6RouterChain(net, origin);
    net.inNamespace(origin, [&] {
        SystemClock clock;
        const auto mac = await(GetMacAddress(clock, "[" + peer.address6 + "]", "-"));
        EXPECT_EQ(mac, net.macOf(peer.ns, peer.link.farIf).toUpper().replace(':', '-'));

        SimClock sim;  // nothing here may wait
        for (const QString &address : {QString("::1"), QString("::"), QString("ff02::1"),
                                       route.originAddress,         // this host's own address
                                       route.target,                // behind a router
                                       QString("fd77:ffff::9")}) {  // no route at all
            std::optional<std::optional<QString>> result;
            auto keeper = storeInto(GetMacAddress(sim, address, "-"), &result);
            ASSERT_TRUE(result) << address.toStdString();
            EXPECT_FALSE(*result) << address.toStdString();
        }
    });
}

TEST(MacAddress, SilentIPv6AddressOnTheLinkFailsWhenTheWaitEnds) {
    NetNs net;
    const QString origin = net.addNamespace();
    const auto peer = test::addIpv6Peer(net, origin);
    net.inNamespace(origin, [&] {
        SimClock clock;
        std::optional<std::optional<QString>> result;
        const QString unassigned = peer.address6.chopped(1) + "7";
        auto keeper = storeInto(GetMacAddress(clock, unassigned, "-", 1500ms), &result);
        EXPECT_FALSE(test::runSimUntil(
            clock, [&] { return result.has_value(); }, 1490ms, 10ms));
        ASSERT_TRUE(test::runSimUntil(
            clock, [&] { return result.has_value(); }, 20ms, 10ms));
        EXPECT_FALSE(*result);
    });
}

}  // namespace
}  // namespace kox

namespace kox {
namespace {

TEST(Resolver, ReservedInvalidNamesFailWithoutAQuery) {
    const struct {
        const char *name;
        bool reserved;
    } cases[] = {
        {"invalid", true},
        {"x.invalid", true},
        {"No-Such.Host.INVALID", true},
        {"host.invalid.", true},
        {"invalid.example", false},
        {"myinvalid", false},
        {"localhost", false},
        {"", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isReservedInvalidName(QString::fromLatin1(c.name)), c.reserved) << c.name;
    }
}

}  // namespace
}  // namespace kox

namespace kox {
namespace {

using namespace std::chrono_literals;

template <typename T>
T awaitLookup(QCoro::Task<T> task) {
    std::optional<T> result;
    auto keeper = test::storeInto(std::move(task), &result);
    EXPECT_TRUE(test::spinUntil([&] { return result.has_value(); }, 10s));
    return result.value_or(T{});
}

TEST(HostAddress, LiteralsAreThemselvesAndOtherTextIsNoAddress) {
    const struct {
        const char *text;
        const char *address;  // "" when the text is no literal
    } cases[] = {
        {"192.168.1.20", "192.168.1.20"},
        {"::1", "::1"},
        {"[::1]", "::1"},
        {"FD00:0:0::0A", "fd00::a"},
        {"fd00::1%lo", "fd00::1%lo"},
        {"[fe80::1%1]", "fe80::1%1"},  // an index of an interface of this host
        {"::ffff:10.1.2.3", "10.1.2.3"},
        {"fe80::1%no-such-if0", ""},
        {"fe80::1%", ""},
        {"[::1", ""},
        {"fd00::1::2", ""},
        {"fd00::g", ""},
        {"127.1", ""},
        {"localhost", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        const auto address = parseAddressLiteral(QString::fromLatin1(c.text));
        EXPECT_EQ(address ? addressText(*address) : QString(), QString::fromLatin1(c.address)) << c.text;
    }
}

TEST(HostAddress, SocketAddressesGoBothWays) {
    for (const char *text : {"10.1.2.3", "fd00::5", "fe80::9%lo"}) {
        const QHostAddress address = *parseAddressLiteral(QString::fromLatin1(text));
        sockaddr_storage storage{};
        const socklen_t length = toSockaddr(address, 161, storage);
        ASSERT_GT(length, 0u) << text;
        const auto back = fromSockaddr(reinterpret_cast<const sockaddr *>(&storage), length);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(addressText(*back), QString::fromLatin1(text));
    }
}

// One hosts-file name with both records, and one of each family alone, under
// every value of the setting.
TEST(Resolver, FamilyOrderDecidesWhatANameResolvesTo) {
    const QString hosts = QStringLiteral(
        "127.0.0.1 localhost\n"
        "127.0.0.77 both.kox.test v4.kox.test\n"
        "fd00:77::77 both.kox.test v6.kox.test\n");
    const struct {
        int setting;
        const char *both, *v4, *v6;
    } cases[] = {
        {0, "127.0.0.77", "127.0.0.77", "fd00:77::77"},
        {1, "fd00:77::77", "127.0.0.77", "fd00:77::77"},
        {4, "127.0.0.77", "127.0.0.77", ""},
        {6, "fd00:77::77", "", "fd00:77::77"},
        {5, "127.0.0.77", "127.0.0.77", "fd00:77::77"},  // an unknown value is the default
    };
    // The hosts file above makes v4.kox.test IPv4-only and v6.kox.test
    // IPv6-only: the second name on a line is an alias of that address alone.
    test::withHostsFile(hosts, [&] {
        for (const auto &c : cases) {
            setAddrFamily(addrFamilyFromSetting(c.setting));
            EXPECT_EQ(awaitLookup(GetIPFromHostName("both.kox.test")), c.both) << c.setting;
            EXPECT_EQ(awaitLookup(GetIPFromHostName("v4.kox.test")), c.v4) << c.setting;
            EXPECT_EQ(awaitLookup(GetIPFromHostName("v6.kox.test")), c.v6) << c.setting;
            // A literal is itself under every order.
            EXPECT_EQ(awaitLookup(GetIPFromHostName("fd00::9")), "fd00::9") << c.setting;
            EXPECT_EQ(awaitLookup(GetIPFromHostName("127.0.0.9")), "127.0.0.9") << c.setting;
        }
        setAddrFamily(AddrFamily::V4First);
        EXPECT_EQ(awaitLookup(GetHostNameFromIP("fd00:77::77")), "both.kox.test");
        EXPECT_EQ(awaitLookup(GetHostNameFromIP("[fd00:77::77]")), "both.kox.test");
    });
}

}  // namespace
}  // namespace kox
