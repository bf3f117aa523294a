#include "setup/gui/FrmSetup.h"

#include "SetupFixture.h"
#include "alerts/AlertActions.h"
#include "common/SimClock.h"
#include "desktop/TextEditorLauncher.h"
#include "setup/HostPathText.h"
#include "store/FileLock.h"
#include "support/EventLoop.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace kox {
namespace {

struct RecordingAlerts final : AlertActions {
    QStringList calls;
    QCoro::Task<> SendEmail() override { co_return; }
    QCoro::Task<> Calling() override { co_return; }
    QCoro::Task<> TestEmail(QString address, QString server, QString portText) override {
        calls << QStringLiteral("mail %1 %2 %3").arg(address, server, portText);
        co_return;
    }
    QCoro::Task<> TestPage(QString number, QString comText) override {
        calls << QStringLiteral("page %1 %2").arg(number, comText);
        co_return;
    }
};

class FrmSetupTest : public test::SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        writeHosts({{"one", "first"}, {"two", "second"}, {"three", "third"}, {"four", "fourth"}});
        writeBytes(iniPath(), "[Setup]\r\nRunInt=9\r\nPing=False\r\nLog=False\r\nSchedule=2\r\nEmail=1\r\n");
        form = std::make_unique<FrmSetup>(settings, services, alerts);
        form->showSetup();
    }

    // A control of the dialog by its name.
    template <typename T>
    T *get(const char *name) const {
        T *found = form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char *button) const { get<QAbstractButton>(button)->click(); }
    QLineEdit *edit(const char *name) const { return get<QLineEdit>(name); }
    QCheckBox *check(const char *name) const { return get<QCheckBox>(name); }
    QLabel *label(const char *name) const { return get<QLabel>(name); }
    QTabWidget *tabs() const { return get<QTabWidget>("TabStrip1"); }
    QListWidget *hostList() const { return get<QListWidget>("LstHost"); }
    QStringList items() const {
        QStringList out;
        for (int i = 0; i < hostList()->count(); ++i) {
            out << hostList()->item(i)->text();
        }
        return out;
    }
    int selectedRow() const {
        const QList<QListWidgetItem *> selected = hostList()->selectedItems();
        return selected.isEmpty() ? -1 : hostList()->row(selected.constFirst());
    }
    void selectRow(int row) const { hostList()->setCurrentRow(row, QItemSelectionModel::ClearAndSelect); }

    SimClock clock;
    test::ScriptedDialogs dialogs;
    Services services{clock, dialogs};
    RecordingAlerts alerts;
    std::unique_ptr<FrmSetup> form;
};

TEST_F(FrmSetupTest, OpeningShowsTheStoredSettingsOnTheGeneralTab) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Korvane-OX Setup"));
    EXPECT_FALSE(form->isModal());
    const QList<std::pair<QString, QString>> expectedTabs = {
        {QStringLiteral("General"), QStringLiteral(" Configure 'Run Loop', Log File and Scan Type ")},
        {QStringLiteral("Host File"), QStringLiteral(" Edit and Save Host List / Host Files ")},
        {QStringLiteral("Error Notification"), QStringLiteral(" Configure 'Run Loop' Error Notification ")},
    };
    QList<std::pair<QString, QString>> shownTabs;
    for (int i = 0; i < tabs()->count(); ++i) {
        shownTabs.append({tabs()->tabText(i), tabs()->tabToolTip(i)});
    }
    EXPECT_EQ(shownTabs, expectedTabs);
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_EQ(edit("TxtRunI")->text(), QStringLiteral("9"));
    EXPECT_TRUE(check("Chk1Run")->isChecked());
    EXPECT_TRUE(get<QRadioButton>("LogCk1")->isChecked());
    EXPECT_TRUE(check("ChkMail")->isChecked());
    EXPECT_EQ(label("Label20")->text(), QStringLiteral("4"));
    EXPECT_EQ(items().first(), QStringLiteral("one <> first"));
    EXPECT_EQ(label("Label3")->text(), shortHostPath(settings.HostFile));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(FrmSetupTest, PortBoxesFollowTheScanType) {
    EXPECT_TRUE(get<QRadioButton>("PingCk1")->isChecked());
    EXPECT_TRUE(edit("txtPortA")->isEnabled());
    click("PingCk0");
    EXPECT_FALSE(edit("txtPortA")->isEnabled());
    EXPECT_FALSE(edit("txtPortB")->isEnabled());
    click("PingCk1");
    EXPECT_TRUE(edit("txtPortB")->isEnabled());
}

