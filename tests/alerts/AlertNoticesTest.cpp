#include "support/EventLoop.h"
#include "support/NotificationBus.h"
#include "support/QtPrinters.h"

#include "alerts/AlertNotices.h"
#include "common/SimClock.h"
#include "desktop/DesktopNotifier.h"
#include "desktop/Notifier.h"
#include "eventlog/EventLog.h"
#include "store/MonitorSettings.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace kox {
namespace {

struct RecordingNotifier final : Notifier {
    QStringList texts;
    void notify(const QString &title, const QString &text) override {
        EXPECT_EQ(title, QStringLiteral("Korvane-OX"));
        texts << text;
    }
};

const QStringList kTwo{QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")};

TEST(AlertNotices, OneNoticePerOccasionAndOneForEachFailure) {
    MonitorSettings settings;
    settings.Notify = 1;
    RecordingNotifier notifier;
    SimClock clock;
    EventLog log(clock);
    AlertNotices notices(settings, log);
    notices.setNotifier(&notifier);

    // Mail and pager both deliver: one notice. The next occasion: mail fails,
    // the pager delivers.
    notices.occasion(kTwo);
    notices.delivered();
    notices.delivered();
    notices.occasion({QStringLiteral("10.0.0.3")});
    notices.failed(QStringLiteral("Email Error Sending"));
    notices.delivered();
    notices.recovered(kTwo, false);
    EXPECT_EQ(notifier.texts,
              (QStringList{
                  QStringLiteral("Korvane Error Notification\n10.0.0.1, 10.0.0.2"),
                  QStringLiteral("Korvane Error Notification: Email Error Sending\n10.0.0.3"),
                  QStringLiteral("Korvane Error Notification\n10.0.0.3"),
                  QStringLiteral("Korvane Recovery Notification: Email Error Sending\n10.0.0.1, 10.0.0.2")}));

    // Off, or without a notifier: nothing, and nothing fails.
    notifier.texts.clear();
    settings.Notify = 0;
    notices.occasion(kTwo);
    notices.delivered();
    notices.recovered(kTwo, true);
    settings.Notify = 1;
    notices.setNotifier(nullptr);
    notices.recovered(kTwo, true);
    EXPECT_TRUE(notifier.texts.isEmpty());
    EXPECT_EQ(log.size(), 0);
}

// An alert's notice through the desktop notifier on a private session bus:
// shown by the notification service or the tray, it leaves no row; with
// neither, the event log says it could not be shown.
TEST(AlertNotices, NoticeShownNowhereLeavesAnEventLogRow) {
    const struct {
        const char *name;
        bool service;
        std::optional<bool> trayShows;  // none: no tray at all
        bool row;
    } cases[] = {
        {"notification service", true, std::nullopt, false},
        {"tray balloon, no service", false, true, false},
        {"tray that cannot show, no service", false, false, true},
        {"neither service nor tray", false, std::nullopt, true},
    };
    for (const auto &c : cases) {
        test::NotificationBus bus(c.service);
        ASSERT_TRUE(bus.isReady()) << bus.startError().toStdString();
        MonitorSettings settings;
        settings.Notify = 1;
        SimClock clock;
        EventLog log(clock);
        DesktopNotifier notifier([&bus] { return bus.connection(); });
        if (c.trayShows) {
            notifier.setFallback([&c](const QString &, const QString &) { return *c.trayShows; });
        }
        std::optional<DesktopNotifier::Way> way;
        QObject::connect(&notifier, &DesktopNotifier::shown, [&way](DesktopNotifier::Way w) { way = w; });
        AlertNotices notices(settings, log);
        notices.setNotifier(&notifier);

        notices.occasion(kTwo);
        notices.failed(QStringLiteral("Email Error Sending"));
        ASSERT_TRUE(test::spinUntil([&] { return way.has_value(); }, 15s)) << c.name;
        if (!c.row) {
            EXPECT_EQ(log.size(), 0) << c.name;
            continue;
        }
        ASSERT_EQ(log.size(), 1) << c.name;
        const EventRow row = log.at(0);
        EXPECT_EQ(row.Status, QStringLiteral("XN Notice Error")) << c.name;
        EXPECT_EQ(row.Host, QStringLiteral("Notice")) << c.name;
        EXPECT_EQ(row.Description,
                  QStringLiteral("Could Not Be Shown: Korvane Error Notification: Email Error Sending"))
            << c.name;
        EXPECT_EQ(row.Delay, QString()) << c.name;
        EXPECT_EQ(row.Icon, 1) << c.name;
    }
}

// Once the notices are gone, or have another notifier, a notice shown nowhere
// is no longer theirs to log.
TEST(AlertNotices, NotifierLeftBehindLogsNothing) {
    test::NotificationBus bus(false);
    ASSERT_TRUE(bus.isReady()) << bus.startError().toStdString();
    MonitorSettings settings;
    settings.Notify = 1;
    SimClock clock;
    EventLog log(clock);
    DesktopNotifier notifier([&bus] { return bus.connection(); });
    std::optional<DesktopNotifier::Way> way;
    QObject::connect(&notifier, &DesktopNotifier::shown, [&way](DesktopNotifier::Way w) { way = w; });
    RecordingNotifier other;
    {
        AlertNotices notices(settings, log);
        notices.setNotifier(&notifier);
        notices.setNotifier(&other);
        notices.setNotifier(&notifier);
        notices.recovered(kTwo, true);
    }
    ASSERT_TRUE(test::spinUntil([&] { return way.has_value(); }, 15s));
    EXPECT_EQ(*way, DesktopNotifier::Way::Dropped);
    EXPECT_EQ(log.size(), 0);
}

TEST(AlertNotices, NamesTheFirstHostsAndCountsTheRest) {
    QStringList seven;
    for (int i = 1; i <= 7; ++i) {
        seven << QStringLiteral("h%1").arg(i);
    }
    EXPECT_EQ(AlertNotices::text(QStringLiteral("S"), seven),
              QStringLiteral("S\nh1, h2, h3, h4, h5 and 2 more"));
    EXPECT_EQ(AlertNotices::text(QStringLiteral("S"), seven.mid(0, 5)),
              QStringLiteral("S\nh1, h2, h3, h4, h5"));
    EXPECT_EQ(AlertNotices::text(QStringLiteral("S"), {}), QStringLiteral("S"));
}

}  // namespace
}  // namespace kox
