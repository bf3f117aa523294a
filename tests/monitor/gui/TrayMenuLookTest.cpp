#include "monitor/gui/MonitorTray.h"
#include "monitor/gui/frmSysTray.h"
#include "support/ScriptedDialogs.h"

#include <QImage>
#include <QMenu>

#include <gtest/gtest.h>

namespace kox {
namespace {

// The icon's menu as the Monitor window builds it looks like a menu built
// with a plain separator line: nothing of the "-" that asks for the line is
// drawn beside it.
TEST(TrayMenuLook, TheSeparatorIsALineAlone) {
    test::ScriptedDialogs dialogs;
    MonitorTray side(dialogs, nullptr, MonitorTray::Hooks{[] {}, [] {}, [](bool) {}}, [] { return true; });
    side.showInTray(true);
    ASSERT_NE(side.tray(), nullptr);
    QMenu *menu = side.tray()->menu();

    QMenu plain;
    QAction *open = plain.addAction(QStringLiteral("&Open Korvane-OX"));
    plain.addSeparator();
    plain.addAction(QStringLiteral("&Close"));
    plain.setDefaultAction(open);

    ASSERT_EQ(menu->sizeHint(), plain.sizeHint());
    menu->resize(menu->sizeHint());
    plain.resize(plain.sizeHint());
    const QImage drawn = menu->grab().toImage();
    const QImage expected = plain.grab().toImage();
    EXPECT_EQ(drawn, expected);
}

}  // namespace
}  // namespace kox
