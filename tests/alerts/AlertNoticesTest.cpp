#include "alerts/AlertNotices.h"
#include "desktop/Notifier.h"
#include "store/MonitorSettings.h"

#include <QStringList>

#include <gtest/gtest.h>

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
    AlertNotices notices(settings);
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