TEST_F(FrmSetupTest, TypingStopsAtTheLengthLimitButStoredTextsShowWhole) {
    auto *box = edit("TxtRunI");
    box->clear();
    QTest::keyClicks(box, QStringLiteral("123456"));
    EXPECT_EQ(box->text(), QStringLiteral("1234"));
    writeBytes(iniPath(), "[Setup]\r\nRunInt=32767\r\n");
    click("cmdRefresh");
    EXPECT_EQ(box->text(), QStringLiteral("32767"));
}

TEST_F(FrmSetupTest, ApplyOutOfRangeMovesTheFocusToTheInterval) {
    tabs()->setCurrentIndex(2);
    edit("TxtRunI")->setText(QStringLiteral("1441"));
    click("cmdApply");
    EXPECT_EQ(dialogs.texts(),
              QStringList{"The largest 'Run Loop' Interval possible is 1440 minutes (1 day)"});
    EXPECT_EQ(settings.RunInt, 1441);
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_EQ(form->focusWidget(), edit("TxtRunI"));

    edit("TxtRunI")->setText(QStringLiteral("20"));
    click("CMDSave");
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("New Configuration Applied and Saved"));
    EXPECT_TRUE(readBytes(iniPath()).contains("RunInt=20\r\n"));
}

TEST_F(FrmSetupTest, TestButtonsPassTheDialogsTexts) {
    edit("TxtMail")->setText(QStringLiteral("a@b.c"));
    edit("txtSMTP")->setText(QStringLiteral("127.0.0.1"));
    edit("txtSMTPP")->setText(QStringLiteral("2525x"));
    edit("txtPageNo")->setText(QStringLiteral("555"));
    edit("TxtCom")->setText(QStringLiteral("x"));
    click("TestEmail");
    click("TestCall");
    EXPECT_EQ(alerts.calls, QStringList({"mail a@b.c 127.0.0.1 2525x", "page 555 x"}));
}

TEST_F(FrmSetupTest, AddFromThePanelSelectsTheNewHost) {
    tabs()->setCurrentIndex(1);
    QWidget *panel = get<QWidget>("Picture1");
    EXPECT_FALSE(panel->isVisible());
    click("CmdAdd");
    EXPECT_TRUE(panel->isVisible());
    click("cmdOK");
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Korvane"));

    edit("txtHost")->setText(QStringLiteral("ONE"));
    click("cmdOK");
    EXPECT_EQ(items().size(), 5);
    EXPECT_EQ(items().last(), QStringLiteral("ONE <> ."));
    EXPECT_EQ(selectedRow(), 4);
    EXPECT_EQ(label("Label20")->text(), QStringLiteral("5"));
    // Only the dialog's boxes are cleared; the running settings keep their values.
    EXPECT_FALSE(check("ChkMail")->isChecked());
    EXPECT_FALSE(check("Chk1Run")->isChecked());
    EXPECT_EQ(settings.Email, 1);
    EXPECT_EQ(settings.Schedule, 2);
    EXPECT_TRUE(edit("txtHost")->text().isEmpty());
    EXPECT_EQ(form->focusWidget(), edit("txtHost"));

    edit("txtHost")->setText(QStringLiteral("one"));
    edit("txtDescription")->setText(QStringLiteral("again"));
    click("cmdOK");
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[1].text,
              QStringLiteral("ERROR: This Host is already listed in the 'Host List'."));
    EXPECT_EQ(dialogs.shown[1].title, settings.HostFile);
    EXPECT_EQ(edit("txtHost")->text(), QStringLiteral("one"));
    EXPECT_EQ(items().size(), 5);

    click("cmdCancel");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(edit("txtHost")->text().isEmpty());
}

