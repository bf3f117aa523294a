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
    EXPECT_EQ(savedLogHeading(), kHeading);
    EXPECT_EQ(savedLogRuler(), kRuler);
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

    ASSERT_TRUE(appendSavedLog(path, log));
    ASSERT_TRUE(appendSavedLog(path, log));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), block + block);
}

TEST_F(LogTextTest, UnwritablePathWritesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/Korvane.log"));
    EXPECT_FALSE(appendSavedLog(path, log));
    EXPECT_FALSE(appendSavedLog(QString(), log));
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
