#include "StoreFiles.h"
#include "probes/HostAddress.h"
#include "store/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kox {
namespace {

using test::readBytes;
using test::writeBytes;

// What Save writes from a dialog that shows the default settings.
SaveTexts defaultTexts() {
    SaveTexts texts;
    texts.RunInt = QStringLiteral("5");
    texts.Schedule = QStringLiteral("1");
    texts.Email = QStringLiteral("0");
    texts.Page = QStringLiteral("0");
    texts.ComP = QStringLiteral("1");
    texts.NTFY = QStringLiteral("3");
    texts.oneMail = QStringLiteral("0");
    texts.Ping = QStringLiteral("True");
    texts.PortA = QStringLiteral("135");
    texts.PortB = QStringLiteral("23");
    texts.Log = QStringLiteral("True");
    texts.SMTPml = QStringLiteral("25");
    texts.SMTPserv = defaultSmtpServer();
    texts.SMTPsec = texts.PageMode = texts.Recover = texts.Notify = QStringLiteral("0");
    return texts;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    QString iniPath() const { return dir.path() + QStringLiteral("/Korvane.ini"); }
    void writeIni(const QByteArray &content) { writeBytes(iniPath(), content); }
    WindowSizeTwips load() { return LoadSettings(settings, dir.path()); }

    QTemporaryDir dir;
    MonitorSettings settings;
};

TEST_F(SettingsStoreTest, NoSettingsFileGivesEveryDefault) {
    settings.RunInt = 99;
    settings.Ping = QStringLiteral("x");
    const WindowSizeTwips size = LoadSettings(settings, dir.path() + QStringLiteral("/"));

    EXPECT_EQ(settings.AppPath, dir.path());
    EXPECT_EQ(settings.IniFile, iniPath());
    EXPECT_EQ(settings.HostFile, dir.path() + QStringLiteral("/Host.dat"));
    EXPECT_EQ(settings.MyName, QString());
    EXPECT_EQ(settings.Dial, QString());
    EXPECT_EQ(settings.Ping, QStringLiteral("True"));
    EXPECT_EQ(settings.Log, QStringLiteral("True"));
    EXPECT_EQ(settings.RunInt, 5);
    EXPECT_EQ(settings.ComP, 1);
    EXPECT_EQ(settings.NTFY, 3);
    EXPECT_EQ(settings.Schedule, 1);
    EXPECT_EQ(settings.Email, 0);
    EXPECT_EQ(settings.Page, 0);
    EXPECT_EQ(settings.oneMail, 0);
    EXPECT_EQ(settings.PortA, 135);
    EXPECT_EQ(settings.PortB, 23);
    EXPECT_EQ(settings.SMTPml, 25);
    EXPECT_EQ(settings.SMTPserv, defaultSmtpServer());
    EXPECT_FALSE(settings.SMTPserv.isEmpty());
    EXPECT_EQ(settings.ComDevice, QString());
    EXPECT_EQ(size.width, 7992);
    EXPECT_EQ(size.height, 5940);
    EXPECT_FALSE(QFile::exists(iniPath())) << "reading never creates the file";
}

TEST_F(SettingsStoreTest, EveryKeyReachesItsField) {
    writeIni(
        "[Setup]\r\nHostFile=/h/list.dat\r\nMyName=me@example.org\r\nDial#=555-1234\r\nPing=False\r\n"
        "Log=no\r\nRunInt=11\r\nComP=2\r\nNTFY=4\r\nSchedule=2\r\nEmail=1\r\nPage=1\r\noneMail=1\r\n"
        "PortA=8080\r\nPortB=2222\r\nSMTPml=2525\r\nSMTPserv=mail.lan\r\nComDevice=/dev/pts/7\r\n"
        "NetWidth=9000\r\nNetHeight=6000\r\nSMTPsec=1\r\nSMTPuser=ops\r\nPageMode=1\r\nRecover=1\r\n"
        "Notify=1\r\nToolsKeepsMonitor=1\r\n");
    const WindowSizeTwips size = load();
    EXPECT_EQ(settings.HostFile, QStringLiteral("/h/list.dat"));
    EXPECT_EQ(settings.MyName, QStringLiteral("me@example.org"));
    EXPECT_EQ(settings.Dial, QStringLiteral("555-1234"));
    EXPECT_EQ(settings.Ping, QStringLiteral("False"));
    EXPECT_EQ(settings.Log, QStringLiteral("no"));
    EXPECT_EQ(settings.RunInt, 11);
    EXPECT_EQ(settings.ComP, 2);
    EXPECT_EQ(settings.NTFY, 4);
    EXPECT_EQ(settings.Schedule, 2);
    EXPECT_EQ(settings.Email, 1);
    EXPECT_EQ(settings.Page, 1);
    EXPECT_EQ(settings.oneMail, 1);
    EXPECT_EQ(settings.PortA, 8080);
    EXPECT_EQ(settings.PortB, 2222);
    EXPECT_EQ(settings.SMTPml, 2525);
    EXPECT_EQ(settings.SMTPserv, QStringLiteral("mail.lan"));
    EXPECT_EQ(settings.ComDevice, QStringLiteral("/dev/pts/7"));
    EXPECT_EQ(size.width, 9000);
    EXPECT_EQ(size.height, 6000);
    EXPECT_EQ(settings.SMTPsec, 1);
    EXPECT_EQ(settings.SMTPuser, QStringLiteral("ops"));
    EXPECT_EQ(settings.PageMode, 1);
    EXPECT_EQ(settings.Recover, 1);
    EXPECT_EQ(settings.Notify, 1);
    EXPECT_EQ(settings.ToolsKeepsMonitor, 1);

    // The re-read takes the same keys, the host file and window size excepted.
    writeIni(
        "[Setup]\r\nHostFile=/other.dat\r\nMyName=you\r\nDial#=9\r\nPing=True\r\nLog=True\r\nRunInt=12\r\n"
        "ComP=3\r\nNTFY=5\r\nSchedule=1\r\nEmail=0\r\nPage=0\r\noneMail=0\r\nPortA=81\r\nPortB=82\r\n"
        "SMTPml=26\r\nSMTPserv=mx.lan\r\nComDevice=/dev/ttyUSB0\r\nSMTPsec=2\r\nSMTPuser=\r\n");
    ReloadSettings(settings);
    EXPECT_EQ(settings.HostFile, QStringLiteral("/h/list.dat"));
    EXPECT_EQ(settings.MyName, QStringLiteral("you"));
    EXPECT_EQ(settings.Dial, QStringLiteral("9"));
    EXPECT_EQ(settings.Ping, QStringLiteral("True"));
    EXPECT_EQ(settings.Log, QStringLiteral("True"));
    EXPECT_EQ(settings.RunInt, 12);
    EXPECT_EQ(settings.ComP, 3);
    EXPECT_EQ(settings.NTFY, 5);
    EXPECT_EQ(settings.Schedule, 1);
    EXPECT_EQ(settings.Email, 0);
    EXPECT_EQ(settings.Page, 0);
    EXPECT_EQ(settings.oneMail, 0);
    EXPECT_EQ(settings.PortA, 81);
    EXPECT_EQ(settings.PortB, 82);
    EXPECT_EQ(settings.SMTPml, 26);
    EXPECT_EQ(settings.SMTPserv, QStringLiteral("mx.lan"));
    EXPECT_EQ(settings.ComDevice, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(settings.SMTPsec, 2);
    EXPECT_EQ(settings.SMTPuser, QString());
    EXPECT_EQ(settings.PageMode, 0) << "a key that is gone reads as its default";
    EXPECT_EQ(settings.ToolsKeepsMonitor, 0) << "a key that is gone reads as its default";
}

// Save leaves "ToolsKeepsMonitor" out of a file that never held it until the
// user chooses 1; once the key is there it follows the choice, back to 0 too.
TEST_F(SettingsStoreTest, ToolsKeepsMonitorIsWrittenOnlyOnceChosen) {
    const struct {
        const char *before;
        const char *value;
        const char *after;  // the key's line, or "" for no such line
    } cases[] = {
        {"", "0", ""},
        {"[Setup]\r\nRunInt=5\r\n", "0", ""},
        {"", "1", "ToolsKeepsMonitor=1\r\n"},
        {"[Setup]\r\nToolsKeepsMonitor=1\r\n", "0", "ToolsKeepsMonitor=0\r\n"},
        {"[Setup]\r\ntoolskeepsmonitor=1\r\n", "0", "toolskeepsmonitor=0\r\n"},
    };
    load();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        QFile::remove(iniPath());
        if (*c.before) {
            writeIni(c.before);
        }
        SaveTexts texts = defaultTexts();
        texts.ToolsKeepsMonitor = QString::fromLatin1(c.value);
        SaveSettings(settings, texts);
        const QByteArray written = readBytes(iniPath());
        const qsizetype lines =
            QString::fromLatin1(written).count(QStringLiteral("ToolsKeepsMonitor"), Qt::CaseInsensitive);
        EXPECT_EQ(lines, *c.after ? 1 : 0) << written.constData();
        EXPECT_TRUE(written.contains(c.after)) << written.constData();
        if (!*c.before) {
            // A new key goes after the keys Save has always written.
            EXPECT_TRUE(written.endsWith(QByteArray("Notify=0\r\n") + c.after)) << written.constData();
        }
    }
}

// "AddrFamily" names the order host names are resolved in. Both loads read it;
// a value that names no order works as the default, IPv4 first, and Save
// writes it only once the user chose another order or the file holds it.
TEST_F(SettingsStoreTest, AddrFamilyIsReadAsStoredAndWrittenOnlyOnceChosen) {
    const struct {
        const char *line;  // the key's line in the file, "" for none
        int field;
        AddrFamily order;
        int reread;  // after a re-read over the field holding 42
    } reads[] = {
        {"", 0, AddrFamily::V4First, 0},
        {"AddrFamily=0", 0, AddrFamily::V4First, 0},
        {"AddrFamily=1", 1, AddrFamily::V6First, 1},
        {"addrfamily=4", 4, AddrFamily::V4Only, 4},
        {"AddrFamily= 6 ", 6, AddrFamily::V6Only, 6},
        {"AddrFamily=3", 3, AddrFamily::V4First, 3},
        {"AddrFamily=-1", -1, AddrFamily::V4First, -1},
        {"AddrFamily=v6", 0, AddrFamily::V4First, 0},
        // Too large for the field: 0 at start-up, the value before on a re-read.
        {"AddrFamily=99999", 0, AddrFamily::V4First, 42},
    };
    for (const auto &r : reads) {
        SCOPED_TRACE(r.line);
        writeIni(QByteArray("[Setup]\r\n") + r.line + "\r\n");
        settings.AddrFamily = 42;
        load();
        EXPECT_EQ(settings.AddrFamily, r.field);
        EXPECT_EQ(addrFamilyFromSetting(settings.AddrFamily), r.order);
        settings.AddrFamily = 42;
        ReloadSettings(settings);
        EXPECT_EQ(settings.AddrFamily, r.reread) << "re-read";
    }

    const struct {
        const char *before;
        const char *value;
        const char *after;  // the key's line, or "" for no such line
    } writes[] = {
        {"[Setup]\r\nRunInt=5\r\n", "0", ""},
        {"", "6", "AddrFamily=6\r\n"},
        {"[Setup]\r\nAddrFamily=1\r\n", "0", "AddrFamily=0\r\n"},
        {"[Setup]\r\nAddrFamily=3\r\n", "3", "AddrFamily=3\r\n"},
    };
    for (const auto &w : writes) {
        SCOPED_TRACE(w.before);
        QFile::remove(iniPath());
        if (*w.before) {
            writeIni(w.before);
        }
        SaveTexts texts = defaultTexts();
        texts.AddrFamily = QString::fromLatin1(w.value);
        SaveSettings(settings, texts);
        const QByteArray written = readBytes(iniPath());
        EXPECT_EQ(QString::fromLatin1(written).count(QStringLiteral("AddrFamily")), *w.after ? 1 : 0)
            << written.constData();
        EXPECT_TRUE(written.contains(w.after)) << written.constData();
        if (!*w.before) {
            EXPECT_TRUE(written.endsWith(QByteArray("Notify=0\r\n") + w.after)) << written.constData();
        }
    }
}

// "Metrics" stays out of a file that never held it while it is empty; once
// there it follows the field, empty too. Both loads read it without blanks.
TEST_F(SettingsStoreTest, MetricsIsWrittenOnlyOnceSet) {
    const struct {
        const char *before;
        const char *value;
        const char *after;  // the key's line, or "" for no such line
    } cases[] = {
        {"", "", ""},
        {"[Setup]\r\nRunInt=5\r\n", "", ""},
        {"", "[::1]:9100", "Metrics=[::1]:9100\r\n"},
        {"[Setup]\r\nMetrics=127.0.0.1:9100\r\n", "", "Metrics=\r\n"},
    };
    load();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        QFile::remove(iniPath());
        if (*c.before) {
            writeIni(c.before);
        }
        SaveTexts texts = defaultTexts();
        texts.Metrics = QString::fromLatin1(c.value);
        SaveSettings(settings, texts);
        const QByteArray written = readBytes(iniPath());
        EXPECT_EQ(written.count("Metrics="), *c.after ? 1 : 0) << written.constData();
        EXPECT_TRUE(written.contains(c.after)) << written.constData();
    }
    writeIni("[Setup]\r\nMetrics= 0.0.0.0:9100 \r\n");
    load();
    EXPECT_EQ(settings.Metrics, QStringLiteral("0.0.0.0:9100"));
    writeIni("[Setup]\r\nRunInt=5\r\n");
    ReloadSettings(settings);
    EXPECT_EQ(settings.Metrics, QString()) << "a key that is gone reads as empty";
}

