#include "setup/gui/FrmSetup.h"

#include "../SetupFixture.h"
#include "alerts/AlertActions.h"
#include "common/SimClock.h"
#include "common/gui/QtDialogs.h"
#include "desktop/KeychainSecretStore.h"
#include "desktop/TextEditorLauncher.h"
#include "probes/Resolver.h"
#include "setup/HostPathText.h"
#include "setup/gui/SetupNotificationTab.h"
#include "store/FileLock.h"
#include "support/EventLoop.h"
#include "support/MemorySecretStore.h"
#include "support/PrivateSessionBus.h"
#include "support/ScriptedDialogs.h"
#include "support/gui/WholeControls.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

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
        open(secrets);
    }
    void open(SecretStore &store) {
        form = std::make_unique<FrmSetup>(settings, services, alerts, store);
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
    test::MemorySecretStore secrets;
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

// The host box takes an IPv6 address typed with a zone, keeps a name to its
// 50 characters, and shows a full IPv6 address whole, as the SMTP server box
// does, at every font size.
TEST_F(FrmSetupTest, HostAndServerBoxesTakeAndShowIPv6Addresses) {
    tabs()->setCurrentIndex(1);
    click("CmdAdd");
    QLineEdit *host = edit("txtHost");
    const QString zoned = QStringLiteral("[ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255%enp0s31f6]");
    QTest::keyClicks(host, zoned);
    EXPECT_EQ(host->text(), zoned);
    host->clear();
    QTest::keyClicks(host, QString(51, QLatin1Char('h')));
    EXPECT_EQ(host->text(), QString(50, QLatin1Char('h')));
    host->clear();
    QTest::keyClicks(host, QStringLiteral("fe80::1%lo"));
    click("cmdOK");
    EXPECT_EQ(items().last(), QStringLiteral("fe80::1%lo <> ."));

    const QString address = QStringLiteral("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff");
    for (const double points : {8.0, 10.0, 10.5, 11.0, 12.0}) {
        QFont font = form->font();
        font.setPointSizeF(points);
        form->setFont(font);
        for (const auto &[tab, name] : {std::pair{1, "txtHost"}, std::pair{2, "txtSMTP"}}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(points) + " points");
            tabs()->setCurrentIndex(tab);
            QLineEdit *box = edit(name);
            box->setText(address);
            QCoreApplication::processEvents();
            QStyleOptionFrame option;
            option.initFrom(box);
            option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
            const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
            // A line edit draws its text two pixels in from each side.
            EXPECT_GE(contents.width() - 4, box->fontMetrics().horizontalAdvance(address));
        }
    }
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

// Return in either Add Host field does what OK does: the program's own
// message box opens and stays until it is answered; the Return that asked for
// it does not press the box's default button as well.
TEST_F(FrmSetupTest, ReturnInTheAddHostFieldsShowsTheMessageUntilAnswered) {
    QtDialogs realDialogs;
    Services real{clock, realDialogs};
    form = std::make_unique<FrmSetup>(settings, real, alerts, secrets);
    form->showSetup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    tabs()->setCurrentIndex(1);
    click("CmdAdd");
    const auto openBox = [&]() -> QMessageBox * {
        for (QMessageBox *box : form->findChildren<QMessageBox *>()) {
            if (box->isVisible()) {
                return box;
            }
        }
        return nullptr;
    };
    const QString listed = QStringLiteral("ERROR: This Host is already listed in the 'Host List'.");
    const struct {
        const char *field;
        QString host;
        QString message;
    } cases[] = {
        {"txtHost", QString(), QStringLiteral("*** Please enter a Host Name or IP Address ***")},
        {"txtHost", QStringLiteral("one"), listed},
        {"txtDescription", QStringLiteral("two"), listed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        edit("txtHost")->setText(c.host);
        QLineEdit *field = edit(c.field);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QMessageBox *box = nullptr;
        ASSERT_TRUE(test::spinUntil([&] { return (box = openBox()) != nullptr; }, std::chrono::seconds(5)));
        EXPECT_EQ(box->text(), c.message);
        test::spinUntil([] { return false; }, std::chrono::milliseconds(100));
        ASSERT_EQ(openBox(), box) << "the message stays until it is answered";
        ASSERT_NE(box->button(QMessageBox::Ok), nullptr);
        box->button(QMessageBox::Ok)->click();
        ASSERT_TRUE(test::spinUntil([&] { return openBox() == nullptr; }, std::chrono::seconds(5)));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(items().size(), 4);
        EXPECT_EQ(edit("txtHost")->text(), c.host);
    }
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

TEST_F(FrmSetupTest, NotificationChoicesComeFromAndGoToTheFile) {
    writeBytes(iniPath(),
               "[Setup]\r\nSMTPsec=2\r\nSMTPuser=ops@example.org\r\nPageMode=1\r\nRecover=1\r\nNotify=1\r\n");
    click("cmdRefresh");
    auto *security = get<QComboBox>("CboSMTPsec");
    EXPECT_EQ(security->currentText(), QStringLiteral("TLS"));
    EXPECT_EQ(edit("txtSMTPuser")->text(), QStringLiteral("ops@example.org"));
    EXPECT_TRUE(get<QRadioButton>("PageModeCk1")->isChecked());
    EXPECT_TRUE(check("ChkRecover")->isChecked());
    EXPECT_TRUE(check("ChkNotify")->isChecked());

    security->setCurrentIndex(security->findText(QStringLiteral("STARTTLS")));
    click("PageModeCk0");
    click("ChkRecover");
    click("CMDSave");
    EXPECT_EQ(dialogs.texts(), QStringList{"New Configuration Applied and Saved"});
    EXPECT_TRUE(readBytes(iniPath()).contains(
        "SMTPsec=1\r\nSMTPuser=ops@example.org\r\nPageMode=0\r\nRecover=0\r\nNotify=1\r\n"))
        << readBytes(iniPath()).constData();
    EXPECT_EQ(settings.SMTPsec, 1);
    EXPECT_EQ(settings.PageMode, 0);
    EXPECT_EQ(settings.Recover, 0);
    EXPECT_EQ(settings.Notify, 1);

    // A password belongs to a login: the box is open only while there is a user name.
    QLineEdit *password = edit("txtSMTPpass");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(password->isEnabled());
    edit("txtSMTPuser")->clear();
    EXPECT_FALSE(password->isEnabled());
}

// "Keep monitoring while Tools is open" reaches the file only once the user
// ticks it: a Save of the untouched dialog leaves the file without the key.
TEST_F(FrmSetupTest, KeepMonitoringWhileToolsIsOpenIsWrittenOnlyOnceTicked) {
    QCheckBox *keep = check("ChkToolsKeep");
    EXPECT_FALSE(keep->isChecked());
    EXPECT_FALSE(keep->toolTip().trimmed().isEmpty());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(keep);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Keep monitoring while Tools is open"));

    click("CMDSave");
    EXPECT_FALSE(readBytes(iniPath()).toLower().contains("toolskeepsmonitor"))
        << readBytes(iniPath()).constData();
    EXPECT_EQ(settings.ToolsKeepsMonitor, 0);

    click("ChkToolsKeep");
    click("cmdApply");
    EXPECT_EQ(settings.ToolsKeepsMonitor, 1);
    EXPECT_FALSE(readBytes(iniPath()).toLower().contains("toolskeepsmonitor"));
    click("CMDSave");
    EXPECT_TRUE(readBytes(iniPath()).contains("ToolsKeepsMonitor=1\r\n")) << readBytes(iniPath()).constData();

    click("ChkToolsKeep");
    click("cmdRefresh");
    EXPECT_TRUE(keep->isChecked());
    click("ChkToolsKeep");
    click("CMDSave");
    EXPECT_TRUE(readBytes(iniPath()).contains("ToolsKeepsMonitor=0\r\n")) << readBytes(iniPath()).constData();
    EXPECT_EQ(settings.ToolsKeepsMonitor, 0);
}

// The order host names are looked up in: a labelled choice on the General
// tab, reached by the keyboard, whole at every font size, and written to the
// file only once the user picks another order.
TEST_F(FrmSetupTest, AddressFamilyChoiceIsLabelledReachableAndWrittenOnlyOnceChosen) {
    const auto restore = qScopeGuard([] { setAddrFamily(AddrFamily::V4First); });
    auto *choice = get<QComboBox>("CboAddrFamily");
    QWidget *page = get<QWidget>("Frame1_0");
    ASSERT_TRUE(page->isAncestorOf(choice));
    // (A combo box's accessible text on this platform is its current item;
    // the name and the label's relation tell what it chooses.)
    EXPECT_EQ(choice->accessibleName(), QStringLiteral("Look up host names as"));
    EXPECT_FALSE(choice->toolTip().trimmed().isEmpty());
    QStringList texts;
    for (int i = 0; i < choice->count(); ++i) {
        texts << choice->itemText(i);
    }
    EXPECT_EQ(texts,
              (QStringList{"IPv4 First, then IPv6", "IPv6 First, then IPv4", "IPv4 Only", "IPv6 Only"}));
    EXPECT_EQ(choice->currentIndex(), 0);

    // The label's accelerator is the tab's own and leads to the choice, which
    // the tab key reaches after the port boxes.
    const QLabel *caption = nullptr;
    QStringList accelerators;
    for (const QLabel *l : page->findChildren<QLabel *>()) {
        if (l->buddy() == choice) {
            caption = l;
        }
    }
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Look Up &Names As"));
    for (const QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        accelerators << button->text().toLower();
    }
    for (const char *name : {"cmdRefresh", "CMDSave", "cmdApply", "cmdExit"}) {
        accelerators << get<QAbstractButton>(name)->text().toLower();
    }
    for (const QString &text : accelerators) {
        EXPECT_FALSE(text.contains(QStringLiteral("&n"))) << text.toStdString();
    }
    EXPECT_TRUE(choice->focusPolicy() & Qt::TabFocus);
    QWidget *w = get<QWidget>("txtPortB");
    int steps = 0;
    while (w != choice && steps++ < 50) {
        w = w->nextInFocusChain();
    }
    EXPECT_EQ(w, choice);

    // Whole and inside the tab at every font size the program's lists offer.
    for (const double points : {8.0, 10.0, 10.5, 11.0, 12.0}) {
        SCOPED_TRACE(points);
        QFont font = form->font();
        font.setPointSizeF(points);
        form->setFont(font);
        QCoreApplication::processEvents();
        form->layout()->activate();
        EXPECT_GE(choice->width(), choice->sizeHint().width());
        EXPECT_GE(caption->width(), caption->sizeHint().width());
        const QRect inPage(choice->mapTo(page, QPoint(0, 0)), choice->size());
        EXPECT_TRUE(page->rect().contains(inPage)) << inPage.x() << "," << inPage.width();
    }

    click("CMDSave");
    EXPECT_FALSE(readBytes(iniPath()).toLower().contains("addrfamily")) << readBytes(iniPath()).constData();
    choice->setCurrentIndex(choice->findText(QStringLiteral("IPv6 Only")));
    click("cmdApply");
    EXPECT_EQ(settings.AddrFamily, 6);
    EXPECT_EQ(currentAddrFamily(), AddrFamily::V6Only);
    EXPECT_FALSE(readBytes(iniPath()).toLower().contains("addrfamily"));
    click("CMDSave");
    EXPECT_TRUE(readBytes(iniPath()).contains("AddrFamily=6\r\n")) << readBytes(iniPath()).constData();
    choice->setCurrentIndex(1);
    click("cmdRefresh");
    EXPECT_EQ(choice->currentText(), QStringLiteral("IPv6 Only"));
    EXPECT_EQ(currentAddrFamily(), AddrFamily::V6Only);
}

TEST_F(FrmSetupTest, TheKeyboardWalksTheNotificationTabInReadingOrder) {
    tabs()->setCurrentIndex(2);
    const QStringList expected = {"ChkMail",     "TxtMail",     "txtSMTP",   "txtSMTPP", "CboSMTPsec",
                                  "txtSMTPuser", "txtSMTPpass", "TestEmail", "ChkPage",  "PageModeCk0",
                                  "PageModeCk1", "txtPageNo",   "TxtCom",    "TestCall", "txNTFY",
                                  "ckoneMail",   "ChkRecover",  "ChkNotify"};
    QStringList walked;
    QWidget *w = get<QWidget>("ChkMail");
    for (int step = 0; step < 200 && walked.size() < expected.size(); ++step, w = w->nextInFocusChain()) {
        if (expected.contains(w->objectName()) && !walked.contains(w->objectName())) {
            walked << w->objectName();
        }
    }
    EXPECT_EQ(walked, expected);

    // Each accelerator of the tab and of the buttons below it reaches one
    // control; only the two test commands share theirs.
    QWidget *page = get<QWidget>("Frame1_2");
    QStringList captions;
    for (const QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        captions << button->text();
    }
    for (const QLabel *label : page->findChildren<QLabel *>()) {
        if (label->buddy()) {
            captions << label->text();
        }
    }
    for (const char *name : {"cmdRefresh", "CMDSave", "cmdApply", "cmdExit"}) {
        captions << get<QAbstractButton>(name)->text();
    }
    QMap<QChar, QStringList> byKey;
    for (const QString &caption : captions) {
        const qsizetype amp = caption.indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < caption.size()) {
            byKey[caption.at(amp + 1).toLower()] << caption;
        }
    }
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
        if (it.key() != QLatin1Char('t')) {
            EXPECT_EQ(it.value().size(), 1) << it.value().join(QStringLiteral(", ")).toStdString();
        }
    }
    for (const char *name : {"CboSMTPsec", "txtSMTPuser", "txtSMTPpass", "PageModeCk0", "PageModeCk1",
                             "ChkRecover", "ChkNotify"}) {
        EXPECT_FALSE(get<QWidget>(name)->toolTip().trimmed().isEmpty()) << name;
    }
}

TEST_F(FrmSetupTest, SaveKeepsThePasswordInTheStoreAndNeverInTheFile) {
    tabs()->setCurrentIndex(2);
    QLineEdit *password = edit("txtSMTPpass");
    edit("txtSMTP")->setText(QStringLiteral("smtp.example.org"));
    edit("txtSMTPuser")->setText(QStringLiteral("ops"));
    password->setText(QStringLiteral("hunter2-first"));
    click("CMDSave");
    EXPECT_EQ(dialogs.texts(), QStringList{"New Configuration Applied and Saved"});
    const QMap<QString, QString> first = {{"smtp:ops@smtp.example.org", "hunter2-first"}};
    EXPECT_EQ(secrets.secrets, first);
    EXPECT_FALSE(readBytes(iniPath()).contains("hunter2"));
    EXPECT_TRUE(readBytes(iniPath()).contains("SMTPuser=ops\r\n"));
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_EQ(password->placeholderText(), SetupNotificationTab::kStoredHint);

    // An empty box keeps the stored password, and says that one is stored.
    click("cmdRefresh");
    EXPECT_EQ(password->placeholderText(), SetupNotificationTab::kStoredHint);
    secrets.calls.clear();
    click("CMDSave");
    EXPECT_FALSE(secrets.calls.join(QLatin1Char(' ')).contains(QStringLiteral("write")));
    EXPECT_EQ(secrets.secrets, first);

    // Another login with its password takes the place of the old one.
    edit("txtSMTPuser")->setText(QStringLiteral("noc"));
    EXPECT_TRUE(password->placeholderText().isEmpty());
    password->setText(QStringLiteral("hunter2-second"));
    click("CMDSave");
    const QMap<QString, QString> second = {{"smtp:noc@smtp.example.org", "hunter2-second"}};
    EXPECT_EQ(secrets.secrets, second);

    // A cleared user name lets the password go.
    edit("txtSMTPuser")->clear();
    click("CMDSave");
    EXPECT_TRUE(secrets.secrets.isEmpty());
    EXPECT_TRUE(password->placeholderText().isEmpty());
    EXPECT_FALSE(readBytes(iniPath()).contains("hunter2"));
    EXPECT_EQ(dialogs.texts(), QStringList(4, QStringLiteral("New Configuration Applied and Saved")));
}

TEST_F(FrmSetupTest, AStoreThatCannotKeepThePasswordSaysSoAndTheOtherSettingsStillSave) {
    const struct {
        SecretStore::Status down;
        QString message;
    } cases[] = {
        {SecretStore::Status::NoService,
         test::MemorySecretStore::kNoServiceText +
             QStringLiteral(" The SMTP password was not kept; the other settings were saved. Start the "
                            "desktop's keyring and save the password again.")},
        {SecretStore::Status::Failed,
         QStringLiteral("The SMTP password could not be kept in the secret store: ") +
             test::MemorySecretStore::kFailedText},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        dialogs.shown.clear();
        secrets.down = c.down;
        edit("TxtRunI")->setText(QStringLiteral("20"));
        edit("txtSMTPuser")->setText(QStringLiteral("ops"));
        edit("txtSMTPpass")->setText(QStringLiteral("hunter2"));
        click("CMDSave");
        EXPECT_EQ(dialogs.texts(), QStringList({"New Configuration Applied and Saved", c.message}));
        EXPECT_TRUE(secrets.secrets.isEmpty());
        const QByteArray ini = readBytes(iniPath());
        EXPECT_TRUE(ini.contains("RunInt=20\r\n"));
        EXPECT_TRUE(ini.contains("SMTPuser=ops\r\n"));
        EXPECT_FALSE(ini.contains("hunter2"));
        // Nothing is kept, not even in the window.
        EXPECT_TRUE(edit("txtSMTPpass")->text().isEmpty());
        EXPECT_TRUE(edit("txtSMTPpass")->placeholderText().isEmpty());
    }
}

// The dialog on a desktop session of its own, with the program's secret store.
class FrmSetupDesktopTest : public FrmSetupTest {
protected:
    // Every file under `dir` that holds `text` in plain bytes.
    static QStringList filesHolding(const QString &dir, const QByteArray &text) {
        QStringList found;
        QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text)) {
                found << path;
            }
        }
        return found;
    }
    // The password the desktop's keyring holds for the program's login `key`,
    // as another client of the keyring finds it.
    static QString keyringHolds(const QString &key) {
        QProcess lookup;
        lookup.start(QStringLiteral("secret-tool"),
                     {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("Korvane-OX"),
                      QStringLiteral("user"), key});
        EXPECT_TRUE(lookup.waitForFinished(20000));
        return QString::fromUtf8(lookup.readAllStandardOutput());
    }
    void typeLoginAndSave() {
        tabs()->setCurrentIndex(2);
        edit("txtSMTP")->setText(QStringLiteral("smtp.example.org"));
        QTest::keyClicks(edit("txtSMTPuser"), QStringLiteral("ops@example.org"));
        QTest::keyClicks(edit("txtSMTPpass"), QString::fromLatin1(kPassword));
        click("CMDSave");
    }

    static constexpr const char *kPassword = "Correct-Horse-7";
    KeychainSecretStore keychain;
};

