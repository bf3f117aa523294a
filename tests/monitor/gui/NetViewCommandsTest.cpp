#include "support/gui/NetViewFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace kox::test {
namespace {

class NetViewCommands : public NetViewFixture {
protected:
    int passes = 0;
    int loops = 0;

    void SetUp() override {
        writeHosts({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
        start();
        view->links().netRun = [this]() -> QCoro::Task<> {
            ++passes;
            co_return;
        };
        view->links().startRunLoop = [this]() -> QCoro::Task<> {
            ++loops;
            co_return;
        };
    }

    QLineEdit *waittime() const { return view->findChild<QLineEdit *>(QStringLiteral("Waittime")); }

    void trigger(const QString &name) { triggerAction(name); }

    void selectRow(int row) {
        list()->selectionModel()->select(list()->model()->index(row, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
};

struct TimeoutCase {
    const char *text;
    bool valid;
};

TEST_F(NetViewCommands, RunCommandsCheckTheTimeoutBeforeAnythingRuns) {
    const TimeoutCase cases[] = {
        {"0", false}, {"5001", false}, {"abc", false}, {"", false},
        {"1", true},  {"5000", true},  {"2000", true},
    };
    const QString message = QStringLiteral("Timeout must be between 0 and 5 seconds.");
    // The toolbar buttons and the menu items; Run Once runs a pass, Run Monitor the loop.
    const struct {
        const char *name;
        bool once;
    } commands[] = {{"run1", true}, {"RunS", true}, {"Runl", false}, {"RunL", false}};
    for (const auto &[command, once] : commands) {
        for (const TimeoutCase &c : cases) {
            SCOPED_TRACE(std::string(command) + " \"" + c.text + "\"");
            dialogs.shown.clear();
            passes = loops = 0;
            waittime()->setText(QString::fromLatin1(c.text));
            trigger(QString::fromLatin1(command));
            if (c.valid) {
                EXPECT_TRUE(dialogs.texts().isEmpty());
                EXPECT_EQ(waittime()->text(), QString::fromLatin1(c.text));
                EXPECT_EQ(passes, once ? 1 : 0);
                EXPECT_EQ(loops, once ? 0 : 1);
            } else {
                EXPECT_EQ(dialogs.texts(), QStringList{message});
                EXPECT_EQ(waittime()->text(), QStringLiteral("2000"));
                EXPECT_EQ(passes + loops, 0);
            }
            // The run mode is taken even when the timeout is refused.
            EXPECT_EQ(settings.Schedule, once ? 1 : 2);
        }
    }
}

TEST_F(NetViewCommands, SelectAllClearAllAndDoubleClickSetTheTicks) {
    trigger(QStringLiteral("ClAll"));
    EXPECT_EQ(ticks(), (QList<bool>{false, false, false}));

    // A double-click on a row's description (the first click selects the row).
    const QPoint cell = list()->visualRect(list()->model()->index(1, 1)).center();
    for (const bool ticked : {true, false}) {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, cell);
        EXPECT_EQ(ticks(), (QList<bool>{false, ticked, false}));
    }
    // Below the last row, a double-click inverts the selected row's tick too.
    const QRect last = list()->visualRect(list()->model()->index(2, 1));
    const QPoint below(last.center().x(), last.bottom() + last.height());
    ASSERT_FALSE(list()->indexAt(below).isValid());
    ASSERT_TRUE(list()->viewport()->rect().contains(below));
    for (const bool ticked : {true, false}) {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, below);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, below);
        EXPECT_EQ(ticks(), (QList<bool>{false, ticked, false}));
    }

    trigger(QStringLiteral("SelectA"));
    EXPECT_EQ(ticks(), (QList<bool>{true, true, true}));
    trigger(QStringLiteral("ClearA"));
    trigger(QStringLiteral("SelAll"));
    EXPECT_EQ(ticks(), (QList<bool>{true, true, true}));
}

TEST_F(NetViewCommands, FontItemsSizeTheListAndMoveTheCheckMark) {
    EXPECT_DOUBLE_EQ(list()->font().pointSizeF(), 10.5);
    EXPECT_TRUE(list()->font().bold());
    EXPECT_TRUE(action(QStringLiteral("Med"))->isChecked());
    const struct {
        const char *item;
        double points;
    } items[] = {{"Sml", 9}, {"Lrg", 11}, {"Med", 10}};
    for (const auto &item : items) {
        SCOPED_TRACE(item.item);
        trigger(QString::fromLatin1(item.item));
        EXPECT_DOUBLE_EQ(list()->font().pointSizeF(), item.points);
        EXPECT_TRUE(list()->font().bold());
        for (const char *other : {"Sml", "Med", "Lrg"}) {
            EXPECT_EQ(action(QString::fromLatin1(other))->isChecked(), QByteArray(other) == item.item);
        }
    }
}

TEST_F(NetViewCommands, CancelledHostFileChoiceChangesNothingAndAChosenFileReloads) {
    const QString original = settings.HostFile;
    trigger(QStringLiteral("ClAll"));
    trigger(QStringLiteral("SelHostF"));
    EXPECT_EQ(dialogs.fileDialogStartPaths, QStringList{original});
    EXPECT_EQ(dialogs.fileDialogFilters, QStringList{QStringLiteral("Dat Files (*.DAT)")});
    EXPECT_EQ(settings.HostFile, original);
    EXPECT_TRUE(iniValue(QStringLiteral("HostFile")).isEmpty());
    EXPECT_EQ(hosts(),
              (QStringList{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
    EXPECT_EQ(ticks(), (QList<bool>{false, false, false}));

    writeHosts({QStringLiteral("delta")}, QStringLiteral("Other.DAT"));
    dialogs.fileNames.enqueue(path(QStringLiteral("Other.DAT")));
    trigger(QStringLiteral("SelHostF"));
    EXPECT_EQ(settings.HostFile, path(QStringLiteral("Other.DAT")));
    EXPECT_EQ(iniValue(QStringLiteral("HostFile")), path(QStringLiteral("Other.DAT")));
    EXPECT_EQ(hosts(), QStringList{QStringLiteral("delta")});
    EXPECT_EQ(ticks(), QList<bool>{true});
}

TEST_F(NetViewCommands, AResetDuringAFillLeavesOneCopyOfTheList) {
    view->Reset();
    view->Reset();
    view->Stop();
    while (clock.hasPending()) {
        clock.step();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(hosts(),
              (QStringList{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
    EXPECT_EQ(ticks(), (QList<bool>{true, true, true}));
}

TEST_F(NetViewCommands, ResetEnablesTheRunCommandsButLeavesMenuAndSetupToThePass) {
    for (MonitorCommand command :
         {MonitorCommand::RunOnceButton, MonitorCommand::RunMonitorButton, MonitorCommand::StopButton,
          MonitorCommand::ToolsButton, MonitorCommand::RunOnceItem, MonitorCommand::RunMonitorItem,
          MonitorCommand::MenuMenu, MonitorCommand::SetupItem}) {
        view->setCommandEnabled(command, false);
    }
    QMenu *menu = view->findChild<QMenu *>(QStringLiteral("Menu"));
    EXPECT_FALSE(menu->menuAction()->isEnabled());
    view->setNextScanVisible(true);

    finish(view->Reset());
    for (const char *name : {"run1", "Runl", "Stop", "Tools", "RunS", "RunL"}) {
        EXPECT_TRUE(action(QString::fromLatin1(name))->isEnabled()) << name;
    }
    EXPECT_FALSE(menu->menuAction()->isEnabled());
    EXPECT_FALSE(action(QStringLiteral("Setup"))->isEnabled());
    EXPECT_FALSE(view->findChild<QLabel *>(QStringLiteral("Label35"))->isVisibleTo(view.get()));
    // Commands that stay usable during a pass are never switched off.
    for (const char *name : {"SelAll", "ClAll", "Log", "Exit1", "SelHostF"}) {
        EXPECT_TRUE(action(QString::fromLatin1(name))->isEnabled()) << name;
    }
}

TEST_F(NetViewCommands, RightClickRemembersTheSelectedRowForTheHostCommands) {
    QList<std::tuple<HostCommand, QString, bool>> calls;
    view->links().hostCommand = [&](HostCommand c, QString host, bool selected) -> QCoro::Task<> {
        calls.append({c, host, selected});
        co_return;
    };
    QMenu *popup = view->findChild<QMenu *>(QStringLiteral("RCMenu"));
    ASSERT_NE(popup, nullptr);

    Q_EMIT list()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_FALSE(view->ContextItem.isValid());
    popup->hide();
    action(QStringLiteral("RTrace"))->trigger();

    selectRow(2);
    Q_EMIT list()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(popup->isVisible());
    popup->hide();
    action(QStringLiteral("RTelnet"))->trigger();

    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0], std::make_tuple(HostCommand::Trace, QString(), false));
    EXPECT_EQ(calls[1], std::make_tuple(HostCommand::Telnet, QStringLiteral("gamma"), true));
}

TEST_F(NetViewCommands, ExitEndsTheProgramUnlessItLivesInTheTray) {
    int logsClosed = 0;
    int traysClosed = 0;
    view->links().closeLog = [&] { ++logsClosed; };
    view->links().closeTray = [&] { ++traysClosed; };

    view->setShowInTrayChecked(true);
    trigger(QStringLiteral("Exit1"));
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(programEnded);
    view->show();
    view->close();  // the close box
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(programEnded);

    view->setShowInTrayChecked(false);
    view->show();
    view->close();
    EXPECT_TRUE(programEnded);
    EXPECT_EQ(logsClosed, 1);
    EXPECT_EQ(traysClosed, 1);
}

TEST_F(NetViewCommands, ToolsResetsThenHandsOverToTheToolsWindow) {
    int shown = 0;
    trigger(QStringLiteral("ClAll"));
    trigger(QStringLiteral("Tools"));
    // Without a Tools window only the reset is seen.
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(ticks(), (QList<bool>{true, true, true}));

    view->links().showTools = [&] { ++shown; };
    trigger(QStringLiteral("Tool"));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(view->isVisible());
}

}  // namespace
}  // namespace kox::test
