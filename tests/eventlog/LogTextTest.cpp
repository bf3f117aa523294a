#include "LogFixture.h"

#include "eventlog/LogText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kox::test {
namespace {

// The saved heading, spelled out.
const QString kHeading = QStringLiteral(
    "* Connection Status         Host          Description                 Response Time               Test "
    "Time");
const QString kRuler = QStringLiteral(
    "___________________         ____          ___________                 _____________               "
    "____________");

class LogTextTest : public LogFixture {
protected:
    LogTextTest() {
        add(QStringLiteral("10.77.0.9"), QStringLiteral("> 2000"), 1000,
            QStringLiteral("X Request Timed Out...."), QStringLiteral("Router"));
        add(QStringLiteral("Email"), QString(), 1000, QStringLiteral("E Email Alert"),
            QStringLiteral("Message Sent"));
    }
    QString time(int row) const { return log.at(row).TestTime; }
};

TEST_F(LogTextTest, HeadingsStartAtTheirPrintZones) {
    EXPECT_EQ(savedLogHeading(log.schema()), kHeading);
    EXPECT_EQ(savedLogRuler(log.schema()), kRuler);
    const struct {
        const char *text;
        int column;  // counted from 1
    } starts[] = {{"* Connection Status", 1},
                  {"Host", 29},
                  {"Description", 43},
                  {"Response Time", 71},
                  {"Test Time", 99}};
    for (const auto &s : starts) {
        EXPECT_EQ(kHeading.indexOf(QString::fromLatin1(s.text)) + 1, s.column) << s.text;
    }
    EXPECT_EQ(zonedLine({QStringLiteral("a"), QString(), QStringLiteral("b")}),
              QStringLiteral("a") + QString(27, QLatin1Char(' ')) + QStringLiteral("b"));
}

TEST_F(LogTextTest, SavingTwiceAppendsTwoBlocksByteForByte) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Korvane.log"));

    const QByteArray block =
        QByteArrayLiteral("\r\n") + kHeading.toUtf8() + "\r\n" + kRuler.toUtf8() + "\r\n" +
        "E Email Alert\t    Email          Message Sent                    " + time(0).toUtf8() + "\r\n" +
        "X Request Timed Out....\t    10.77.0.9          Router          > 2000          " +
        time(1).toUtf8() + "\r\n";
    EXPECT_EQ(savedLogBlock(log), block);

    ASSERT_TRUE(saveLogToFile(path, log));
    ASSERT_TRUE(saveLogToFile(path, log));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), block + block);
}

TEST_F(LogTextTest, TextsFromOutsideAreSavedWithoutRawControlCharacters) {
    // A reverse name or an agent's string may carry a terminal's escape
    // sequences; `cat` of the saved log must not run them.
    const struct {
        const char *name;
        QString text;
        QString saved;
    } cases[] = {
        {"plain text stays", QStringLiteral("router.example"), QStringLiteral("router.example")},
        {"TAB stays", QStringLiteral("a\tb"), QStringLiteral("a\tb")},
        {"ESC sequences", QStringLiteral("\x1b]0;owned\x07\x1b[2J"),
         QStringLiteral("\\x1B]0;owned\\x07\\x1B[2J")},
        {"line ends and NUL", QString::fromLatin1("a\r\nb\0c", 6), QStringLiteral("a\\x0D\\x0Ab\\x00c")},
        {"DEL and the 8-bit CSI", QStringLiteral("x\x7f") + QChar(0x9B) + QStringLiteral("1m"),
         QStringLiteral("x\\x7F\\x9B1m")},
        {"other letters stay", QString::fromUtf8("B\xC3\xBCro \xE2\x82\xAC"),
         QString::fromUtf8("B\xC3\xBCro \xE2\x82\xAC")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visibleText(c.text), c.saved);
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Korvane.log"));
    add(QStringLiteral("10.77.0.5"), QStringLiteral("1"), 1000, QStringLiteral(". Successful     "),
        QStringLiteral("\x1b[31mevil\x1b[0m.example"));
    ASSERT_TRUE(saveLogToFile(path, log));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_FALSE(saved.contains('\x1b'));
    EXPECT_TRUE(saved.contains("\\x1B[31mevil\\x1B[0m.example"));
}

TEST_F(LogTextTest, UnwritablePathWritesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/Korvane.log"));
    EXPECT_FALSE(saveLogToFile(path, log));
    EXPECT_FALSE(saveLogToFile(QString(), log));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(LogTextTest, PrintedLinesHaveNoHeading) {
    EXPECT_EQ(printedLogLines(log),
              (QStringList{
                  QStringLiteral("          E Email Alert        Email        Message Sent                ") +
                      time(0),
                  QStringLiteral("          X Request Timed Out....        10.77.0.9        Router        "
                                 "> 2000        ") +
                      time(1)}));
}

}  // namespace
}  // namespace kox::test

