#include "support/gui/NetViewFixture.h"

#include "store/StoreFile.h"
#include "support/FifoWatch.h"

#include <QFileInfo>
#include <QStringEncoder>

namespace kox::test {
namespace {

// The start-up with a settings or host file that would block, fill memory or
// be mangled: the window still opens, a message says what is wrong, the list
// is filled from what can be read, and the bad file stays as it was.
using NetViewBadFiles = NetViewFixture;

TEST_F(NetViewBadFiles, AFifoAsTheSettingsFileGivesAWindowWithTheDefaultsAndAMessage) {
    writeHosts({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")});
    const FifoWatch fifo(path(QStringLiteral("Korvane.ini")));
    ASSERT_TRUE(fifo.made());
    start();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("The settings file %1 cannot be used: it is not a "
                                                          "regular file. The default settings apply, and the "
                                                          "file is left as it is.")
                                               .arg(path(QStringLiteral("Korvane.ini")))});
    EXPECT_EQ(hosts(), (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")}));
    EXPECT_EQ(settings.RunInt, 5);
    view->resize(700, 500);
    letResizeEnd();
    EXPECT_TRUE(fifo.intact());
    EXPECT_FALSE(fifo.released()) << "the start-up waited on the FIFO";
}

TEST_F(NetViewBadFiles, AFifoAsTheHostFileGivesAWindowWithAnEmptyListAndTheMessage) {
    const FifoWatch fifo(path(QStringLiteral("Host.dat")));
    ASSERT_TRUE(fifo.made());
    start();
    EXPECT_TRUE(view->isVisible());
    // Not "No Host file has been specified": there is one, and it is no file.
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("The Host file %1 was not read: it is not a regular "
                                         "file.")
                              .arg(path(QStringLiteral("Host.dat")))});
    EXPECT_EQ(view->hostList().size(), 0);
    // The window got its size, and stored it.
    letResizeEnd();
    EXPECT_FALSE(iniValue(QStringLiteral("NetWidth")).isEmpty());
    EXPECT_TRUE(fifo.intact());
    EXPECT_FALSE(fifo.released()) << "the start-up waited on the FIFO";
}

TEST_F(NetViewBadFiles, AHostFileBeyondTheSizeCapIsNotReadAndSaysSo) {
    {
        QFile big(path(QStringLiteral("Host.dat")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(kMaxStoreFileBytes + 1));
    }
    start();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("The Host file %1 was not read: it is larger than "
                                                          "64 MiB.")
                                               .arg(path(QStringLiteral("Host.dat")))});
    EXPECT_EQ(view->hostList().size(), 0);
    EXPECT_EQ(QFileInfo(path(QStringLiteral("Host.dat"))).size(), kMaxStoreFileBytes + 1);
}

TEST_F(NetViewBadFiles, AHostOfManyMegabytesIsLeftOutAndItsLineNamed) {
    // A 60 MB name once froze the start-up for a minute, shaped at every paint.
    QByteArray content = "\"127.0.0.1\",\"first\"\r\n\"";
    content += QByteArray(60 << 20, 'x');
    content += "\",\"huge\"\r\n\"127.0.0.2\",\"last\"\r\n";
    writeFile(QStringLiteral("Host.dat"), content);
    start();
    EXPECT_EQ(
        dialogs.texts(),
        QStringList{QStringLiteral("Line 2 of the Host file %1 was left out: a host name may have at most "
                                   "253 characters and a description 256.")
                        .arg(path(QStringLiteral("Host.dat")))});
    EXPECT_EQ(hosts(), (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")}));
    EXPECT_EQ(QFileInfo(path(QStringLiteral("Host.dat"))).size(), content.size());
}

TEST_F(NetViewBadFiles, AUtf16SettingsFileIsReadAndStaysUtf16) {
    writeHosts({QStringLiteral("127.0.0.1")});
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QString text = QStringLiteral("[Setup]\r\nRunInt=9\r\nMyName=%1\r\n").arg(QChar(0x00E5));
    writeFile(QStringLiteral("Korvane.ini"), encoder.encode(text));
    start();
    letResizeEnd();
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(settings.RunInt, 9);
    EXPECT_EQ(settings.MyName, QString(QChar(0x00E5)));
    // The start-up's size write added its keys in the file's own encoding.
    QFile f(path(QStringLiteral("Korvane.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString reread =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(reread.startsWith(text)) << qPrintable(reread);
    EXPECT_TRUE(reread.contains(QStringLiteral("\r\nNetWidth="))) << qPrintable(reread);
}

}  // namespace
}  // namespace kox::test
