#include "probes/IcmpNotice.h"
#include "support/NetNs.h"
#include "support/WithoutRawCapability.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace kox {
namespace {

using test::NetNs;

// A normal user's view, made real: a namespace whose group range leaves our
// group out, and this thread without the raw-socket capability.
TEST(IcmpNotice, SaysOnceWhatIsMissingAndHowToAllowIt) {
    NetNs net;
    const QString closed = net.addNamespace();  // a new namespace's range is "1 0"
    net.inNamespace(closed, [&] {
        test::withoutRawCapability([&] {
            IcmpNotice notice;
            const QString text = notice.take();
            EXPECT_EQ(text, IcmpNotice::text(QCoreApplication::applicationFilePath()));
            for (const char *part :
                 {"X ICMP echo not allowed", "datagram ICMP sockets for your group",
                  "(ping_group_range is 1 0)", "raw-socket capability",
                  R"(sysctl -w net.ipv4.ping_group_range="0 2147483647")", "setcap cap_net_raw+ep "}) {
                EXPECT_TRUE(text.contains(QLatin1String(part))) << part << "\n" << text.toStdString();
            }
            EXPECT_TRUE(text.endsWith(QCoreApplication::applicationFilePath()));
            EXPECT_EQ(notice.take(), QString());   // once
            EXPECT_EQ(IcmpNotice().take(), text);  // a new run says it again
        });
    });
}

// Either way of allowing ICMP alone is enough: nothing is said.
TEST(IcmpNotice, SaysNothingWhileEitherKindOfSocketIsAllowed) {
    NetNs net;
    const QString open = net.addNamespace();
    net.allowPingSockets(open);
    const QString closed = net.addNamespace();
    net.inNamespace(open, [&] {
        test::withoutRawCapability([&] { EXPECT_EQ(IcmpNotice().take(), QString()) << "datagram allowed"; });
    });
    net.inNamespace(closed, [&] { EXPECT_EQ(IcmpNotice().take(), QString()) << "raw capability"; });
}

}  // namespace
}  // namespace kox
