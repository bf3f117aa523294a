#include "monitor/gui/MonitorTray.h"
#include "monitor/gui/frmSysTray.h"
#include "support/EventLoop.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kox {
namespace {

QStringList captions(const QMenu *menu) {
    QStringList out;
    for (const QAction *action : menu->actions()) {
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return out;
}

// Every event the icon raised, in order, as short words.
struct EventRecorder {
    QStringList events;
    explicit EventRecorder(frmSysTray &tray) {
        QObject::connect(&tray, &frmSysTray::SysTrayMouseDown,
                         [this](int b) { events << QStringLiteral("down%1").arg(b); });
        QObject::connect(&tray, &frmSysTray::SysTrayMouseUp,
                         [this](int b) { events << QStringLiteral("up%1").arg(b); });
        QObject::connect(&tray, &frmSysTray::SysTrayMouseMove, [this] { events << QStringLiteral("move"); });
        QObject::connect(&tray, &frmSysTray::SysTrayDoubleClick,
                         [this](int b) { events << QStringLiteral("double%1").arg(b); });
        QObject::connect(&tray, &frmSysTray::MenuClick, [this](int i, const QString &key) {
            events << QStringLiteral("menu%1:%2").arg(i).arg(key);
        });
        QObject::connect(&tray, &frmSysTray::checkMarkWanted, [this] { events << QStringLiteral("check"); });
    }
};

TEST(FrmSysTray, MenuItemsTipAndTheEventsOfEachClick) {
    frmSysTray tray;
    EXPECT_EQ(tray.ToolTip(), QStringLiteral("Network Monitor and testing tools"));
    EXPECT_FALSE(tray.IconHandle().isNull());
    EXPECT_EQ(tray.AddMenuItem(QStringLiteral("&First"), QStringLiteral("one"), false), 0);
    EXPECT_EQ(tray.AddMenuItem(QStringLiteral("-"), QString(), false), 1);
    EXPECT_EQ(tray.AddMenuItem(QStringLiteral("&Third"), QStringLiteral("three"), true), 2);
    EXPECT_EQ(tray.DefaultMenuIndex(), 2);
    EXPECT_EQ(tray.menu()->defaultAction(), tray.menu()->actions().at(2));
    EXPECT_EQ(captions(tray.menu()), (QStringList{"&First", "-", "&Third"}));

    EventRecorder rec(tray);
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        QStringList events;
    };
    // A single click shows nothing; only the left double-click asks for the check mark.
    const QList<Case> cases = {
        {QSystemTrayIcon::Trigger, {"down1", "up1"}},
        {QSystemTrayIcon::Context, {"down2", "up2"}},
        {QSystemTrayIcon::DoubleClick, {"double1", "check"}},
        {QSystemTrayIcon::MiddleClick, {}},
    };
    for (const Case &c : cases) {
        rec.events.clear();
        Q_EMIT tray.trayIcon()->activated(c.reason);
        EXPECT_EQ(rec.events, c.events) << c.reason;
    }
    rec.events.clear();
    tray.mouseEvent(frmSysTray::Mouse::RightDoubleClick);
    tray.mouseEvent(frmSysTray::Mouse::Move);
    EXPECT_EQ(rec.events, (QStringList{"double2", "move"}));

    rec.events.clear();
    tray.menu()->actions().at(2)->trigger();
    EXPECT_TRUE(test::spinUntil([&] { return !rec.events.isEmpty(); }));
    EXPECT_EQ(rec.events, (QStringList{"menu2:three", "check"}));
}

TEST(FrmSysTray, TipIsCutTo63Characters) {
    const QString emoji = QStringLiteral("\U0001F5A5");  // two UTF-16 units
    struct Case {
        QString tip;
        QString shown;
    };
    const QList<Case> cases = {
        {QString(63, 'a'), QString(63, 'a')},
        {QString(64, 'b'), QString(63, 'b')},
        {QString(62, 'c') + emoji, QString(62, 'c')},  // never half a character
        {QStringLiteral("Korvane-OX"), QStringLiteral("Korvane-OX")},
    };
    frmSysTray tray;
    for (const Case &c : cases) {
        tray.setToolTip(c.tip);
        EXPECT_EQ(tray.ToolTip(), c.shown);
        EXPECT_EQ(tray.trayIcon()->toolTip(), c.shown);
    }
}

// The Monitor window's hooks, recorded.
struct MonitorSide {
    int shown = 0;
    int closed = 0;
    QList<bool> checkMarks;
    std::function<void()> onClose = [] {};
    MonitorTray::Hooks hooks() {
        return {[this] { ++shown; },
                [this] {
                    onClose();
                    ++closed;
                },
                [this](bool on) { checkMarks << on; }};
    }
};

TEST(MonitorTray, ShowInTrayBuildsTheIconAndItsMenuDrivesTheWindow) {
    test::ScriptedDialogs dialogs;
    MonitorSide side;
    MonitorTray monitorTray(dialogs, nullptr, side.hooks(), [] { return true; });
    EXPECT_FALSE(monitorTray.active());
    monitorTray.showInTray(true);
    ASSERT_TRUE(monitorTray.active());
    frmSysTray *tray = monitorTray.tray();
    EXPECT_TRUE(tray->trayIcon()->isVisible());
    EXPECT_EQ(tray->ToolTip(), QStringLiteral("Korvane-OX"));
    EXPECT_EQ(captions(tray->menu()), (QStringList{"&Open Korvane-OX", "-", "&Close"}));
    EXPECT_EQ(tray->menu()->defaultAction()->text(), QStringLiteral("&Open Korvane-OX"));

    // Either double-click shows the window; only the left one sets the mark.
    Q_EMIT tray->trayIcon()->activated(QSystemTrayIcon::DoubleClick);
    tray->mouseEvent(frmSysTray::Mouse::RightDoubleClick);
    EXPECT_EQ(side.shown, 2);
    EXPECT_EQ(side.checkMarks, QList<bool>{true});
    // A single click of either button does nothing visible.
    Q_EMIT tray->trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(side.shown, 2);

    side.checkMarks.clear();
    tray->menu()->actions().at(0)->trigger();
    ASSERT_TRUE(test::spinUntil([&] { return side.shown == 3; }));
    EXPECT_EQ(side.checkMarks, QList<bool>{true});

    // Close: mark off and icon gone before the window closes, so that close ends the program.
    side.checkMarks.clear();
    QPointer<frmSysTray> guard(tray);
    bool activeWhenClosed = true;
    side.onClose = [&] { activeWhenClosed = monitorTray.active(); };
    tray->menu()->actions().at(2)->trigger();
    ASSERT_TRUE(test::spinUntil([&] { return side.closed == 1; }));
    EXPECT_FALSE(activeWhenClosed);
    EXPECT_EQ(side.checkMarks, QList<bool>{false});
    EXPECT_TRUE(test::spinUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(side.checkMarks, QList<bool>{false});
    EXPECT_EQ(side.shown, 3);
}

// Why monitoring stopped reaches the icon's tip, on an icon that exists and on
// one created later, and goes again when the reason is withdrawn.
TEST(MonitorTray, TheTipSaysWhyMonitoringStopped) {
    test::ScriptedDialogs dialogs;
    MonitorSide side;
    MonitorTray monitorTray(dialogs, nullptr, side.hooks(), [] { return true; });
    const QString why = QStringLiteral("Monitoring stopped because Tools opened");
    const QString tip = QStringLiteral("Korvane-OX: ") + why;
    monitorTray.setStoppedReason(why);
    monitorTray.showInTray(true);
    ASSERT_TRUE(monitorTray.active());
    EXPECT_EQ(monitorTray.tray()->trayIcon()->toolTip(), tip);

    monitorTray.setStoppedReason({});
    EXPECT_EQ(monitorTray.tray()->trayIcon()->toolTip(), QStringLiteral("Korvane-OX"));
    monitorTray.setStoppedReason(why);
    EXPECT_EQ(monitorTray.tray()->trayIcon()->toolTip(), tip);
    EXPECT_EQ(monitorTray.toolTip(), tip);
}

TEST(MonitorTray, TurningTheItemOffRemovesTheIconAtOnce) {
    test::ScriptedDialogs dialogs;
    MonitorSide side;
    MonitorTray monitorTray(dialogs, nullptr, side.hooks(), [] { return true; });
    monitorTray.showInTray(true);
    QPointer<frmSysTray> tray = monitorTray.tray();
    monitorTray.showInTray(false);
    EXPECT_FALSE(monitorTray.active());
    ASSERT_TRUE(tray);  // deleted later, but the icon is already hidden
    EXPECT_FALSE(tray->trayIcon()->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tray.isNull());
    monitorTray.showInTray(true);
    EXPECT_TRUE(monitorTray.active());
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// A notice no notification service took: a balloon at the icon while there is
// one, and nothing otherwise; a click on the balloon is passed on.
TEST(MonitorTray, BalloonOnlyWhileTheIconExists) {
    test::ScriptedDialogs dialogs;
    MonitorSide side;
    MonitorTray monitorTray(dialogs, nullptr, side.hooks(), [] { return true; });
    EXPECT_FALSE(monitorTray.showMessage(QStringLiteral("Korvane-OX"), QStringLiteral("text")));
    monitorTray.showInTray(true);
    EXPECT_TRUE(monitorTray.showMessage(QStringLiteral("Korvane-OX"), QStringLiteral("text")));
    int clicks = 0;
    QObject::connect(&monitorTray, &MonitorTray::messageClicked, [&] { ++clicks; });
    Q_EMIT monitorTray.tray()->trayIcon()->messageClicked();
    EXPECT_EQ(clicks, 1);
    monitorTray.showInTray(false);
    EXPECT_FALSE(monitorTray.showMessage(QStringLiteral("Korvane-OX"), QStringLiteral("text")));
}

TEST(MonitorTray, WithoutANotificationAreaTheUserIsToldAndTheWindowStays) {
    test::ScriptedDialogs dialogs;
    MonitorSide side;
    MonitorTray monitorTray(dialogs, nullptr, side.hooks(), [] { return false; });
    QCoro::Task<> task = monitorTray.showInTray(true);
    ASSERT_TRUE(test::spinUntil([&] { return task.isReady(); }));
    EXPECT_EQ(dialogs.texts(), QStringList{MonitorTray::kNoTrayText});
    EXPECT_EQ(side.checkMarks, QList<bool>{false});
    EXPECT_FALSE(monitorTray.active());
    EXPECT_EQ(monitorTray.tray(), nullptr);
}

// A real tray host: Xvfb with trayer. The test starts itself again on that
// display (the test binary otherwise runs on the offscreen platform, which has no tray).
bool inTrayChild() {
    return qEnvironmentVariableIsSet("KOX_TRAY_CHILD");
}

bool xdotool(const QStringList &args) {
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

bool clickAt(QPoint p, const QStringList &click) {
    return xdotool(QStringList{"mousemove", QString::number(p.x()), QString::number(p.y())} + click);
}

void trayChild() {
    ASSERT_TRUE(test::spinUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    test::ScriptedDialogs dialogs;
    MonitorSide side;
    MonitorTray monitorTray(dialogs, nullptr, side.hooks());
    monitorTray.showInTray(true);
    ASSERT_TRUE(monitorTray.active());
    frmSysTray *tray = monitorTray.tray();
    // Until the tray host embeds it, the icon sits unmapped at the origin.
    ASSERT_TRUE(test::spinUntil([&] {
        const QRect g = tray->trayIcon()->geometry();
        return g.width() > 0 && g.topLeft() != QPoint(0, 0);
    }));
    const QPoint icon = tray->trayIcon()->geometry().center();

    QMenu *menu = tray->menu();
    auto pick = [&](int index) {
        ASSERT_TRUE(clickAt(icon, {"click", "3"}));
        ASSERT_TRUE(test::spinUntil([&] { return menu->isVisible(); }));
        EXPECT_EQ(captions(menu), (QStringList{"&Open Korvane-OX", "-", "&Close"}));
        EXPECT_EQ(menu->defaultAction(), menu->actions().at(0));
        // Let the menu settle under the pointer before choosing.
        test::spinUntil([] { return false; }, std::chrono::milliseconds(300));
        ASSERT_TRUE(clickAt(menu->mapToGlobal(menu->actionGeometry(menu->actions().at(index)).center()),
                            {"click", "1"}));
    };

    pick(0);
    ASSERT_TRUE(test::spinUntil([&] { return side.shown == 1; }));
    EXPECT_EQ(side.checkMarks, QList<bool>{true});

    side.checkMarks.clear();
    ASSERT_TRUE(clickAt(icon, {"click", "--repeat", "2", "--delay", "60", "1"}));
    ASSERT_TRUE(test::spinUntil([&] { return side.shown == 2; }));
    EXPECT_EQ(side.checkMarks, QList<bool>{true});

    side.checkMarks.clear();
    pick(2);
    ASSERT_TRUE(test::spinUntil([&] { return side.closed == 1; }));
    EXPECT_FALSE(monitorTray.active());
    EXPECT_EQ(side.checkMarks, QList<bool>{false});
}

TEST(TrayUnderXvfb, IconAppearsInARealTrayAndItsMenuWorks) {
    if (inTrayChild()) {
        trayChild();
        return;
    }
    for (const char *tool : {"xvfb-run", "trayer", "xdotool"}) {
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            << tool << " is needed (scripts/install-deps.sh --test)";
    }
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // trayer is the script's own child and ended by its PID.
    const QString script = QStringLiteral(
        "trayer --edge bottom --align right --widthtype pixel --width 120 --height 32 "
        "  >/dev/null 2>&1 & tray=$!\n"
        "timeout 90 \"$0\" --gtest_filter=TrayUnderXvfb.* ; rc=$?\n"
        "kill $tray; wait $tray 2>/dev/null\n"
        "exit $rc\n");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KOX_TRAY_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));  // the X tray, not a D-Bus one
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The display search starts at a number of our own, so that parallel runs
    // rarely race for the same free display.
    const QString firstDisplay = QString::number(200 + QCoreApplication::applicationPid() % 700);
    child.start(QStringLiteral("xvfb-run"),
                {"-a", "-n", firstDisplay, "-s", "-screen 0 800x600x24", "/bin/sh", "-c", script,
                 QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(
        test::spinUntil([&] { return child.state() == QProcess::NotRunning; }, std::chrono::seconds(120)));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

}  // namespace
}  // namespace kox