// The SNMP version of each host: kept in a section of its own, written only
// when it changes, so a file whose user never chose "2c" stays as it was.
TEST_F(SettingsStoreTest, SnmpVersionsAreKeptPerHost) {
    const struct {
        const char *before;
        const char *host;
        const char *version;
        const char *after;  // the whole file; nullptr: as before
    } cases[] = {
        {"", "10.77.0.2", "1", nullptr},
        {"[Setup]\r\nRunInt=5\r\n", "10.77.0.2", "1", nullptr},
        {"[Setup]\r\nRunInt=5\r\n", " router ", "2c",
         "[Setup]\r\nRunInt=5\r\n\r\n[SnmpVersion]\r\nrouter=2c\r\n"},
        {"[SnmpVersion]\r\nrouter=2c\r\n", "router", "2c", nullptr},
        {"[SnmpVersion]\r\nrouter=2c\r\n", "router", "1", "[SnmpVersion]\r\nrouter=1\r\n"},
        {"[SnmpVersion]\r\nrouter=2c\r\n", "switch", "2c", "[SnmpVersion]\r\nrouter=2c\r\nswitch=2c\r\n"},
        {"", "[fd00::2]", "2c", "[SnmpVersion]\r\nfd00::2=2c\r\n"},
        {"[SnmpVersion]\r\nfd00::2=2c\r\n", " fd00::2 ", "2c", nullptr},
        {"[SnmpVersion]\r\nfd00::2=2c\r\n", "[fd00::2]", "1", "[SnmpVersion]\r\nfd00::2=1\r\n"},
        {"", "a=b", "2c", nullptr},
        {"", "", "2c", nullptr},
    };
    load();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host);
        QFile::remove(iniPath());
        if (*c.before) {
            writeIni(c.before);
        }
        WriteSnmpVersion(settings, QString::fromLatin1(c.host), QString::fromLatin1(c.version));
        if (!c.after) {
            EXPECT_EQ(QFile::exists(iniPath()), *c.before != 0);
            if (*c.before) {
                EXPECT_EQ(readBytes(iniPath()), QByteArray(c.before));
            }
            continue;
        }
        EXPECT_EQ(readBytes(iniPath()), QByteArray(c.after));
        EXPECT_EQ(ReadSnmpVersion(settings, QString::fromLatin1(c.host)), QString::fromLatin1(c.version));
    }
    EXPECT_EQ(ReadSnmpVersion(settings, QStringLiteral("elsewhere")), QStringLiteral("1"));
}

