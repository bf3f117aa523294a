#include "common/SimClock.h"
#include "common/SystemClock.h"
#include "probes/DottedAddress.h"
#include "probes/Resolver.h"
#include "support/Await.h"
#include "support/EventLoop.h"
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