TEST_F(FrmSetupTest, MovesRefreshAndSelectTheMovedHostAtItsNewPlace) {
    // Refresh also brings back the saved settings.
    edit("TxtRunI")->setText(QStringLiteral("44"));
    selectRow(2);
    click("cmUP");
    EXPECT_EQ(items(), QStringList({"one <> first", "three <> third", "two <> second", "four <> fourth"}));
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(edit("TxtRunI")->text(), QStringLiteral("9"));

    selectRow(1);
    click("cmdDown");
    EXPECT_EQ(items(), QStringList({"one <> first", "two <> second", "three <> third", "four <> fourth"}));
    EXPECT_EQ(selectedRow(), 2);

    // The first host cannot go up, nor the last one down.
    selectRow(0);
    click("cmUP");
    EXPECT_EQ(selectedRow(), 0);
    selectRow(3);
    click("cmdDown");
    EXPECT_EQ(items().last(), QStringLiteral("four <> fourth"));
    EXPECT_EQ(selectedRow(), 3);

    selectRow(0);
    click("CmdDel");
    EXPECT_EQ(items().first(), QStringLiteral("two <> second"));
    EXPECT_EQ(label("Label20")->text(), QStringLiteral("3"));
}

TEST_F(FrmSetupTest, AMoveOrDeleteThatCannotBeWrittenSaysSoAndKeepsTheSelection) {
    tabs()->setCurrentIndex(1);
    edit("TxtRunI")->setText(QStringLiteral("44"));
    const QStringList before = items();
    const QByteArray bytes = readBytes(settings.HostFile);
    // Another instance of the program is writing the host file.
    const FileLock otherWriter(settings.HostFile);
    ASSERT_TRUE(otherWriter.held());
    struct Case {
        const char *button;
        const char *what;
    };
    const Case cases[] = {{"cmUP", "moved"}, {"cmdDown", "moved"}, {"CmdDel", "deleted"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        dialogs.shown.clear();
        selectRow(2);
        click(c.button);
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown[0].text,
                  QStringLiteral("The Host could not be %1: the Host file %2 cannot be "
                                 "written.")
                      .arg(QLatin1String(c.what), settings.HostFile));
        EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Korvane"));
        EXPECT_EQ(items(), before);
        EXPECT_EQ(selectedRow(), 2);
        EXPECT_EQ(readBytes(settings.HostFile), bytes);
        // No Refresh ran: what was typed on the other tabs is still there.
        EXPECT_EQ(edit("TxtRunI")->text(), QStringLiteral("44"));
    }
}

