#include "setup/gui/FrmSetup.h"

#include "SetupFixture.h"
#include "alerts/AlertActions.h"
#include "common/SimClock.h"
#include "desktop/TextEditorLauncher.h"
#include "setup/HostPathText.h"
#include "setup/gui/SetupGeneralTab.h"
#include "setup/gui/SetupHostFileTab.h"
#include "setup/gui/SetupNotificationTab.h"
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

    static void click(QAbstractButton *button) { button->click(); }
    QStringList items() const {
        QStringList out;
        for (int i = 0; i < host()->LstHost->count(); ++i) {
            out << host()->LstHost->item(i)->text();
        }
        return out;
    }
    SetupHostFileTab *host() const { return form->hostFile; }

    SimClock clock;
    test::ScriptedDialogs dialogs;
    Services services{clock, dialogs};
    RecordingAlerts alerts;
    std::unique_ptr<FrmSetup> form;
};

TEST_F(FrmSetupTest, OpeningShowsTheStoredSettingsOnTheGeneralTab) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Korvane-OX Setup"));
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(form->TabStrip1->currentIndex(), 0);
    EXPECT_EQ(form->general->TxtRunI->text(), QStringLiteral("9"));
    EXPECT_TRUE(form->general->Chk1Run->isChecked());
    EXPECT_TRUE(form->general->LogCk1->isChecked());
    EXPECT_TRUE(form->notification->ChkMail->isChecked());
    EXPECT_EQ(host()->Label20->text(), QStringLiteral("4"));
    EXPECT_EQ(items().first(), QStringLiteral("one <> first"));
    EXPECT_EQ(host()->Label3->text(), shortHostPath(settings.HostFile));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(FrmSetupTest, PortBoxesFollowTheScanType) {
    auto *general = form->general;
    EXPECT_TRUE(general->PingCk1->isChecked());
    EXPECT_TRUE(general->txtPortA->isEnabled());
    click(general->PingCk0);
    EXPECT_FALSE(general->txtPortA->isEnabled());
    EXPECT_FALSE(general->txtPortB->isEnabled());
    click(general->PingCk1);
    EXPECT_TRUE(general->txtPortB->isEnabled());
}

TEST_F(FrmSetupTest, TypingStopsAtTheLengthLimitButStoredTextsShowWhole) {
    auto *box = form->general->TxtRunI;
    box->clear();
    QTest::keyClicks(box, QStringLiteral("123456"));
    EXPECT_EQ(box->text(), QStringLiteral("1234"));
    writeBytes(iniPath(), "[Setup]\r\nRunInt=32767\r\n");
    click(form->cmdRefresh);
    EXPECT_EQ(box->text(), QStringLiteral("32767"));
}

TEST_F(FrmSetupTest, ApplyOutOfRangeMovesTheFocusToTheInterval) {
    form->TabStrip1->setCurrentIndex(2);
    form->general->TxtRunI->setText(QStringLiteral("1441"));
    click(form->cmdApply);
    EXPECT_EQ(dialogs.texts(),
              QStringList{"The largest 'Run Loop' Interval possible is 1440 minutes (1 day)"});
    EXPECT_EQ(settings.RunInt, 1441);
    EXPECT_EQ(form->TabStrip1->currentIndex(), 0);
    EXPECT_EQ(form->focusWidget(), form->general->TxtRunI);

    form->general->TxtRunI->setText(QStringLiteral("20"));
    click(form->CMDSave);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("New Configuration Applied and Saved"));
    EXPECT_TRUE(readBytes(iniPath()).contains("RunInt=20\r\n"));
}

TEST_F(FrmSetupTest, TestButtonsPassTheDialogsTexts) {
    auto *n = form->notification;
    n->TxtMail->setText(QStringLiteral("a@b.c"));
    n->txtSMTP->setText(QStringLiteral("127.0.0.1"));
    n->txtSMTPP->setText(QStringLiteral("2525x"));
    n->txtPageNo->setText(QStringLiteral("555"));
    n->TxtCom->setText(QStringLiteral("x"));
    click(n->TestEmail);
    click(n->TestCall);
    EXPECT_EQ(alerts.calls, QStringList({"mail a@b.c 127.0.0.1 2525x", "page 555 x"}));
}