// Version 3's choices of each host: only those that differ from what the
// file gives (the defaults for a host never set) are written.
TEST_F(SettingsStoreTest, SnmpV3ChoicesAreKeptPerHostOnceChanged) {
    const struct {
        const char *before;
        SnmpV3Choice choice;
        const char *after;  // nullptr: as before
    } cases[] = {
        {"[Setup]\r\nRunInt=5\r\n", {"", "noAuthNoPriv", "SHA", "AES"}, nullptr},
        {"[Setup]\r\nRunInt=5\r\n",
         {" ops ", "noAuthNoPriv", "SHA", "AES"},
         "[Setup]\r\nRunInt=5\r\n\r\n[SnmpV3User]\r\nrouter=ops\r\n"},
        {"[SnmpV3User]\r\nrouter=ops\r\n",
         {"ops", "authPriv", "SHA", "AES-256"},
         "[SnmpV3User]\r\nrouter=ops\r\n\r\n[SnmpV3Level]\r\nrouter=authPriv\r\n\r\n"
         "[SnmpV3Priv]\r\nrouter=AES-256\r\n"},
        {"[SnmpV3Auth]\r\nrouter=MD5\r\n", {"", "noAuthNoPriv", "MD5", "AES"}, nullptr},
    };
    load();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        QFile::remove(iniPath());
        writeIni(c.before);
        WriteSnmpV3Choice(settings, QStringLiteral("router"), c.choice);
        EXPECT_EQ(readBytes(iniPath()), QByteArray(c.after ? c.after : c.before));
        const SnmpV3Choice back = ReadSnmpV3Choice(settings, QStringLiteral("router"));
        EXPECT_EQ(back.User, c.choice.User.trimmed());
        EXPECT_EQ(back.Level, c.choice.Level);
        EXPECT_EQ(back.Auth, c.choice.Auth);
        EXPECT_EQ(back.Priv, c.choice.Priv);
    }
}

