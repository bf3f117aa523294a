#include "setup/SetupCommands.h"

#include "SetupFixture.h"
#include "probes/Resolver.h"
#include "setup/SetupRules.h"

#include <QScopeGuard>

#include <functional>

namespace kox {
namespace {

using test::SetupFixture;

const char *const kApplied = "New Configuration Applied but not Saved";
const char *const kSaved = "New Configuration Applied and Saved";
const char *const kLargest = "The largest 'Run Loop' Interval possible is 1440 minutes (1 day)";
const char *const kSmallest = "The Smallest 'Run Loop' Interval possible is 1 minute";

// A settings file as another session left it; Save rewrites its keys in place.
const QByteArray kSeedIni =
    "[Setup]\r\nMyName=ops@example.org\r\nRunInt=7\r\nComP=2\r\nNTFY=4\r\nPing=False\r\n"
    "PortA=8080\r\nPortB=22\r\nLog=True\r\n";

class SetupCommandsTest : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        writeHosts({{QStringLiteral("gw"), QStringLiteral("router")}});
        writeBytes(iniPath(), kSeedIni);
        HostListing listing = SetupCommands(settings).refresh(values);
        ASSERT_TRUE(listing.opened);
    }
    SetupValues values;
};

enum class Command { Apply, Save };

struct StoreCase {
    const char *name;
    Command command;
    std::function<void(SetupValues &)> edit;
    const char *message;
    bool focus;
    std::function<void(const MonitorSettings &)> check;
    const char *writtenLine;  // a line the saved file holds, or nullptr when nothing is written
};

TEST_F(SetupCommandsTest, ApplyAndSaveStoreTheControls) {
    const StoreCase cases[] = {
        {"1441 apply", Command::Apply, [](auto &v) { v.runInterval = QStringLiteral("1441"); }, kLargest,
         true, [](auto &s) { EXPECT_EQ(s.RunInt, 1441); }, nullptr},
        {"1441 save", Command::Save, [](auto &v) { v.runInterval = QStringLiteral("1441"); }, kLargest, false,
         [](auto &s) { EXPECT_EQ(s.RunInt, 1441); }, nullptr},
        {"0 apply", Command::Apply, [](auto &v) { v.runInterval = QStringLiteral("0"); }, kSmallest, true,
         [](auto &s) { EXPECT_EQ(s.RunInt, 0); }, nullptr},
        {"0 save", Command::Save, [](auto &v) { v.runInterval = QStringLiteral("0"); }, kSmallest, false,
         [](auto &s) { EXPECT_EQ(s.RunInt, 0); }, nullptr},
        {"empty apply", Command::Apply, [](auto &v) { v.runInterval.clear(); }, kSmallest, true,
         [](auto &s) { EXPECT_EQ(s.RunInt, 0); }, nullptr},
        {"empty save", Command::Save, [](auto &v) { v.runInterval.clear(); }, kSmallest, false,
         [](auto &s) { EXPECT_EQ(s.RunInt, 0); }, nullptr},
        // Too large for the settings field: refused like 1441, the running interval stays.
        {"40000 save", Command::Save, [](auto &v) { v.runInterval = QStringLiteral("40000"); }, kLargest,
         false, [](auto &s) { EXPECT_EQ(s.RunInt, 7); }, nullptr},
        {"12.5 apply", Command::Apply, [](auto &v) { v.runInterval = QStringLiteral("12.5"); }, kApplied,
         false, [](auto &s) { EXPECT_EQ(s.RunInt, 12); }, nullptr},
        {"12.5 save", Command::Save, [](auto &v) { v.runInterval = QStringLiteral("12.5"); }, kSaved, false,
         [](auto &s) { EXPECT_EQ(s.RunInt, 12); }, "RunInt=12.5\r\n"},
        {"13.5 rounds to even", Command::Apply, [](auto &v) { v.runInterval = QStringLiteral("13.5"); },
         kApplied, false, [](auto &s) { EXPECT_EQ(s.RunInt, 14); }, nullptr},
        {"port 80x apply", Command::Apply, [](auto &v) { v.portA = QStringLiteral("80x"); }, kApplied, false,
         [](auto &s) { EXPECT_EQ(s.PortA, 8080); }, nullptr},
        {"port 80x save", Command::Save, [](auto &v) { v.portA = QStringLiteral("80x"); }, kSaved, false,
         [](auto &s) { EXPECT_EQ(s.PortA, 80); }, "PortA=80\r\n"},
        {"port B letters save", Command::Save, [](auto &v) { v.portB = QStringLiteral("x"); }, kSaved, false,
         [](auto &s) { EXPECT_EQ(s.PortB, 0); }, "PortB=0\r\n"},
        {"COM letters apply", Command::Apply, [](auto &v) { v.comPort = QStringLiteral("ab"); }, kApplied,
         false, [](auto &s) { EXPECT_EQ(s.ComP, 2); }, nullptr},
        {"COM letters save", Command::Save, [](auto &v) { v.comPort = QStringLiteral("ab"); }, kSaved, false,
         [](auto &s) { EXPECT_EQ(s.ComP, 2); }, "ComP=ab\r\n"},
        {"NTFY 2.5 apply", Command::Apply, [](auto &v) { v.notifyAfter = QStringLiteral("2.5"); }, kApplied,
         false, [](auto &s) { EXPECT_EQ(s.NTFY, 2); }, nullptr},
        {"SMTP port too large", Command::Apply, [](auto &v) { v.smtpPort = QStringLiteral("70000"); },
         kApplied, false, [](auto &s) { EXPECT_EQ(s.SMTPml, 25); }, nullptr},
    };
    const MonitorSettings loaded = settings;
    const SetupValues shown = values;
    for (const StoreCase &c : cases) {
        SCOPED_TRACE(c.name);
        settings = loaded;
        values = shown;
        writeBytes(iniPath(), kSeedIni);
        c.edit(values);
        SetupCommands commands(settings);
        const SetupOutcome outcome =
            c.command == Command::Apply ? commands.apply(values) : commands.save(values);
        EXPECT_EQ(outcome.message, QString::fromLatin1(c.message));
        EXPECT_EQ(outcome.focusRunInterval, c.focus);
        c.check(settings);
        const QByteArray written = readBytes(iniPath());
        if (c.writtenLine) {
            EXPECT_TRUE(outcome.written);
            EXPECT_TRUE(written.contains(c.writtenLine)) << written.constData();
        } else {
            EXPECT_FALSE(outcome.written);
            EXPECT_EQ(written, kSeedIni);
        }
    }
}

