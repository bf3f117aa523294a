#include "store/FieldStream.h"

#include "store/HostFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kox::test {
namespace {

struct Read {
    QStringList fields;
    qsizetype longestPart = 0;
};

// Every field of the file, its parts joined.
Read readAll(const QString &path) {
    FieldStream stream(path);
    EXPECT_TRUE(stream.isOpen());
    Read read;
    QString field;
    while (const std::optional<FieldStream::Part> part = stream.next()) {
        read.longestPart = std::max(read.longestPart, part->text.size());
        field += part->text;
        if (part->fieldEnds) {
            read.fields << std::exchange(field, QString());
        }
    }
    EXPECT_EQ(field, QString()) << "the last part ends its field";
    return read;
}

QString writeFile(const QTemporaryDir &dir, const QByteArray &content) {
    QFile file(dir.filePath(QStringLiteral("script.txt")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    return file.fileName();
}

// The stream reads the fields the whole-file reading gives, wherever the
// blocks and parts fall: short files, fields across block ends, fields longer
// than a part (with characters of several bytes at the cut), and random files.
TEST(FieldStream, ReadsTheFieldsOfTheWholeFileReading) {
    const qsizetype block = FieldStream::kBlockBytes;
    const QByteArray longField = QByteArray("x").repeated(3 * FieldStream::kPartBytes + 7);
    const QByteArray wide = QByteArray("\xc3\xa9\xe2\x82\xac").repeated(FieldStream::kPartBytes / 2);
    const struct {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"empty", ""},
        {"lines", "show ver\r\nexit\r\n"},
        {"commas and quotes", "a, b\r\n\"c, d\" tail,e\r\n,,\"open"},
        {"blanks and empty lines", "  \t\r\n  one  \t\r\n\r\n   \r\n"},
        {"byte order mark", "\xEF\xBB\xBFhost\r\n"},
        {"a mark and no more", "\xEF\xBB"},
        {"a line across the block end", QByteArray(block - 3, ' ') + "across\r\nnext"},
        {"a quote across the block end", QByteArray(block - 2, '\n') + "\"a,b\"x\r\n"},
        {"a field of several parts", "first\r\n" + longField + "\r\nlast"},
        {"a quoted field of several parts", "\"" + longField + ",\"\r\n"},
        {"characters of several bytes at the cuts", wide + "\r\n" + "x" + wide},
        {"blanks at a part's end", longField + "   \r\n"},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = readAll(writeFile(dir, c.content));
        EXPECT_EQ(read.fields, parseFields(c.content));
        EXPECT_LE(read.longestPart, FieldStream::kPartBytes);
    }

    // Random files of the characters that matter, each over two blocks.
    const QList<QByteArray> pieces{"a", "b", " ", "\t", ",", "\"", "\r", "\n", "\r\n", "\xc3\xa9"};
    QRandomGenerator random(23);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        QByteArray content;
        while (content.size() < 2 * block + 100) {
            content += pieces[random.bounded(static_cast<int>(pieces.size()))];
        }
        EXPECT_EQ(readAll(writeFile(dir, content)).fields, parseFields(content));
    }
}

// A large file is read as its fields are taken, a block at a time; a path
// that is no regular file does not open.
TEST(FieldStream, ReadsALargeFileAsItsFieldsAreTaken) {
    QTemporaryDir dir;
    const QString path = writeFile(dir, QByteArray("show ver\r\n").repeated(1 << 20));
    FieldStream stream(path);
    ASSERT_TRUE(stream.isOpen());
    for (int i = 0; i < 1000; ++i) {
        const std::optional<FieldStream::Part> part = stream.next();
        ASSERT_TRUE(part);
        EXPECT_EQ(part->text, QStringLiteral("show ver"));
    }
    EXPECT_LE(stream.bytesRead(), FieldStream::kBlockBytes);

    for (const QString &refused :
         {dir.filePath(QStringLiteral("missing.txt")), dir.path(), QStringLiteral("/dev/zero"), QString()}) {
        SCOPED_TRACE(refused.toStdString());
        FieldStream none(refused);
        EXPECT_FALSE(none.isOpen());
        EXPECT_FALSE(none.next());
    }
}

}  // namespace
}  // namespace kox::test