TEST_F(FrmSetupDesktopTest, SaveKeepsThePasswordInTheDesktopsKeyring) {
    if (!test::onPrivateSessionBus(test::SessionBus::WithKeyring)) {
        return;
    }
    open(keychain);
    typeLoginAndSave();
    ASSERT_TRUE(test::spinUntil([&] { return !dialogs.shown.isEmpty(); }));
    EXPECT_EQ(dialogs.texts(), QStringList{"New Configuration Applied and Saved"});
    const QString key =
        SecretStore::smtpKey(QStringLiteral("smtp.example.org"), QStringLiteral("ops@example.org"));
    EXPECT_EQ(keyringHolds(key), QString::fromLatin1(kPassword));
    EXPECT_TRUE(readBytes(iniPath()).contains("SMTPuser=ops@example.org\r\n"));
    EXPECT_EQ(filesHolding(dir.path(), kPassword), QStringList());
    EXPECT_EQ(filesHolding(test::privateHome(), kPassword), QStringList());
    EXPECT_TRUE(test::spinUntil(
        [&] { return edit("txtSMTPpass")->placeholderText() == SetupNotificationTab::kStoredHint; }));

    // Opened again, the dialog finds the stored password; a cleared user name removes it.
    form->close();
    open(keychain);
    EXPECT_TRUE(test::spinUntil(
        [&] { return edit("txtSMTPpass")->placeholderText() == SetupNotificationTab::kStoredHint; }));
    edit("txtSMTPuser")->clear();
    click("CMDSave");
    ASSERT_TRUE(test::spinUntil([&] { return dialogs.shown.size() == 2; }));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("New Configuration Applied and Saved"));
    EXPECT_EQ(keyringHolds(key), QString());
}