TEST_F(SetupCommandsTest, SaveThatCannotWriteTheFileDoesNotClaimIt) {
    settings.IniFile = path(QStringLiteral("no-such-folder/Korvane.ini"));
    values.runInterval = QStringLiteral("20");
    const SetupOutcome outcome = SetupCommands(settings).save(values);
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.message, QStringLiteral("New Configuration Applied but not Saved: the settings file ") +
                                   settings.IniFile + QStringLiteral(" could not be written."));
    EXPECT_EQ(settings.RunInt, 20);
    EXPECT_FALSE(QFile::exists(settings.IniFile));
}

TEST_F(SetupCommandsTest, OptionPairsWithNothingSelectedFallBackToTheSecondOption) {
    values.scanIcmp = values.scanTcp = false;
    values.logAll = values.logErrorsOnly = false;
    SetupCommands(settings).apply(values);
    EXPECT_TRUE(values.scanTcp);
    EXPECT_TRUE(values.logErrorsOnly);
    EXPECT_EQ(settings.Ping, QStringLiteral("False"));
    EXPECT_EQ(settings.Log, QStringLiteral("False"));
}

TEST_F(SetupCommandsTest, RefreshAfterApplyBringsTheSavedValuesBack) {
    EXPECT_EQ(values.runInterval, QStringLiteral("7"));
    EXPECT_TRUE(values.scanTcp);
    values.runInterval = QStringLiteral("30");
    values.scanIcmp = true;
    values.scanTcp = false;
    values.emailAddress = QStringLiteral("night@example.org");
    SetupCommands(settings).apply(values);
    ASSERT_EQ(settings.RunInt, 30);
    ASSERT_EQ(settings.Ping, QStringLiteral("True"));

    SetupCommands(settings).refresh(values);
    EXPECT_EQ(settings.RunInt, 7);
    EXPECT_EQ(settings.Ping, QStringLiteral("False"));
    EXPECT_EQ(settings.MyName, QStringLiteral("ops@example.org"));
    EXPECT_EQ(values.runInterval, QStringLiteral("7"));
    EXPECT_TRUE(values.scanTcp);
    EXPECT_FALSE(values.scanIcmp);
    EXPECT_EQ(values.emailAddress, QStringLiteral("ops@example.org"));
    EXPECT_EQ(readBytes(iniPath()), kSeedIni);
}

TEST_F(SetupCommandsTest, RefreshWithoutAHostFileLoadsNoSetting) {
    values.runInterval = QStringLiteral("99");
    settings.HostFile = path(QStringLiteral("missing/Host.dat"));
    const HostListing listing = SetupCommands(settings).refresh(values);
    EXPECT_FALSE(listing.opened);
    EXPECT_EQ(listing.count(), 0);
    EXPECT_EQ(values.runInterval, QStringLiteral("99"));
}