TEST_F(SettingsStoreTest, PingAndLogKeepTheirTextAndOnlyTrueIsTrue) {
    struct Case {
        const char *stored;
        const char *field;  // the record's text
    };
    const Case cases[] = {
        {"True", "True"},     {"true", "true"}, {"TRUE", "TRUE"},
        {"  True  ", "True"}, {"", ""},         {"False", "False"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        writeIni(QByteArray("[Setup]\r\nPing=") + c.stored + "\r\nLog=" + c.stored + "\r\n");
        load();
        EXPECT_EQ(settings.Ping, QString::fromUtf8(c.field));
        EXPECT_EQ(settings.Log, QString::fromUtf8(c.field));
    }
}

TEST_F(SettingsStoreTest, IntegerKeysReadTheLeadingIntegerWithinTheFieldRange) {
    struct Case {
        const char *text;
        qint64 atStartUp;
        qint64 onReread;  // the field held 77 before
    };
    constexpr qint64 kKept = 77;
    const Case shortCases[] = {
        {"40000", 0, kKept},
        {"32767", 32767, 32767},
        {"-32768", -32768, -32768},
        {"32768", 0, kKept},
        {"-32769", 0, kKept},
        {"99999999999999999999", 0, kKept},
        {"abc", 0, 0},
        {"", 0, 0},
        {"12abc", 12, 12},
        {"+3", 3, 3},
        {"-4", -4, -4},
        {"0x10", 0, 0},
        {"1.9", 1, 1},
        {"- 4", 0, 0},
    };
    for (const Case &c : shortCases) {
        SCOPED_TRACE(c.text);
        writeIni(QByteArray("[Setup]\r\nRunInt=") + c.text + "\r\nSMTPml=" + c.text + "\r\n");
        load();
        EXPECT_EQ(settings.RunInt, c.atStartUp);
        EXPECT_EQ(settings.SMTPml, c.atStartUp);
        settings.RunInt = settings.SMTPml = kKept;
        ReloadSettings(settings);
        EXPECT_EQ(settings.RunInt, c.onReread);
        EXPECT_EQ(settings.SMTPml, c.onReread);
    }

    // The ports are 32-bit fields.
    const Case portCases[] = {
        {"70000", 70000, 70000},
        {"2147483647", 2147483647, 2147483647},
        {"3000000000", 0, kKept},
    };
    for (const Case &c : portCases) {
        SCOPED_TRACE(c.text);
        writeIni(QByteArray("[Setup]\r\nPortA=") + c.text + "\r\n");
        load();
        EXPECT_EQ(settings.PortA, c.atStartUp);
        settings.PortA = kKept;
        ReloadSettings(settings);
        EXPECT_EQ(settings.PortA, c.onReread);
    }
}

TEST_F(SettingsStoreTest, OnlyAMissingKeyTakesItsDefault) {
    // "RunInt" is present but empty (not a number: 0); "NTFY" and "PortA" live in
    // another section only, so they are missing here.
    writeIni("[Setup]\r\nRunInt=\r\nMyName=\r\n\r\n[Other]\r\nNTFY=9\r\nPortA=1\r\nSetup=1\r\n");
    load();
    EXPECT_EQ(settings.RunInt, 0);
    EXPECT_EQ(settings.MyName, QString());
    EXPECT_EQ(settings.NTFY, 3);
    EXPECT_EQ(settings.PortA, 135);
    EXPECT_EQ(settings.SMTPserv, defaultSmtpServer());
}

TEST_F(SettingsStoreTest, SectionAndKeyNamesMatchWithoutCase) {
    writeIni("[sEtUp]\r\ndial#=555\r\nrunint=9\r\nSMTPSERV=mail.lan\r\n");
    load();
    EXPECT_EQ(settings.Dial, QStringLiteral("555"));
    EXPECT_EQ(settings.RunInt, 9);
    EXPECT_EQ(settings.SMTPserv, QStringLiteral("mail.lan"));

    // Save replaces those lines in place instead of adding a second key.
    SaveTexts texts = defaultTexts();
    texts.Dial = QStringLiteral("777");
    texts.RunInt = QStringLiteral("9");
    texts.SMTPserv = QStringLiteral("mail.lan");
    SaveSettings(settings, texts);
    const QByteArray saved = readBytes(iniPath());
    EXPECT_TRUE(saved.startsWith("[sEtUp]\r\ndial#=777\r\nrunint=9\r\nSMTPSERV=mail.lan\r\nMyName=\r\n"))
        << saved.constData();
    EXPECT_EQ(saved.count("Dial#="), 0);
    EXPECT_EQ(saved.toLower().count("dial#="), 1);
}

TEST_F(SettingsStoreTest, TextValuesAreCutToTheirBuffer) {
    const QByteArray longAscii(300, 'a');
    QByteArray longUtf8;
    for (int i = 0; i < 200; ++i) {
        longUtf8 += "\xC3\xA9";  // e with acute accent, two bytes, one character
    }
    longUtf8 += "\xF0\x9F\x98\x80";  // one character outside the 16-bit range
    writeIni("[Setup]\r\nHostFile=" + longAscii + "\r\nMyName=" + longUtf8 + "\r\nDial#=" + longAscii +
             "\r\nSMTPserv=" + longAscii + "\r\n");
    load();
    // A path is never cut: a cut one names another file.
    EXPECT_EQ(settings.HostFile, QString::fromLatin1(longAscii));
    EXPECT_EQ(settings.MyName, QString(127, QChar(0xE9)));
    EXPECT_EQ(settings.Dial.size(), 127);
    EXPECT_EQ(settings.SMTPserv.size(), 255);
    ReloadSettings(settings);
    EXPECT_EQ(settings.SMTPserv.size(), 127);

    // A cut never splits a character that takes two UTF-16 units.
    writeIni("[Setup]\r\nMyName=" + QByteArray(126, 'b') + "\xF0\x9F\x98\x80" + "c\r\n");
    load();
    EXPECT_EQ(settings.MyName, QString(126, QLatin1Char('b')) + QString::fromUtf8("\xF0\x9F\x98\x80"));
}

TEST_F(SettingsStoreTest, RereadKeepsTheHostFileAndDropsUnsavedChanges) {
    writeIni("[Setup]\r\nHostFile=/a.dat\r\nMyName=saved\r\nRunInt=7\r\n");
    load();
    settings.MyName = QStringLiteral("applied, not saved");
    settings.RunInt = 30;
    writeIni("[Setup]\r\nHostFile=/b.dat\r\nMyName=saved\r\nRunInt=7\r\n");
    ReloadSettings(settings);
    EXPECT_EQ(settings.HostFile, QStringLiteral("/a.dat"));
    EXPECT_EQ(settings.MyName, QStringLiteral("saved"));
    EXPECT_EQ(settings.RunInt, 7);
}

TEST_F(SettingsStoreTest, SaveWritesItsKeysInOrderByteForByte) {
    load();
    SaveSettings(settings, defaultTexts());
    EXPECT_EQ(readBytes(iniPath()),
              QByteArray("[Setup]\r\nMyName=\r\nRunInt=5\r\nSchedule=1\r\nEmail=0\r\nPage=0\r\nDial#=\r\n"
                         "ComP=1\r\nNTFY=3\r\noneMail=0\r\nPing=True\r\nPortA=135\r\nPortB=23\r\n"
                         "Log=True\r\nSMTPml=25\r\nSMTPserv=smtp.example.com\r\nSMTPsec=0\r\nSMTPuser=\r\n"
                         "PageMode=0\r\nRecover=0\r\nNotify=0\r\n"));

    // Typed texts are written as typed; the other lines of the file stay as
    // they were, and keys new to the section go after its last line.
    writeIni("; kept comment\n[Setup]\nHostFile=/h.dat\nRunInt=5\nNetWidth=9000\n\n[Other]\nMyName=x\n");
    SaveTexts texts = defaultTexts();
    texts.RunInt = QStringLiteral("10x");
    texts.MyName = QStringLiteral("ops@example.org");
    texts.SMTPserv = QStringLiteral("mx.lan");
    SaveSettings(settings, texts);
    EXPECT_EQ(
        readBytes(iniPath()),
        QByteArray("; kept comment\r\n[Setup]\r\nHostFile=/h.dat\r\nRunInt=10x\r\nNetWidth=9000\r\n"
                   "MyName=ops@example.org\r\nSchedule=1\r\nEmail=0\r\nPage=0\r\nDial#=\r\nComP=1\r\n"
                   "NTFY=3\r\noneMail=0\r\nPing=True\r\nPortA=135\r\nPortB=23\r\nLog=True\r\n"
                   "SMTPml=25\r\nSMTPserv=mx.lan\r\nSMTPsec=0\r\nSMTPuser=\r\nPageMode=0\r\nRecover=0\r\n"
                   "Notify=0\r\n\r\n[Other]\r\nMyName=x\r\n"));
}

TEST_F(SettingsStoreTest, HostFileAndWindowSizeWritesCreateTheFileAndReplaceTheirKeys) {
    load();
    const QString hosts = dir.path() + QStringLiteral("/lists/office.dat");
    WriteHostFileSetting(settings, hosts);
    EXPECT_EQ(settings.HostFile, hosts);
    WriteWindowSize(settings, 8000, 6000);
    WriteWindowSize(settings, 8100, 6100);
    EXPECT_EQ(readBytes(iniPath()),
              "[Setup]\r\nHostFile=" + hosts.toUtf8() + "\r\nNetWidth=8100\r\nNetHeight=6100\r\n");

    MonitorSettings next;
    const WindowSizeTwips size = LoadSettings(next, dir.path());
    EXPECT_EQ(next.HostFile, hosts);
    EXPECT_EQ(size.width, 8100);
    EXPECT_EQ(size.height, 6100);
    EXPECT_EQ(readBytes(iniPath()).count("NetWidth"), 1);
}

TEST_F(SettingsStoreTest, ALongHostFilePathAndProgramDirectoryComeBackWhole) {
    // Paths under a home directory often run past 127 characters.
    const QString deep = dir.path() + QLatin1Char('/') + QString(140, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(deep));
    LoadSettings(settings, deep);
    EXPECT_EQ(settings.HostFile, deep + QStringLiteral("/Host.dat"));

    const QString chosen = deep + QStringLiteral("/office-building-two.dat");
    WriteHostFileSetting(settings, chosen);
    MonitorSettings next;
    LoadSettings(next, deep);
    EXPECT_EQ(next.HostFile, chosen);
}

TEST_F(SettingsStoreTest, AWindowSizeOutsideTheIntegerRangeGivesTheDefault) {
    writeIni("[Setup]\r\nNetWidth=99999999999\r\nNetHeight=junk\r\n");
    const WindowSizeTwips size = load();
    EXPECT_EQ(size.width, 7992);
    EXPECT_EQ(size.height, 0);
}

TEST_F(SettingsStoreTest, AFailingWriteIsIgnored) {
    settings.IniFile = dir.path() + QStringLiteral("/missing-folder/Korvane.ini");
    SaveSettings(settings, defaultTexts());
    WriteWindowSize(settings, 1, 2);
    EXPECT_FALSE(QFile::exists(settings.IniFile));

    // A path that is there but cannot be read as a file is not replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Korvane.ini")));
    settings.IniFile = iniPath();
    SaveSettings(settings, defaultTexts());
    EXPECT_TRUE(QFileInfo(iniPath()).isDir());
}

TEST_F(SettingsStoreTest, AReaderNeverSeesAHalfWrittenFile) {
    load();
    // Large values make a write take long enough for reads to fall inside it.
    const QString big = QString(256 * 1024, QLatin1Char('a'));
    SaveTexts first = defaultTexts();
    SaveTexts second = first;
    first.MyName = big;
    second.MyName = big;
    second.MyName.fill(QLatin1Char('b'));
    SaveSettings(settings, second);
    const QByteArray secondBytes = readBytes(iniPath());
    SaveSettings(settings, first);
    const QByteArray firstBytes = readBytes(iniPath());
    ASSERT_NE(firstBytes, secondBytes);

    std::atomic<bool> writing{true};
    std::atomic<int> reads{0};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (writing.load()) {
            const QByteArray seen = readBytes(iniPath());
            if (seen != firstBytes && seen != secondBytes) {
                ++torn;
            }
            ++reads;
        }
    });
    for (int i = 0; i < 60; ++i) {
        SaveSettings(settings, i % 2 ? first : second);
    }
    writing = false;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0) << "of " << reads.load() << " reads";
}