TEST_F(FrmSetupTest, AddFromThePanelSelectsTheNewHost) {
    form->TabStrip1->setCurrentIndex(1);
    EXPECT_FALSE(host()->Picture1->isVisible());
    click(host()->CmdAdd);
    EXPECT_TRUE(host()->Picture1->isVisible());
    click(host()->cmdOK);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Korvane"));

    host()->txtHost->setText(QStringLiteral("ONE"));
    click(host()->cmdOK);
    EXPECT_EQ(items().size(), 5);
    EXPECT_EQ(items().last(), QStringLiteral("ONE <> ."));
    EXPECT_EQ(host()->selectedRow(), 4);
    EXPECT_EQ(host()->Label20->text(), QStringLiteral("5"));
    // Only the dialog's boxes are cleared; the running settings keep their values.
    EXPECT_FALSE(form->notification->ChkMail->isChecked());
    EXPECT_FALSE(form->general->Chk1Run->isChecked());
    EXPECT_EQ(settings.Email, 1);
    EXPECT_EQ(settings.Schedule, 2);
    EXPECT_TRUE(host()->txtHost->text().isEmpty());
    EXPECT_EQ(form->focusWidget(), host()->txtHost);

    host()->txtHost->setText(QStringLiteral("one"));
    host()->txtDescription->setText(QStringLiteral("again"));
    click(host()->cmdOK);
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[1].text,
              QStringLiteral("ERROR: This Host is already listed in the 'Host List'."));
    EXPECT_EQ(dialogs.shown[1].title, settings.HostFile);
    EXPECT_EQ(host()->txtHost->text(), QStringLiteral("one"));
    EXPECT_EQ(items().size(), 5);

    click(host()->cmdCancel);
    EXPECT_FALSE(host()->Picture1->isVisible());
    EXPECT_TRUE(host()->txtHost->text().isEmpty());
}

TEST_F(FrmSetupTest, MoveUpRefreshesAndSelectsTheMovedHost) {
    // Refresh also brings back the saved settings.
    form->general->TxtRunI->setText(QStringLiteral("44"));
    host()->selectRow(2);
    click(host()->cmUP);
    EXPECT_EQ(items(), QStringList({"one <> first", "three <> third", "two <> second", "four <> fourth"}));
    EXPECT_EQ(host()->selectedRow(), 1);
    EXPECT_EQ(form->general->TxtRunI->text(), QStringLiteral("9"));

    host()->selectRow(3);
    click(host()->cmdDown);
    EXPECT_EQ(items().last(), QStringLiteral("four <> fourth"));
    EXPECT_EQ(host()->selectedRow(), 3);

    host()->selectRow(0);
    click(host()->CmdDel);
    EXPECT_EQ(items().first(), QStringLiteral("three <> third"));
    EXPECT_EQ(host()->Label20->text(), QStringLiteral("3"));
}

TEST_F(FrmSetupTest, HostFileChoosersSwitchCopyAndCreate) {
    const QString other = path(QStringLiteral("other.dat"));
    writeBytes(other, "\"nas\",\"disk\"\r\n");

    dialogs.fileNames.enqueue(QString());  // cancelled
    click(host()->cmdOpenHost);
    EXPECT_NE(settings.HostFile, other);

    dialogs.fileNames.enqueue(other);
    click(host()->cmdOpenHost);
    EXPECT_EQ(settings.HostFile, other);
    EXPECT_EQ(items(), QStringList{"nas <> disk"});
    EXPECT_EQ(form->TabStrip1->currentIndex(), 1);
    EXPECT_EQ(dialogs.fileDialogStartPaths.last(), dir.path());

    dialogs.fileNames.enqueue(other);
    click(host()->cmdSaveHost);
    EXPECT_EQ(dialogs.texts().last(),
              other + QStringLiteral(" is your current Hostfile. Please select a different name"));

    const QString copy = path(QStringLiteral("copy.dat"));
    dialogs.fileNames.enqueue(copy);
    click(host()->cmdSaveHost);
    EXPECT_EQ(readBytes(copy), readBytes(other));
    EXPECT_EQ(settings.HostFile, other);

    const QString longName = path(QStringLiteral("a-rather-long-folder-name-for-hosts/created.dat"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(longName).path()));
    dialogs.fileNames.enqueue(longName);
    click(host()->cmdOpenNew);
    EXPECT_EQ(settings.HostFile, longName);
    EXPECT_EQ(host()->Label3->text(), longName);
    EXPECT_EQ(host()->Label20->text(), QStringLiteral("0"));
    EXPECT_TRUE(readBytes(iniPath()).contains(("HostFile=" + longName).toUtf8()));
}

TEST_F(FrmSetupTest, ExitClosesAndAsksForTheMonitorReset) {
    QSignalSpy exited(form.get(), &FrmSetup::exited);
    form->general->TxtRunI->setText(QStringLiteral("33"));
    form->showSetup();
    EXPECT_EQ(form->general->TxtRunI->text(), QStringLiteral("33"));
    click(form->cmdExit);
    EXPECT_EQ(exited.count(), 1);
    EXPECT_FALSE(form->isVisible());
    form->showSetup();
    EXPECT_EQ(form->general->TxtRunI->text(), QStringLiteral("9"));
    form->close();
    EXPECT_EQ(exited.count(), 2);
}

TEST_F(FrmSetupTest, EditHostFileReportsWhenNoEditorStarts) {
    const QByteArray visual = qgetenv("VISUAL");
    const QByteArray pathList = qgetenv("PATH");
    qputenv("VISUAL", "/nonexistent/editor");
    qputenv("PATH", dir.path().toUtf8());
    click(host()->HostEdit);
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