namespace kox::test {
namespace {

// The tools log saves and prints after its own schema: no heading, the file
// replaced, ten blanks before every printed cell.
class ToolsLogTextTest : public ::testing::Test {
protected:
    ToolsLogTextTest() {
        tools.addRow({QStringLiteral("PG"), QStringLiteral("Reply"), QStringLiteral("Resolved"),
                      QStringLiteral("10.77.0.9"), QStringLiteral("15"), QStringLiteral("t1")});
        tools.addRow({QStringLiteral("ST")});
    }
    LogTable tools{toolsLogSchema()};
};

TEST_F(ToolsLogTextTest, SaveReplacesTheFileWithRowsOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Korvane.log"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and longer file that must go entirely\r\n");
    old.close();

    // A row of empty cells still has the TAB, four blanks and four runs of ten.
    const QByteArray rows = QByteArrayLiteral("ST\t    ") + QByteArray(40, ' ') + "\r\n" +
                            "PG\t    Reply          Resolved          10.77.0.9          15          t1\r\n";
    EXPECT_EQ(savedLogBlock(tools), rows);
    ASSERT_TRUE(saveLogToFile(path, tools));
    ASSERT_TRUE(saveLogToFile(path, tools));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), rows);
    EXPECT_FALSE(saveLogToFile(dir.filePath(QStringLiteral("missing/Korvane.log")), tools));
}

TEST_F(ToolsLogTextTest, PrintedLinesPutTenBlanksBeforeEveryCell) {
    const QString ten(10, QLatin1Char(' '));
    EXPECT_EQ(printedLogLines(tools),
              (QStringList{ten + QStringLiteral("ST") + ten + ten + ten + ten + ten,
                           ten + QStringLiteral("PG") + ten + QStringLiteral("Reply") + ten +
                               QStringLiteral("Resolved") + ten + QStringLiteral("10.77.0.9") + ten +
                               QStringLiteral("15") + ten + QStringLiteral("t1")}));
}

// An agent's string may hold line ends, NULs and other control characters:
// the saved and the printed tools log still hold one line per row.
TEST_F(ToolsLogTextTest, ValuesWithLineEndsStayOneRow) {
    const QString value = QString::fromLatin1("one\r\ntwo\0\nthree\x0b", 16);
    tools.addRow({QStringLiteral("SN"), value, QStringLiteral("1.3.6.1.2.1.1.4.0"),
                  QStringLiteral("10.77.0.2"), QString(), QStringLiteral("t2")});
    const QString shown = QStringLiteral("one\\x0D\\x0Atwo\\x00\\x0Athree\\x0B");
    const QByteArray saved = savedLogBlock(tools);
    EXPECT_EQ(saved.count("\r\n"), 3);
    EXPECT_TRUE(
        saved.startsWith(QByteArrayLiteral("SN\t    ") + shown.toLatin1() + "          1.3.6.1.2.1.1.4.0"));
    const QStringList printed = printedLogLines(tools);
    ASSERT_EQ(printed.size(), 3);
    const QString ten(10, QLatin1Char(' '));
    EXPECT_EQ(printed[0], ten + QStringLiteral("SN") + ten + shown + ten +
                              QStringLiteral("1.3.6.1.2.1.1.4.0") + ten + QStringLiteral("10.77.0.2") + ten +
                              ten + QStringLiteral("t2"));
}

}  // namespace
}  // namespace kox::test