TEST_F(SetupCommandsTest, LoadShowsStoredTextsAsTheirOptions) {
    // Only the exact text "True" selects ICMP and logging of every event.
    writeBytes(iniPath(), "[Setup]\r\nPing=true\r\nLog=False\r\nSchedule=2\r\nEmail=1\r\n");
    SetupCommands(settings).refresh(values);
    EXPECT_TRUE(values.scanTcp);
    EXPECT_FALSE(values.scanIcmp);
    EXPECT_TRUE(values.logErrorsOnly);
    EXPECT_TRUE(values.runOnStart);
    EXPECT_TRUE(values.emailAlert);
}

// What the file held comes back from a Save of the untouched dialog as the
// dialog shows it: only the exact text "True" is the first option, only 1 a
// tick, only 2 the run on start.
TEST_F(SetupCommandsTest, SaveAfterRefreshWritesTheStoredValuesAsTheDialogShowsThem) {
    const struct {
        const char *stored;
        const char *written;
    } cases[] = {
        {"Ping=True", "Ping=True\r\n"},
        {"Ping=true", "Ping=False\r\n"},
        {"Ping=TRUE", "Ping=False\r\n"},
        {"Ping=  True  ", "Ping=True\r\n"},
        {"Ping=", "Ping=False\r\n"},
        {"Log=true", "Log=False\r\n"},
        {"Log=True", "Log=True\r\n"},
        {"Schedule=2", "Schedule=2\r\n"},
        {"Schedule=0", "Schedule=1\r\n"},
        {"Email=1", "Email=1\r\n"},
        {"Page=-1", "Page=0\r\n"},
        {"oneMail=5", "oneMail=0\r\n"},
        {"PortA=70000", "PortA=70000\r\n"},
        {"RunInt=12abc", "RunInt=12\r\n"},
        {"SMTPsec=2", "SMTPsec=2\r\n"},
        {"SMTPsec=1", "SMTPsec=1\r\n"},
        // A security the dialog does not know is shown as no choice and stays.
        {"SMTPsec=7", "SMTPsec=7\r\n"},
        {"SMTPsec=-1", "SMTPsec=-1\r\n"},
        {"PageMode=1", "PageMode=1\r\n"},
        {"PageMode=2", "PageMode=0\r\n"},
        {"Recover=1", "Recover=1\r\n"},
        {"Recover=-1", "Recover=0\r\n"},
        {"Notify=1", "Notify=1\r\n"},
        {"Notify=2", "Notify=0\r\n"},
        {"ToolsKeepsMonitor=1", "ToolsKeepsMonitor=1\r\n"},
        {"ToolsKeepsMonitor=3", "ToolsKeepsMonitor=0\r\n"},
        {"AddrFamily=1", "AddrFamily=1\r\n"},
        {"AddrFamily=6", "AddrFamily=6\r\n"},
        // An order the dialog does not know is shown as the default it works as, and stays.
        {"AddrFamily=3", "AddrFamily=3\r\n"},
        {"SMTPuser= ops@example.org ", "SMTPuser=ops@example.org\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        writeBytes(iniPath(), QByteArray("[Setup]\r\n") + c.stored + "\r\n");
        SetupCommands commands(settings);
        ASSERT_TRUE(commands.refresh(values).opened);
        EXPECT_EQ(commands.save(values).message, QString::fromLatin1(kSaved));
        const QByteArray written = readBytes(iniPath());
        EXPECT_TRUE(written.contains(c.written)) << written.constData();
    }
}

// The address family order: the resolver takes it whenever the running
// settings change (Refresh, Apply, Save), and the file gets the key only once
// the user picks an order.
TEST_F(SetupCommandsTest, AddrFamilyReachesTheResolverAndTheFileOnlyWhenChosen) {
    const auto restore = qScopeGuard([] { setAddrFamily(AddrFamily::V4First); });
    EXPECT_EQ(values.addrFamily, 0);
    EXPECT_EQ(currentAddrFamily(), AddrFamily::V4First);
    ASSERT_EQ(SetupCommands(settings).save(values).message, QString::fromLatin1(kSaved));
    EXPECT_FALSE(readBytes(iniPath()).contains("AddrFamily")) << "an untouched choice writes nothing";

    const struct {
        int chosen;
        AddrFamily order;
    } choices[] = {
        {1, AddrFamily::V6First}, {4, AddrFamily::V4Only}, {6, AddrFamily::V6Only}, {0, AddrFamily::V4First}};
    for (const auto &c : choices) {
        SCOPED_TRACE(c.chosen);
        const QByteArray before = readBytes(iniPath());
        values.addrFamily = c.chosen;
        EXPECT_EQ(SetupCommands(settings).apply(values).message, QString::fromLatin1(kApplied));
        EXPECT_EQ(settings.AddrFamily, c.chosen);
        EXPECT_EQ(currentAddrFamily(), c.order);
        EXPECT_EQ(readBytes(iniPath()), before);
        EXPECT_EQ(SetupCommands(settings).save(values).message, QString::fromLatin1(kSaved));
        EXPECT_TRUE(readBytes(iniPath()).contains("AddrFamily=" + QByteArray::number(c.chosen) + "\r\n"));
    }

    // Refresh brings back the saved order after an Apply of another.
    writeBytes(iniPath(), kSeedIni + "AddrFamily=6\r\n");
    ASSERT_TRUE(SetupCommands(settings).refresh(values).opened);
    values.addrFamily = 1;
    SetupCommands(settings).apply(values);
    EXPECT_EQ(currentAddrFamily(), AddrFamily::V6First);
    ASSERT_TRUE(SetupCommands(settings).refresh(values).opened);
    EXPECT_EQ(values.addrFamily, 6);
    EXPECT_EQ(currentAddrFamily(), AddrFamily::V6Only);

    // A value that names no order is shown and used as the default, and kept.
    writeBytes(iniPath(), kSeedIni + "AddrFamily=3\r\n");
    ASSERT_TRUE(SetupCommands(settings).refresh(values).opened);
    EXPECT_EQ(values.addrFamily, 0);
    EXPECT_EQ(currentAddrFamily(), AddrFamily::V4First);
    SetupCommands(settings).apply(values);
    EXPECT_EQ(settings.AddrFamily, 3);
}

class SaveFileTest : public SetupFixture {};

TEST_F(SaveFileTest, SaveWritesEveryKeyInItsOrder) {
    writeHosts({});
    SetupValues v;
    v.runOnStart = true;
    v.runInterval = QStringLiteral("15.0");
    v.logAll = false;
    v.logErrorsOnly = true;
    v.scanIcmp = false;
    v.scanTcp = true;
    v.portA = QStringLiteral("443");
    v.portB = QStringLiteral("8o");
    v.emailAlert = true;
    v.emailAddress = QStringLiteral("noc@example.net");
    v.smtpServer = QStringLiteral("smtp.example.net");
    v.smtpPort = QStringLiteral("587");
    v.pageAlert = false;
    v.pagerNumber = QStringLiteral("5550100");
    v.comPort = QStringLiteral("3");
    v.notifyAfter = QStringLiteral("05");
    v.firstAlertOnly = true;
    v.smtpSecurity = 1;
    v.smtpUser = QStringLiteral("noc");
    v.smtpPassword = QStringLiteral("never-in-the-file");
    v.sendSms = true;
    v.recoveryNotice = true;
    v.desktopNotice = true;
    const SetupOutcome outcome = SetupCommands(settings).save(v);
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(readBytes(iniPath()), QByteArray("[Setup]\r\n"
                                               "MyName=noc@example.net\r\n"
                                               "RunInt=15.0\r\n"
                                               "Schedule=2\r\n"
                                               "Email=1\r\n"
                                               "Page=0\r\n"
                                               "Dial#=5550100\r\n"
                                               "ComP=3\r\n"
                                               "NTFY=05\r\n"
                                               "oneMail=1\r\n"
                                               "Ping=False\r\n"
                                               "PortA=443\r\n"
                                               "PortB=8\r\n"
                                               "Log=False\r\n"
                                               "SMTPml=587\r\n"
                                               "SMTPserv=smtp.example.net\r\n"
                                               "SMTPsec=1\r\n"
                                               "SMTPuser=noc\r\n"
                                               "PageMode=1\r\n"
                                               "Recover=1\r\n"
                                               "Notify=1\r\n"));
    EXPECT_EQ(settings.RunInt, 15);
    EXPECT_EQ(settings.NTFY, 5);
    EXPECT_EQ(settings.Schedule, 2);
    EXPECT_EQ(settings.PortB, 8);
    EXPECT_EQ(settings.SMTPml, 587);
    EXPECT_EQ(settings.SMTPsec, 1);
    EXPECT_EQ(settings.SMTPuser, QStringLiteral("noc"));
    EXPECT_EQ(settings.PageMode, 1);
    EXPECT_EQ(settings.Recover, 1);
    EXPECT_EQ(settings.Notify, 1);
}

}  // namespace
}  // namespace kox
