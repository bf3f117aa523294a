#include "StoreFiles.h"
#include "store/IniFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kox {
namespace {

const QString kSetup = QStringLiteral("Setup");

TEST(IniFileTest, AChangeLeavesEveryOtherLineAsItWas) {
    // Comments, blank lines, non-ASCII text, bytes that are not UTF-8 and odd
    // spacing survive a change; only line ends become CR LF.
    const QByteArray before =
        "; B\xC3\xBCro settings\n[Setup]\n  MyName = a@b  \nnoise \xFF\xFE line\r\nDial#=1\n\n[Other]\nk=v";
    IniFile ini = IniFile::fromBytes(before);
    ini.setValue(kSetup, QStringLiteral("dial#"), QStringLiteral("2"));
    EXPECT_EQ(ini.toBytes(),
              QByteArray("; B\xC3\xBCro settings\r\n[Setup]\r\n  MyName = a@b  \r\nnoise \xFF\xFE line\r\n"
                         "Dial#=2\r\n\r\n[Other]\r\nk=v\r\n"));
    EXPECT_EQ(ini.value(kSetup, QStringLiteral("myname")), QStringLiteral("a@b"));
}

TEST(IniFileTest, NewKeysAndSectionsAreAddedWhereAReaderExpectsThem) {
    IniFile empty;
    empty.setValue(kSetup, QStringLiteral("RunInt"), QStringLiteral("5"));
    EXPECT_EQ(empty.toBytes(), QByteArray("[Setup]\r\nRunInt=5\r\n"));

    IniFile ini = IniFile::fromBytes("[Setup]\r\nA=1\r\n\r\n[Other]\r\nB=2\r\n");
    ini.setValue(kSetup, QStringLiteral("C"), QStringLiteral("3"));
    ini.setValue(QStringLiteral("Third"), QStringLiteral("D"), QStringLiteral("4"));
    EXPECT_EQ(ini.toBytes(),
              QByteArray("[Setup]\r\nA=1\r\nC=3\r\n\r\n[Other]\r\nB=2\r\n\r\n[Third]\r\nD=4\r\n"));
}

TEST(IniFileTest, ALineBreakInAValueCannotAddAKey) {
    IniFile ini;
    ini.setValue(kSetup, QStringLiteral("MyName"), QStringLiteral("a\r\nRunInt=1\n[Evil]"));
    const IniFile reread = IniFile::fromBytes(ini.toBytes());
    EXPECT_FALSE(reread.value(kSetup, QStringLiteral("RunInt")).has_value());
    EXPECT_EQ(reread.value(kSetup, QStringLiteral("MyName")), QStringLiteral("a  RunInt=1 [Evil]"));
}

TEST(IniFileTest, TheFirstOfDuplicateKeysIsReadAndWritten) {
    IniFile ini = IniFile::fromBytes("[Setup]\r\nA=1\r\n[setup]\r\nA=2\r\nB=3\r\n");
    EXPECT_EQ(ini.value(kSetup, QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(ini.value(kSetup, QStringLiteral("B")), QStringLiteral("3"));
    ini.setValue(kSetup, QStringLiteral("A"), QStringLiteral("9"));
    EXPECT_EQ(ini.toBytes(), QByteArray("[Setup]\r\nA=9\r\n[setup]\r\nA=2\r\nB=3\r\n"));
}

TEST(IniFileTest, SaveReplacesTheFileOrFailsWithoutAFolder) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/t.ini");
    test::writeBytes(path, "[Setup]\nA=1\n");
    IniFile ini = IniFile::load(path);
    ini.setValue(kSetup, QStringLiteral("A"), QStringLiteral("2"));
    ASSERT_TRUE(ini.save(path));
    EXPECT_EQ(test::readBytes(path), QByteArray("[Setup]\r\nA=2\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("t.ini")});

    EXPECT_FALSE(ini.save(dir.path() + QStringLiteral("/no/such/folder/t.ini")));
    EXPECT_TRUE(IniFile::read(dir.path() + QStringLiteral("/missing.ini")).has_value());
    EXPECT_FALSE(IniFile::read(dir.path()).has_value()) << "a folder is there but is no file";
}

}  // namespace
}  // namespace kox