TEST_F(FrmSetupTest, HostFileChoosersSwitchCopyAndCreate) {
    const QString other = path(QStringLiteral("other.dat"));
    writeBytes(other, "\"nas\",\"disk\"\r\n");

    dialogs.fileNames.enqueue(QString());  // cancelled
    click("cmdOpenHost");
    EXPECT_NE(settings.HostFile, other);

    dialogs.fileNames.enqueue(other);
    click("cmdOpenHost");
    EXPECT_EQ(settings.HostFile, other);
    EXPECT_EQ(items(), QStringList{"nas <> disk"});
    EXPECT_EQ(tabs()->currentIndex(), 1);
    EXPECT_EQ(dialogs.fileDialogStartPaths.last(), dir.path());

    dialogs.fileNames.enqueue(other);
    click("cmdSaveHost");
    EXPECT_EQ(dialogs.texts().last(),
              other + QStringLiteral(" is your current Hostfile. Please select a different name"));

    const QString copy = path(QStringLiteral("copy.dat"));
    dialogs.fileNames.enqueue(copy);
    click("cmdSaveHost");
    EXPECT_EQ(readBytes(copy), readBytes(other));
    EXPECT_EQ(settings.HostFile, other);

    const QString longName = path(QStringLiteral("a-rather-long-folder-name-for-hosts/created.dat"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(longName).path()));
    dialogs.fileNames.enqueue(longName);
    click("cmdOpenNew");
    EXPECT_EQ(settings.HostFile, longName);
    EXPECT_EQ(label("Label3")->text(), longName);
    EXPECT_EQ(label("Label20")->text(), QStringLiteral("0"));
    EXPECT_TRUE(readBytes(iniPath()).contains(("HostFile=" + longName).toUtf8()));

    // Every chooser of the tab offers host files alone.
    EXPECT_EQ(dialogs.fileDialogFilters, QStringList(5, QStringLiteral("Dat Files (*.DAT)")));
}

TEST_F(FrmSetupTest, ExitClosesAndAsksForTheMonitorReset) {
    QSignalSpy exited(form.get(), &FrmSetup::exited);
    edit("TxtRunI")->setText(QStringLiteral("33"));
    form->showSetup();
    EXPECT_EQ(edit("TxtRunI")->text(), QStringLiteral("33"));
    click("cmdExit");
    EXPECT_EQ(exited.count(), 1);
    EXPECT_FALSE(form->isVisible());
    form->showSetup();
    EXPECT_EQ(edit("TxtRunI")->text(), QStringLiteral("9"));
    form->close();
    EXPECT_EQ(exited.count(), 2);
}

TEST_F(FrmSetupTest, EditHostFileReportsWhenNoEditorStarts) {
    const QByteArray visual = qgetenv("VISUAL");
    const QByteArray pathList = qgetenv("PATH");
    qputenv("VISUAL", "/nonexistent/editor");
    qputenv("PATH", dir.path().toUtf8());
    click("HostEdit");
    qputenv("VISUAL", visual);
    qputenv("PATH", pathList);
    EXPECT_EQ(dialogs.texts(), QStringList{" File not found "});
}

TEST_F(FrmSetupTest, TextEditorGetsTheHostFileAsOneArgument) {
    const QString script = path(QStringLiteral("editor.sh"));
    const QString out = path(QStringLiteral("args.txt"));
    writeBytes(script,
               QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1.part' && /bin/mv '%1.part' '%1'\n")
                   .arg(out)
                   .toUtf8());
    QFile(script).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString spaced = path(QStringLiteral("my hosts.dat"));
    writeBytes(spaced, "");

    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), dir.path());
    env.insert(QStringLiteral("VISUAL"), script + QStringLiteral(" --wait"));
    ASSERT_TRUE(TextEditorLauncher::open(spaced, env));
    ASSERT_TRUE(test::spinUntil([&] { return QFile::exists(out); }));
    EXPECT_EQ(readBytes(out), ("--wait|" + spaced + "|").toUtf8());

    EXPECT_FALSE(TextEditorLauncher::open(path(QStringLiteral("missing.dat")), env));
    env.insert(QStringLiteral("VISUAL"), QString());
    EXPECT_FALSE(TextEditorLauncher::commandFor(spaced, env).has_value());
    writeBytes(path(QStringLiteral("xdg-open")), "#!/bin/sh\n");
    QFile(path(QStringLiteral("xdg-open"))).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const auto opener = TextEditorLauncher::commandFor(spaced, env);
    ASSERT_TRUE(opener.has_value());
    EXPECT_EQ(opener->program, path(QStringLiteral("xdg-open")));
    EXPECT_EQ(opener->arguments, QStringList{spaced});
}

}  // namespace
}  // namespace kox
