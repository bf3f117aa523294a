#include "tools/discover/AddressWalk.h"
#include "tools/discover/DiscoverRange.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace kox {
namespace {

// prefix + from .. prefix + to
QStringList span(const QString &prefix, int from, int to) {
    QStringList out;
    for (int d = from; d <= to; ++d) {
        out << prefix + QString::number(d);
    }
    return out;
}

QStringList walk(const QString &start, const QString &end) {
    const std::optional<quint32> s = AddressWalk::parse(start);
    const std::optional<quint32> e = AddressWalk::parse(end);
    EXPECT_TRUE(s && e) << start.toStdString() << " " << end.toStdString();
    QStringList out;
    if (!s || !e) {
        return out;
    }
    AddressWalk w(*s, *e);
    while (const std::optional<QString> a = w.next()) {
        out << *a;
        if (out.size() > 70000) {
            ADD_FAILURE() << "walk does not end";
            break;
        }
    }
    return out;
}

TEST(AddressWalk, VisitsTheRangeInOrder) {
    const struct {
        const char *name;
        QString start, end;
        QStringList expected;
    } cases[] = {
        {"one /24 block", "192.168.1.1", "192.168.1.254", span("192.168.1.", 1, 254)},
        {"over a block edge, skipping .0", "192.168.1.250", "192.168.2.3",
         span("192.168.1.", 250, 255) + span("192.168.2.", 1, 3)},
        {"middle blocks from 1 to 255", "10.1.1.254", "10.1.3.1",
         span("10.1.1.", 254, 255) + span("10.1.2.", 1, 255) + QStringList{"10.1.3.1"}},
        {"start and end equal", "10.0.0.7", "10.0.0.7", {"10.0.0.7"}},
        {".0 only as the very first address", "10.1.1.0", "10.1.2.0", span("10.1.1.", 0, 255)},
        {"fourth octet above the end's", "192.168.1.20", "192.168.1.10", {}},
        {"third octet above the end's", "192.168.3.1", "192.168.2.200", {}},
        {"leading zeros are written plainly", "010.001.002.003", "10.1.2.005", span("10.1.2.", 3, 5)},
        {"across the second octet",
         "10.0.255.254",
         "10.1.0.2",
         {"10.0.255.254", "10.0.255.255", "10.1.0.1", "10.1.0.2"}},
        {"across the first octet", "9.255.255.255", "10.0.0.1", {"9.255.255.255", "10.0.0.1"}},
        {"up to the last address",
         "255.255.255.254",
         "255.255.255.255",
         {"255.255.255.254", "255.255.255.255"}},
        {"second octet above the end's", "10.2.0.1", "10.1.9.9", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(walk(c.start, c.end), c.expected);
    }
}

// A range across the second octet is walked without leaving out a block: every
// address from start to end but those ending in 0, in ascending order.
TEST(AddressWalk, RangesAcrossTheSecondOctetLeaveNoBlockOut) {
    const QStringList visited = walk("10.0.5.10", "10.1.3.20");
    ASSERT_FALSE(visited.isEmpty());
    EXPECT_EQ(visited.first(), "10.0.5.10");
    EXPECT_EQ(visited.last(), "10.1.3.20");
    quint32 previous = *AddressWalk::parse(visited.first());
    for (int i = 1; i < visited.size(); ++i) {
        const quint32 a = *AddressWalk::parse(visited.at(i));
        // One step, or two over an address ending in 0.
        const quint32 expected = ((previous + 1) & 0xff) == 0 ? previous + 2 : previous + 1;
        ASSERT_EQ(a, expected) << visited.at(i).toStdString();
        previous = a;
    }
    EXPECT_TRUE(visited.contains("10.0.255.255"));
    EXPECT_TRUE(visited.contains("10.1.0.1"));
    EXPECT_TRUE(visited.contains("10.1.2.128"));
}

TEST(AddressWalk, ReadsTheFourPartsOfAnAddress) {
    const struct {
        QString text;
        std::optional<QString> address;  // nothing: "not a valid address"
    } cases[] = {
        {"192.168.1.7", "192.168.1.7"},  {"192.168.1", std::nullopt},  {"", std::nullopt},
        {"192.168.1.256", std::nullopt}, {"256.0.0.1", std::nullopt},  {"1.2.3.-1", std::nullopt},
        {"1.2.3.255", "1.2.3.255"},      {"a.b.c.d", "0.0.0.0"},    // parts that are not numbers count as 0
        {"1..3.4", "1.0.3.4"},           {"1.2.3.4.5", "1.2.3.4"},  // further parts are ignored
        {"1.2.3.4x", "1.2.3.4"},                                    // the leading number of each part
        {" 7.8.9.10", "7.8.9.10"},       {"1.2.3.999x", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const std::optional<quint32> parsed = AddressWalk::parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.address.has_value());
        if (parsed) {
            EXPECT_EQ(AddressWalk::text(*parsed), *c.address);
        }
    }
}

// The two boxes of a discovery: two IPv4 ends as ever, two IPv6 ends that
// share all but their last 16 bits, and nothing else.
TEST(DiscoverRange, ReadsIPv4AndShortIPv6RangesOnly) {
    using Fault = DiscoverRange::Fault;
    const struct {
        const char *name;
        QString start, end;
        Fault fault;
        QStringList expected;  // the first and last addresses walked, and how many
    } cases[] = {
        {"IPv4 as ever", "10.0.0.1", "10.0.0.3", Fault::None, {"10.0.0.1", "10.0.0.3", "3"}},
        {"IPv4 read leniently as ever",
         "10.0.0.1:80",
         " 10.0.0.2",
         Fault::None,
         {"10.0.0.1", "10.0.0.2", "2"}},
        {"IPv4 start judged first", "10.0.0", "fd77::1", Fault::NotAnAddress, {}},
        {"IPv6", "fd77:5::1", "fd77:5::3", Fault::None, {"fd77:5::1", "fd77:5::3", "3"}},
        {"brackets and upper case",
         "[FD77:5::FFFE]",
         "[fd77:5::ffff]",
         Fault::None,
         {"fd77:5::fffe", "fd77:5::ffff", "2"}},
        {"all of the last 16 bits, the ends included",
         "fd77:5::",
         "fd77:5::ffff",
         Fault::None,
         {"fd77:5::", "fd77:5::ffff", "65536"}},
        {"start above the end", "fd77:5::9", "fd77:5::8", Fault::None, {}},
        {"a zone goes with every address",
         "fe80::1%lo",
         "fe80::3",
         Fault::None,
         {"fe80::1%lo", "fe80::3%lo", "3"}},
        {"17 bits", "fd77:5::ffff", "fd77:5::1:0", Fault::TooWide, {}},
        {"another prefix", "fd77:5::1", "fd77:6::1", Fault::TooWide, {}},
        {"all of IPv6", "::", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", Fault::TooWide, {}},
        {"IPv4 to IPv6", "10.0.0.1", "fd77::1", Fault::MixedFamilies, {}},
        {"IPv6 to IPv4", "fd77::1", "10.0.0.1", Fault::MixedFamilies, {}},
        {"IPv6 to a bad end", "fd77::1", "fd77::x", Fault::NotAnAddress, {}},
        {"a zone that names no interface", "fe80::1%kx-none", "fe80::2", Fault::NotAnAddress, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DiscoverRange range = DiscoverRange::read(c.start, c.end);
        ASSERT_EQ(range.fault, c.fault);
        ASSERT_EQ(range.walk.has_value(), c.fault == Fault::None);
        if (!range.walk) {
            continue;
        }
        QStringList visited;
        while (const std::optional<QString> a = range.walk->next()) {
            visited << *a;
            ASSERT_LE(visited.size(), 65536);
        }
        const QStringList seen =
            visited.isEmpty() ? QStringList{}
                              : QStringList{visited.first(), visited.last(), QString::number(visited.size())};
        EXPECT_EQ(seen, c.expected);
    }
}

}  // namespace
}  // namespace kox