TEST_F(SettingsStoreTest, BadFilesLoadWithTheValuesTheRulesGive) {
    QByteArray binary;
    for (int i = 0; i < 4096; ++i) {
        binary += char((i * 167 + 13) % 256);
    }
    struct Case {
        const char *name;
        QByteArray content;
        qint64 runInt;
        QString myName;
    };
    const Case cases[] = {
        {"empty file", QByteArray(), 5, QString()},
        {"garbage text", "#!@ no sections here\r\n=5\r\n[\r\n]]]\r\n====\r\n", 5, QString()},
        {"binary bytes, then a section", binary + "\n[Setup]\nRunInt=7\nMyName=m\n", 7, QStringLiteral("m")},
        {"binary value", QByteArray("[Setup]\r\nMyName=a\0b\xFF\r\nRunInt=\x01\x02", 31), 0,
         QString::fromUtf8("a\0b\xEF\xBF\xBD", 6)},
        {"one megabyte line",
         "[Setup]\r\nMyName=" + QByteArray(1 << 20, 'x') + "\r\n" + QByteArray(1 << 20, ';') + "\r\nRunInt=7",
         7, QString(127, QLatin1Char('x'))},
        {"no line ends", "[Setup]RunInt=7 MyName=m", 5, QString()},
        {"CR line ends", "[Setup]\rRunInt=7\rMyName=m", 7, QStringLiteral("m")},
        {"LF line ends", "[Setup]\nRunInt=7\nMyName=m\n", 7, QStringLiteral("m")},
        {"byte order mark", "\xEF\xBB\xBF[Setup]\r\nRunInt=7\r\n", 7, QString()},
        {"section header without bracket", "[Setup\r\nRunInt=7\r\n", 7, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeIni(c.content);
        load();
        EXPECT_EQ(settings.RunInt, c.runInt);
        EXPECT_EQ(settings.MyName, c.myName);
        EXPECT_EQ(settings.NTFY, 3);
    }
}

}  // namespace
}  // namespace kox
