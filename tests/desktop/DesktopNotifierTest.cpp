#include "desktop/DesktopNotifier.h"
#include "support/EventLoop.h"
#include "support/NotificationBus.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace kox {
namespace {

struct Shown {
    QString title, text;
};

// A notifier on `connection`, with a fallback that records what it was asked
// to show and answers `fallbackShows`.
struct NotifierRig {
    NotifierRig(std::function<QDBusConnection()> connection, bool fallbackShows)
        : notifier(std::move(connection)) {
        notifier.setFallback([this, fallbackShows](const QString &title, const QString &text) {
            fallbacks.push_back({title, text});
            return fallbackShows;
        });
        QObject::connect(&notifier, &DesktopNotifier::shown,
                         [this](DesktopNotifier::Way w) { ways.push_back(w); });
    }
    DesktopNotifier notifier;
    std::vector<Shown> fallbacks;
    std::vector<DesktopNotifier::Way> ways;
};

TEST(DesktopNotifier, NoticeGoesToTheServiceAndOnlyAClickOnItIsReported) {
    test::NotificationBus bus;
    ASSERT_TRUE(bus.isReady()) << bus.startError().toStdString();
    NotifierRig rig([&bus] { return bus.connection(); }, true);
    QSignalSpy clicks(&rig.notifier, &DesktopNotifier::clicked);

    rig.notifier.notify(QStringLiteral("Korvane-OX"),
                        QStringLiteral("Korvane Error Notification\n127.0.0.2"));
    ASSERT_TRUE(test::spinUntil([&] { return !rig.ways.empty(); }));
    ASSERT_EQ(bus.notices().size(), 1);
    const QJsonObject notice = bus.notices().at(0);
    EXPECT_EQ(notice.value(QStringLiteral("app")).toString(), QStringLiteral("Korvane-OX"));
    EXPECT_EQ(notice.value(QStringLiteral("summary")).toString(), QStringLiteral("Korvane-OX"));
    EXPECT_EQ(notice.value(QStringLiteral("body")).toString(),
              QStringLiteral("Korvane Error Notification\n127.0.0.2"));
    EXPECT_EQ(notice.value(QStringLiteral("actions")).toArray().at(0).toString(), QStringLiteral("default"));
    EXPECT_EQ(rig.ways, std::vector{DesktopNotifier::Way::Service});
    EXPECT_TRUE(rig.fallbacks.empty());
    EXPECT_EQ(rig.notifier.openNotices(), 1);

    // Another program's notice and another action are not ours; the signals
    // arrive in order, so the last click has been seen when the count moves.
    const uint id = static_cast<uint>(notice.value(QStringLiteral("id")).toInt());
    bus.click(id + 100);
    bus.click(id, QStringLiteral("other"));
    bus.click(id);
    ASSERT_TRUE(test::spinUntil([&] { return clicks.size() >= 1; }));
    test::spinUntil([] { return false; }, 100ms);
    EXPECT_EQ(clicks.size(), 1);
}

struct FallbackCase {
    const char *name;
    bool bus;  // a bus, but no notification service on it
    bool fallbackShows;
    DesktopNotifier::Way way;
    friend void PrintTo(const FallbackCase &c, std::ostream *os) { *os << c.name; }
};

class NoService : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(NoService, FallbackShowsTheNoticeOrItIsDropped) {
    const FallbackCase &c = GetParam();
    std::optional<test::NotificationBus> bus;
    if (c.bus) {
        bus.emplace(false);
        ASSERT_TRUE(bus->isReady()) << bus->startError().toStdString();
    }
    const auto connection = [&bus] {
        return bus ? bus->connection()
                   : QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/kox-bus"),
                                                   QStringLiteral("kox-no-bus"));
    };
    NotifierRig rig(connection, c.fallbackShows);
    rig.notifier.notify(QStringLiteral("Korvane-OX"), QStringLiteral("Korvane Recovery Notification\nhost"));
    ASSERT_TRUE(test::spinUntil([&] { return !rig.ways.empty(); }, 15s));
    EXPECT_EQ(rig.ways, std::vector{c.way});
    ASSERT_EQ(rig.fallbacks.size(), 1u);
    EXPECT_EQ(rig.fallbacks.at(0).title, QStringLiteral("Korvane-OX"));
    EXPECT_EQ(rig.fallbacks.at(0).text, QStringLiteral("Korvane Recovery Notification\nhost"));
    if (!c.bus) {
        QDBusConnection::disconnectFromBus(QStringLiteral("kox-no-bus"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    DesktopNotifier, NoService,
    ::testing::Values(FallbackCase{"BusWithoutService", true, true, DesktopNotifier::Way::Fallback},
                      FallbackCase{"NeitherServiceNorTray", true, false, DesktopNotifier::Way::Dropped},
                      FallbackCase{"NoBusAtAll", false, true, DesktopNotifier::Way::Fallback}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DesktopNotifier, WithoutFallbackNothingFails) {
    test::NotificationBus bus(false);
    ASSERT_TRUE(bus.isReady()) << bus.startError().toStdString();
    DesktopNotifier notifier([&bus] { return bus.connection(); });
    std::optional<DesktopNotifier::Way> way;
    QObject::connect(&notifier, &DesktopNotifier::shown, [&](DesktopNotifier::Way w) { way = w; });
    notifier.notify(QStringLiteral("Korvane-OX"), QStringLiteral("text"));
    ASSERT_TRUE(test::spinUntil([&] { return way.has_value(); }));
    EXPECT_EQ(*way, DesktopNotifier::Way::Dropped);
}

}  // namespace
}  // namespace kox
