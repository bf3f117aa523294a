#include "ApplicationFixture.h"
#include "support/EventLoop.h"
#include "support/NotificationBus.h"

#include "desktop/DesktopNotifier.h"
#include "eventlog/gui/FrmLog.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace kox::test {
namespace {

class DesktopNoticeLink : public ApplicationFixture {};

// A click on the program's desktop notice shows the event log window.
TEST_F(DesktopNoticeLink, ClickOnANoticeShowsTheLogWindow) {
    NotificationBus bus;
    ASSERT_TRUE(bus.isReady()) << bus.startError().toStdString();
    start();
    program->notifier().setBus([&bus] { return bus.connection(); });
    program->notifier().notify(QStringLiteral("Korvane-OX"),
                               QStringLiteral("Korvane Error Notification\nhost"));
    ASSERT_TRUE(spinUntil([&] { return bus.notices().size() == 1; }));
    ASSERT_TRUE(spinUntil([&] { return program->notifier().openNotices() == 1; }));
    const auto logShown = [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<FrmLog *>(w) && w->isVisible()) {
                return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(logShown());
    bus.click(static_cast<uint>(bus.notices().at(0).value(QStringLiteral("id")).toInt()));
    EXPECT_TRUE(spinUntil(logShown));
}

}  // namespace
}  // namespace kox::test
