#include "StoreFiles.h"
#include "store/HostFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kox {

// Lets gtest print entries in failure messages.
void PrintTo(const HostEntry &entry, std::ostream *os) {
    *os << '{' << entry.Host.toStdString() << " | " << entry.Description.toStdString() << '}';
}

namespace {

using test::readBytes;
using test::writeBytes;

using Entries = QList<HostEntry>;

HostEntry entry(const char *host, const char *description) {
    return {QString::fromUtf8(host), QString::fromUtf8(description)};
}

QByteArray written(const Entries &entries) {
    QByteArray content;
    for (const HostEntry &e : entries) {
        content += hostEntryLine(e);
    }
    return content;
}

TEST(HostFileTest, ReadingRule) {
    struct Case {
        const char *name;
        QByteArray content;
        Entries entries;
    };
    const Case cases[] = {
        {"written form",
         "\"10.0.0.1\",\"Router\"\r\n\"mail\",\"Mail\"\r\n",
         {entry("10.0.0.1", "Router"), entry("mail", "Mail")}},
        {"empty file", "", {}},
        {"only blanks and line ends", "  \r\n\r\n\n \t\r\n", {}},
        {"comma inside a quoted description", "\"srv\",\"Mail, backup\"\r\n", {entry("srv", "Mail, backup")}},
        {"unquoted hand-edited line", "srv,Mail server\r\n", {entry("srv", "Mail server")}},
        {"blanks around bare fields", "  srv  ,  Mail server \t\r\n", {entry("srv", "Mail server")}},
        {"blanks inside quotes are kept", "\" srv \",\" x \"\r\n", {entry(" srv ", " x ")}},
        {"LF line ends", "\"a\",\"b\"\n\"c\",\"d\"\n", {entry("a", "b"), entry("c", "d")}},
        {"last line without line end", "\"a\",\"b\"\r\n\"c\",\"d\"", {entry("a", "b"), entry("c", "d")}},
        {"empty lines between and after",
         "\r\n\"a\",\"b\"\r\n\r\n\r\n\"c\",\"d\"\r\n\r\n",
         {entry("a", "b"), entry("c", "d")}},
        {"a line with one field shifts the pairing",
         "\"a\"\r\n\"b\",\"c\"\r\n\"d\",\"e\"\r\n",
         {entry("a", "b"), entry("c", "d"), entry("e", "")}},
        {"a line with three fields shifts the pairing",
         "\"a\",\"b\",\"c\"\r\n\"d\",\"e\"\r\n",
         {entry("a", "b"), entry("c", "d"), entry("e", "")}},
        {"text after the closing quote is skipped",
         "\"a\" x,\"b\"junk\r\n\"c\",\"d\"\r\n",
         {entry("a", "b"), entry("c", "d")}},
        {"a quoted field runs to the next quote",
         "\"a\",\"b\r\n\"c\",\"d\"\r\n",
         {entry("a", "b\r\n"), entry("d", "")}},
        {"an unclosed quote runs to the end", "\"a\",\"no end", {entry("a", "no end")}},
        {"empty fields", "\"\",\"\"\r\n,\r\n", {entry("", ""), entry("", "")}},
        {"a quote inside a bare field is text", "a\"b,c\r\n", {entry("a\"b", "c")}},
        {"no line ends at all", "\"a\",\"b\"\"c\",\"d\"", {entry("a", "b"), entry("d", "")}},
        {"byte order mark at the start", "\xEF\xBB\xBF\"a\",\"b\"\r\n", {entry("a", "b")}},
        {"UTF-8 text", "\"h\xC3\xB6st\",\"B\xC3\xBCro\"\r\n", {entry("h\xC3\xB6st", "B\xC3\xBCro")}},
        // A colon is no separator: IPv6 hosts read whole, quoted or bare.
        {"IPv6 hosts",
         "\"::1\",\"loopback\"\r\n\"[fd00::1]\",\"peer\"\r\n\"fe80::1%eth0\",\"link\"\r\n",
         {entry("::1", "loopback"), entry("[fd00::1]", "peer"), entry("fe80::1%eth0", "link")}},
        {"bare IPv6 hosts",
         "::1,loopback\r\n [fd00::1] , peer \r\nfe80::1%eth0,link",
         {entry("::1", "loopback"), entry("[fd00::1]", "peer"), entry("fe80::1%eth0", "link")}},
        {"binary bytes",
         QByteArray("\"h\0st\",\"\xFF\"\r\n", 12),
         {HostEntry{QString::fromUtf8("h\0st", 4), QString(QChar(0xFFFD))}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseHostEntries(c.content), c.entries);
    }
}

TEST(HostFileTest, WrittenLinesReadBackAsTheyWere) {
    const Entries entries = {entry("srv", "Mail, backup"), entry("10.0.0.1", "."), entry(" a b ", ""),
                             entry("h\xC3\xB6st", "B\xC3\xBCro")};
    EXPECT_EQ(hostEntryLine(entries[0]), QByteArray("\"srv\",\"Mail, backup\"\r\n"));
    EXPECT_EQ(parseHostEntries(written(entries)), entries);

    // IPv6 hosts as typed, the longest form with a zone included.
    const Entries v6 = {entry("::1", "."), entry("[fd00::1]", "peer, lab"), entry("fe80::1%eth0", "link"),
                        entry("ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255%enp0s31f6", "mapped")};
    EXPECT_EQ(hostEntryLine(v6[2]), QByteArray("\"fe80::1%eth0\",\"link\"\r\n"));
    EXPECT_EQ(parseHostEntries(written(v6)), v6);

    // A quote or line break cannot be stored inside a field; they are replaced
    // so that the following entries keep their pairing.
    const Entries odd = {entry("a\"b", "c\r\nd"), entry("next", "one")};
    EXPECT_EQ(written(odd), QByteArray("\"a'b\",\"c  d\"\r\n\"next\",\"one\"\r\n"));
    EXPECT_EQ(parseHostEntries(written(odd)), (Entries{entry("a'b", "c  d"), entry("next", "one")}));
}

TEST(HostFileTest, BadFilesReadWithoutCrashing) {
    QByteArray binary;
    for (int i = 0; i < 65536; ++i) {
        binary += char((i * 131 + 7) % 256);
    }
    const Entries fromBinary = parseHostEntries(binary);
    EXPECT_EQ(parseHostEntries(written(fromBinary)).size(), fromBinary.size());

    // A host of a megabyte is no host: its line is left out, the rest is read.
    const QByteArray longLine(1 << 20, 'x');
    QList<int> leftOut;
    EXPECT_EQ(parseHostEntries(longLine + ",d\r\n\"a\",\"b\"", &leftOut), (Entries{entry("a", "b")}));
    EXPECT_EQ(leftOut, QList<int>{1});
    EXPECT_EQ(parseHostEntries('"' + longLine), Entries{});
}

TEST(HostFileTest, EntriesLongerThanAnyRealOneAreLeftOutByLine) {
    const QByteArray host253(253, 'h');
    const QByteArray desc256(256, 'd');
    // Characters, not bytes: a host of 253 two-byte letters is still a host.
    QByteArray umlauts;
    for (int i = 0; i < 253; ++i) {
        umlauts += "\xC3\xB6";
    }
    struct Case {
        const char *name;
        QByteArray content;
        Entries entries;
        QList<int> leftOut;
    };
    const Case cases[] = {
        {"at the limits",
         '"' + host253 + "\",\"" + desc256 + "\"\r\n",
         {HostEntry{QString::fromLatin1(host253), QString::fromLatin1(desc256)}},
         {}},
        {"a host one over",
         "\"a\",\"1\"\r\n\"" + host253 + "h\",\"2\"\r\n\"b\",\"3\"\r\n",
         {entry("a", "1"), entry("b", "3")},
         {2}},
        {"a description one over", "\"a\",\"" + desc256 + "d\"\r\n\"b\",\"c\"\r\n", {entry("b", "c")}, {1}},
        {"many-byte letters count once",
         '"' + umlauts + "\",\"x\"\r\n",
         {HostEntry{QString::fromUtf8(umlauts), QStringLiteral("x")}},
         {}},
        {"lines counted over LF, CR and a field that spans lines",
         "\"a\",\"b\"\n\"c\",\"d\r\ne\"\r\"" + host253 + "hh\",\"x\"\r\n\n" + host253 + "hhh,y\r\n",
         {entry("a", "b"), entry("c", "d\r\ne")},
         {4, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<int> leftOut;
        EXPECT_EQ(parseHostEntries(c.content, &leftOut), c.entries);
        EXPECT_EQ(leftOut, c.leftOut);
    }

    const QString path = QStringLiteral("/tmp/Host.dat");
    EXPECT_EQ(leftOutLinesText(path, {}), QString());
    EXPECT_EQ(
        leftOutLinesText(path, {7}),
        QStringLiteral("Line 7 of the Host file /tmp/Host.dat was left out: a host name may have at most "
                       "253 characters and a description 256."));
    EXPECT_TRUE(
        leftOutLinesText(path, {2, 5, 9})
            .startsWith(QStringLiteral("Lines 2, 5 and 9 of the Host file /tmp/Host.dat were left out:")));
    QList<int> many;
    for (int i = 1; i <= 12; ++i) {
        many.append(i * 2);
    }
    EXPECT_TRUE(leftOutLinesText(path, many)
                    .startsWith(QStringLiteral(
                        "Lines 2, 4, 6, 8, 10, 12, 14, 16, 18, 20 and 2 more of the Host file")));
}

class HostFileOpsTest : public ::testing::Test {
protected:
    QString path(const char *name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    const QString hosts = path("Host.dat");
};

TEST_F(HostFileOpsTest, ReadFailsWhenTheFileCannotBeOpened) {
    EXPECT_FALSE(ReadHostFile(hosts).has_value());
    EXPECT_FALSE(ReadHostFile(path("no-folder/Host.dat")).has_value());
    EXPECT_FALSE(ReadHostFile(dir.path()).has_value());
    writeBytes(hosts, "");
    EXPECT_EQ(ReadHostFile(hosts), Entries{});
}

TEST_F(HostFileOpsTest, AppendCreatesTheFileAndStartsANewLine) {
    ASSERT_TRUE(AppendHostEntry(hosts, entry("a", "b")));
    ASSERT_TRUE(AppendHostEntry(hosts, entry("c", "d")));
    EXPECT_EQ(readBytes(hosts), QByteArray("\"a\",\"b\"\r\n\"c\",\"d\"\r\n"));

    // A hand-edited file whose last line has no line end.
    writeBytes(hosts, "\"a\",\"b\"");
    ASSERT_TRUE(AppendHostEntry(hosts, entry("c", "d")));
    EXPECT_EQ(ReadHostFile(hosts), (Entries{entry("a", "b"), entry("c", "d")}));

    EXPECT_FALSE(AppendHostEntry(path("no-folder/Host.dat"), entry("a", "b")));
}

TEST_F(HostFileOpsTest, RewriteReplacesTheContentInOneStep) {
    writeBytes(hosts, "\"a\",\"b\"\r\n\"c\",\"d\"\r\n");
    writeBytes(hosts + QLatin1Char('1'), "\"left\",\"over\"\r\n");  // from an interrupted rewrite
    QFile::setPermissions(hosts, QFile::ReadOwner | QFile::WriteOwner);
    const QFile::Permissions permissions = QFile::permissions(hosts);
    QFile old(hosts);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));

    ASSERT_TRUE(RewriteHostFile(hosts, {entry("c", "d"), entry("a", "b")}));
    EXPECT_EQ(readBytes(hosts), QByteArray("\"c\",\"d\"\r\n\"a\",\"b\"\r\n"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("Host.dat")});
    EXPECT_EQ(QFile::permissions(hosts), permissions);
    // The old file was never written to: a reader that had it open still sees
    // the whole old list.
    EXPECT_EQ(old.readAll(), QByteArray("\"a\",\"b\"\r\n\"c\",\"d\"\r\n"));

    // Deleting the only entry leaves an existing, empty file.
    ASSERT_TRUE(RewriteHostFile(hosts, {}));
    EXPECT_TRUE(QFileInfo(hosts).isFile());
    EXPECT_EQ(readBytes(hosts), QByteArray());

    EXPECT_FALSE(RewriteHostFile(path("no-folder/Host.dat"), {entry("a", "b")}));
    EXPECT_EQ(files(), QStringList{QStringLiteral("Host.dat")});

    const QString link = path("Link.dat");
    ASSERT_TRUE(QFile::link(hosts, link));
    ASSERT_TRUE(RewriteHostFile(link, {entry("x", "y")}));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(hosts), QByteArray("\"x\",\"y\"\r\n"));
}

TEST_F(HostFileOpsTest, CopyWritesTheEntriesOfAReadableFileOnly) {
    const QString copy = path("Copy.dat");
    writeBytes(hosts, "srv,Mail, backup\r\n\"b\",\"c\"");
    writeBytes(copy, "old content");
    ASSERT_TRUE(CopyHostFile(hosts, copy));
    EXPECT_EQ(readBytes(copy), QByteArray("\"srv\",\"Mail\"\r\n\"backup\",\"b\"\r\n\"c\",\"\"\r\n"));

    writeBytes(copy, "old content");
    EXPECT_FALSE(CopyHostFile(path("Missing.dat"), copy));
    EXPECT_EQ(readBytes(copy), QByteArray("old content"));

    ASSERT_TRUE(CopyHostFile(copy, copy));
    EXPECT_EQ(ReadHostFile(copy), (Entries{entry("old content", "")}));
}

TEST_F(HostFileOpsTest, CreateEmptyLeavesAnExistingFileAlone) {
    ASSERT_TRUE(CreateEmptyHostFile(hosts));
    EXPECT_EQ(readBytes(hosts), QByteArray());
    writeBytes(hosts, "\"a\",\"b\"\r\n");
    ASSERT_TRUE(CreateEmptyHostFile(hosts));
    EXPECT_EQ(readBytes(hosts), QByteArray("\"a\",\"b\"\r\n"));
    EXPECT_FALSE(CreateEmptyHostFile(path("no-folder/Host.dat")));
    EXPECT_FALSE(CreateEmptyHostFile(dir.path()));
}

}  // namespace
}  // namespace kox
