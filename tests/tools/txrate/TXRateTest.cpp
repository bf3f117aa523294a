#include "tools/txrate/TXRate.h"

#include "TxRateFiles.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace kox::test {
namespace {

TEST(TXRate, SizeLabelIsKilobytesToOneDecimalHalvesToEvenWithoutTrailingZeros) {
    const struct {
        qint64 bytes;
        QString label;
    } cases[] = {
        {0, "0"},
        {12300, "12.3"},
        {12000, "12"},
        {12349, "12.3"},
        {12350, "12.4"},
        {12250, "12.2"},
        {12251, "12.3"},
        {50, "0"},
        {150, "0.2"},
        {250, "0.2"},
        {300000, "300"},
        {300001, "300"},
        {999950, "1000"},
        {999949, "999.9"},
        {1024000, "1024"},
        {1234567, "1234.6"},
        {5000000000, "5000000"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TXRate::sizeLabel(c.bytes), c.label) << c.bytes;
    }
}

TEST(TXRate, RateIsKilobitsPerSecondRoundedHalfToEven) {
    const struct {
        double kilobytes;
        double seconds;
        std::optional<QString> rate;
    } cases[] = {
        {1024, 4, "2048 Kbps"},          {4095, 16, "2048 Kbps"},  // 2047.5
        {4093, 16, "2046 Kbps"},                                   // 2046.5
        {12.3, 0.5, "197 Kbps"},                                   // 196.8
        {0.3, 0.000001, "2400000 Kbps"}, {0, 2, "0 Kbps"},
        {1024, 0, std::nullopt},  // a copy measured as taking no time
        {1024, -1, std::nullopt},        {1e300, 1e-300, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TXRate::rateText(c.kilobytes, c.seconds), c.rate) << c.kilobytes << " in " << c.seconds;
    }
}

TEST(TXRate, TrimAtNullCutsAtTheFirstNul) {
    const struct {
        QString text;
        QString trimmed;
    } cases[] = {
        {QString::fromUtf16(u"name.txt\0\0\0junk", 16), "name.txt"},
        {QString::fromUtf16(u"\0name", 5), ""},
        {"name.txt", "name.txt"},
        {"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TXRate::TrimAtNull(c.text), c.trimmed);
    }
}

struct Listed {
    std::optional<int> count;
    QStringList names;
};

Listed find(const QString &directory, const QString &pattern, int mask, double minKb, double maxKb) {
    Listed listed;
    const auto list = [&listed](const QString &name) { listed.names << name; };
    listed.count = TXRate::FindFilesBySize(directory, pattern, mask, minKb, maxKb, list);
    return listed;
}

TEST(TXRate, FindFilesBySizeListsFilesOfTheRangeOnly) {
    TxRateFiles files;
    const QString dir = files.local() + "/";
    TxRateFiles::write(dir + "empty", 0);
    TxRateFiles::write(dir + "One.bin", 1);
    TxRateFiles::write(dir + "exact.bin", 300000);
    TxRateFiles::write(dir + "over.bin", 300001);
    TxRateFiles::write(dir + "noext", 10);
    TxRateFiles::write(dir + ".dotfile", 10);
    ASSERT_TRUE(QDir(dir).mkdir("sub"));
    TxRateFiles::write(dir + "sub/inner", 10);
    TxRateFiles::makeFifo(dir + "pipe");
    ASSERT_TRUE(QFile::link(dir + "gone", dir + "dangling"));
    TxRateFiles::write(dir + "locked.bin", 20);
    QFile::setPermissions(dir + "locked.bin", QFile::ReadOwner | QFile::ReadGroup);

    // A link to nothing has no length to read: it is listed all the same.
    Listed all = find(dir, "*.*", 0, 0, 300);
    EXPECT_EQ(all.names, QStringList({"dangling", "exact.bin", "locked.bin", "noext", "One.bin"}));
    EXPECT_EQ(all.count, 5);

    EXPECT_EQ(find(dir, "*.bin", 0, 0, 300).names, QStringList({"exact.bin", "locked.bin", "One.bin"}));
    EXPECT_EQ(find(dir, "*.*", TXRate::ReadOnly, 0, 300).names, QStringList({"locked.bin"}));
    EXPECT_EQ(find(dir, "*.*", 0, 0.01, 0.02).names, QStringList({"dangling", "locked.bin"}));
    EXPECT_EQ(find(dir, "*.*", 0, 300, 100).names, QStringList({"dangling"}));
}

TEST(TXRate, FindFilesBySizeCannotSearchWhatIsNoDirectory) {
    TxRateFiles files;
    TxRateFiles::write(files.local() + "/plain", 10);
    for (const QString &dir : {files.root.filePath("missing/"), files.local() + "/plain/", QString()}) {
        const Listed listed = find(dir, "*.*", 0, 0, 300);
        EXPECT_FALSE(listed.count) << dir.toStdString();
        EXPECT_TRUE(listed.names.isEmpty());
    }
    // An empty directory can be searched: it lists nothing.
    EXPECT_EQ(find(files.share() + "/", "*.*", 0, 0, 300).count, 0);
}

TEST(TXRate, TimedCopyCopiesOverAFileAndMeasuresTheCopy) {
    TxRateFiles files;
    const QString from = files.local() + "/sample";
    const QString to = files.share() + "/ScrapTX";
    const QByteArray content = TxRateFiles::write(from, 200000);
    TxRateFiles::write(to, 7);

    const std::optional<std::chrono::nanoseconds> time = TXRate::timedCopy(from, to);
    ASSERT_TRUE(time);
    EXPECT_GT(time->count(), 0);
    EXPECT_EQ(TxRateFiles::read(to), content);
}

TEST(TXRate, TimedCopyFailsWithoutAFileToCopyOrAPlaceToPutIt) {
    TxRateFiles files;
    const QString file = files.local() + "/sample";
    const QByteArray content = TxRateFiles::write(file, 1000);
    TxRateFiles::makeFifo(files.local() + "/pipe");
    const struct {
        const char *what;
        QString from;
        QString to;
    } cases[] = {
        {"missing source", files.local() + "/missing", files.share() + "/ScrapTX"},
        {"directory as source", files.local(), files.share() + "/ScrapTX"},
        {"pipe as source (would never end)", files.local() + "/pipe", files.share() + "/ScrapTX"},
        {"missing target directory", file, files.root.filePath("nowhere/ScrapTX")},
        {"directory as target", file, files.share()},
        {"the file onto itself", file, file},
        {"no file named", files.local() + "/", files.share() + "/ScrapTX"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(TXRate::timedCopy(c.from, c.to)) << c.what;
    }
    EXPECT_EQ(TxRateFiles::read(file), content);
    EXPECT_FALSE(QFile::exists(files.share() + "/ScrapTX"));
}

}  // namespace
}  // namespace kox::test