TEST_F(FrmSetupDesktopTest, WithoutASecretStoreSaveSaysSoAndKeepsNothing) {
    if (!test::onPrivateSessionBus(test::SessionBus::WithoutSecretStore)) {
        return;
    }
    open(keychain);
    edit("TxtRunI")->setText(QStringLiteral("20"));
    typeLoginAndSave();
    ASSERT_TRUE(test::spinUntil([&] { return dialogs.shown.size() == 2; }));
    EXPECT_EQ(
        dialogs.texts(),
        QStringList({"New Configuration Applied and Saved",
                     "No secret store (a keyring such as GNOME Keyring or KWallet) is running on this "
                     "desktop. The SMTP password was not kept; the other settings were saved. Start the "
                     "desktop's keyring and save the password again."}));
    const QByteArray ini = readBytes(iniPath());
    EXPECT_TRUE(ini.contains("RunInt=20\r\n"));
    EXPECT_TRUE(ini.contains("SMTPuser=ops@example.org\r\n"));
    EXPECT_EQ(filesHolding(dir.path(), kPassword), QStringList());
    EXPECT_EQ(filesHolding(test::privateHome(), kPassword), QStringList());
    EXPECT_TRUE(edit("txtSMTPpass")->text().isEmpty());
}

// The dialog as it opens shows all its tabs without scrolling to them, and
// every control and caption of every tab whole.
TEST_F(FrmSetupTest, EveryTabAndControlIsWhole) {
    for (const QToolButton *arrow : tabs()->tabBar()->findChildren<QToolButton *>()) {
        EXPECT_FALSE(arrow->isVisible()) << "the tab bar scrolls";
    }
    for (int i = 0; i < tabs()->count(); ++i) {
        tabs()->setCurrentIndex(i);
        QCoreApplication::processEvents();
        EXPECT_EQ(test::cutControls(tabs()->widget(i)).join(QStringLiteral("; ")).toStdString(), "")
            << tabs()->tabText(i).toStdString();
    }
}

}  // namespace
}  // namespace kox
