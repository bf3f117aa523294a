#include "StoreFiles.h"
#include "store/FileLock.h"
#include "store/HostFile.h"
#include "store/IniFile.h"
#include "store/SettingsStore.h"
#include "store/StoreFile.h"
#include "support/FifoWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kox {
namespace {

using test::readBytes;
using test::writeBytes;

// The texts of a Save that keeps the defaults, with the given sender address.
SaveTexts textsNamed(const QString &myName) {
    SaveTexts texts;
    texts.MyName = myName;
    texts.RunInt = QStringLiteral("5");
    texts.Ping = texts.Log = QStringLiteral("True");
    return texts;
}

class MisbehavingFiles : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QStringList files() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
};

// A path that is there but is no regular file, of each kind a user or another
// program can leave at the name of a settings or host file.
class Oddity {
public:
    virtual ~Oddity() = default;
    virtual bool intact() const = 0;
    // False when the code under test waited on it.
    virtual bool neverWaitedOn() const { return true; }
};

class FifoOddity final : public Oddity {
public:
    explicit FifoOddity(const QString &path) : m_watch(path) { EXPECT_TRUE(m_watch.made()); }
    bool intact() const override { return m_watch.intact(); }
    bool neverWaitedOn() const override { return !m_watch.released(); }

private:
    test::FifoWatch m_watch;
};

class FolderOddity final : public Oddity {
public:
    explicit FolderOddity(const QString &path) : m_path(path) { EXPECT_TRUE(QDir().mkdir(path)); }
    bool intact() const override { return QFileInfo(m_path).isDir(); }

private:
    QString m_path;
};

class SocketOddity final : public Oddity {
public:
    explicit SocketOddity(const QString &path) : m_path(QFile::encodeName(path)) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        EXPECT_LT(static_cast<size_t>(m_path.size()), sizeof address.sun_path);
        qstrncpy(address.sun_path, m_path.constData(), sizeof address.sun_path);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_fd, 1), 0);
    }
    ~SocketOddity() override { ::close(m_fd); }
    bool intact() const override {
        struct stat info {};
        return ::lstat(m_path.constData(), &info) == 0 && S_ISSOCK(info.st_mode);
    }

private:
    QByteArray m_path;
    int m_fd = -1;
};

enum class Kind { Fifo, Folder, Socket };

std::unique_ptr<Oddity> makeOddity(Kind kind, const QString &path) {
    switch (kind) {
        case Kind::Fifo: return std::make_unique<FifoOddity>(path);
        case Kind::Folder: return std::make_unique<FolderOddity>(path);
        case Kind::Socket: return std::make_unique<SocketOddity>(path);
    }
    return nullptr;
}

const std::pair<Kind, const char *> kKinds[] = {
    {Kind::Fifo, "FIFO"}, {Kind::Folder, "folder"}, {Kind::Socket, "socket"}};

TEST_F(MisbehavingFiles, AHostFileThatIsNoRegularFileIsRefusedWithoutWaiting) {
    const QString good = path(QStringLiteral("Good.dat"));
    writeBytes(good, "\"a\",\"b\"\r\n");
    for (const auto &[kind, name] : kKinds) {
        SCOPED_TRACE(name);
        const QString hosts = path(QStringLiteral("Host.dat"));
        {
            const std::unique_ptr<Oddity> oddity = makeOddity(kind, hosts);
            QString refusal;
            EXPECT_FALSE(ReadHostFile(hosts, &refusal).has_value());
            EXPECT_EQ(refusal,
                      QStringLiteral("The Host file %1 was not read: it is not a regular file.").arg(hosts));
            EXPECT_FALSE(AppendHostEntry(hosts, {QStringLiteral("x"), QStringLiteral("y")}));
            EXPECT_FALSE(RewriteHostFile(hosts, {{QStringLiteral("x"), QStringLiteral("y")}}));
            bool edited = false;
            const auto edit = [&edited](QList<HostEntry> &) { return edited = true; };
            EXPECT_FALSE(EditHostFile(hosts, edit));
            EXPECT_FALSE(edited);
            EXPECT_FALSE(CopyHostFile(hosts, path(QStringLiteral("Copy.dat"))));
            EXPECT_FALSE(CopyHostFile(good, hosts));
            EXPECT_FALSE(CreateEmptyHostFile(hosts));
            EXPECT_TRUE(oddity->intact());
            EXPECT_TRUE(oddity->neverWaitedOn());
            EXPECT_EQ(files(), (QStringList{QStringLiteral("Good.dat"), QStringLiteral("Host.dat")}));
        }
        QDir(dir.path()).rmdir(QStringLiteral("Host.dat"));
        QFile::remove(hosts);
    }
    // Devices are refused the same way: /dev/zero once filled memory without end.
    for (const char *device : {"/dev/zero", "/dev/null", "/dev/urandom"}) {
        QString refusal;
        EXPECT_FALSE(ReadHostFile(QString::fromLatin1(device), &refusal).has_value()) << device;
        EXPECT_TRUE(refusal.endsWith(QStringLiteral("it is not a regular file."))) << device;
        EXPECT_EQ(readStoreFile(QString::fromLatin1(device)).status, FileContent::NotRegular) << device;
    }
}

TEST_F(MisbehavingFiles, ASettingsFileThatIsNoRegularFileGivesTheDefaultsAndStaysAsItIs) {
    for (const auto &[kind, name] : kKinds) {
        SCOPED_TRACE(name);
        const QString ini = path(QStringLiteral("Korvane.ini"));
        {
            const std::unique_ptr<Oddity> oddity = makeOddity(kind, ini);
            MonitorSettings settings;
            QString problem;
            const WindowSizeTwips size = LoadSettings(settings, dir.path(), &problem);
            EXPECT_EQ(problem,
                      QStringLiteral("The settings file %1 cannot be used: it is not a regular file. "
                                     "The default settings apply, and the file is left as it is.")
                          .arg(ini));
            EXPECT_EQ(settings.RunInt, 5);
            EXPECT_EQ(size.width, 7992);
            WriteWindowSize(settings, 100, 200);
            SaveSettings(settings, textsNamed(settings.MyName));
            WriteHostFileSetting(settings, path(QStringLiteral("Other.dat")));
            ReloadSettings(settings);
            EXPECT_EQ(settings.RunInt, 5);
            EXPECT_TRUE(oddity->intact());
            EXPECT_TRUE(oddity->neverWaitedOn());
            EXPECT_EQ(files(), QStringList{QStringLiteral("Korvane.ini")});
        }
        QDir(dir.path()).rmdir(QStringLiteral("Korvane.ini"));
        QFile::remove(ini);
    }
    EXPECT_FALSE(IniFile::read(QStringLiteral("/dev/zero")).has_value());
}

TEST_F(MisbehavingFiles, FilesBeyondTheSizeCapAreNotReadAndNotReplaced) {
    // Sparse files: the cap is checked before anything is read.
    const QString hosts = path(QStringLiteral("Host.dat"));
    const QString ini = path(QStringLiteral("Korvane.ini"));
    for (const QString &file : {hosts, ini}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kMaxStoreFileBytes + 1));
    }
    QString refusal;
    EXPECT_FALSE(ReadHostFile(hosts, &refusal).has_value());
    EXPECT_EQ(refusal, QStringLiteral("The Host file %1 was not read: it is larger than 64 MiB.").arg(hosts));
    const auto edit = [](QList<HostEntry> &entries) {
        entries.clear();
        return true;
    };
    EXPECT_FALSE(EditHostFile(hosts, edit));
    EXPECT_FALSE(CopyHostFile(hosts, path(QStringLiteral("Copy.dat"))));

    MonitorSettings settings;
    QString problem;
    LoadSettings(settings, dir.path(), &problem);
    EXPECT_TRUE(problem.contains(QStringLiteral("it is larger than 64 MiB"))) << qPrintable(problem);
    WriteWindowSize(settings, 100, 200);
    EXPECT_EQ(QFileInfo(ini).size(), kMaxStoreFileBytes + 1);
    EXPECT_EQ(QFileInfo(hosts).size(), kMaxStoreFileBytes + 1);

    // The cap holds for what is read, at the byte.
    const QString small = path(QStringLiteral("small"));
    writeBytes(small, QByteArray(10, 'x'));
    EXPECT_EQ(readStoreFile(small, 10).status, FileContent::Read);
    EXPECT_EQ(readStoreFile(small, 10).bytes, QByteArray(10, 'x'));
    EXPECT_EQ(readStoreFile(small, 9).status, FileContent::TooLarge);
    EXPECT_EQ(readStoreFile(path(QStringLiteral("none"))).status, FileContent::Missing);
}

TEST_F(MisbehavingFiles, WhateverIsAtTheTemporaryNameIsNeverWrittenThrough) {
    const QString victim = path(QStringLiteral("victim"));
    struct Write {
        const char *name;
        QString file;
        std::function<bool()> write;
        QByteArray expected;
    };
    const QString hosts = path(QStringLiteral("Host.dat"));
    const QString ini = path(QStringLiteral("Korvane.ini"));
    const QList<HostEntry> entries = {{QStringLiteral("x"), QStringLiteral("y")}};
    IniFile settings;
    settings.setValue(QStringLiteral("Setup"), QStringLiteral("RunInt"), QStringLiteral("7"));
    const Write writes[] = {
        {"host file rewrite", hosts, [&] { return RewriteHostFile(hosts, entries); }, "\"x\",\"y\"\r\n"},
        {"host file edit", hosts,
         [&] {
             return EditHostFile(hosts, [](QList<HostEntry> &list) {
                 list = {{QStringLiteral("x"), QStringLiteral("y")}};
                 return true;
             });
         },
         "\"x\",\"y\"\r\n"},
        {"host file copy", hosts,
         [&] {
             writeBytes(path(QStringLiteral("From.dat")), "x,y");
             return CopyHostFile(path(QStringLiteral("From.dat")), hosts);
         },
         "\"x\",\"y\"\r\n"},
        {"settings save", ini, [&] { return settings.save(ini); }, "[Setup]\r\nRunInt=7\r\n"},
    };
    for (const Write &w : writes) {
        SCOPED_TRACE(w.name);
        const QString temporary = w.file + QLatin1Char('1');
        struct Planted {
            const char *name;
            std::function<void()> plant;
        };
        const Planted planted[] = {
            {"a link to another file", [&] { ASSERT_TRUE(QFile::link(victim, temporary)); }},
            {"a dangling link",
             [&] { ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), temporary)); }},
            {"a hard link to another file",
             [&] {
                 ASSERT_EQ(
                     ::link(QFile::encodeName(victim).constData(), QFile::encodeName(temporary).constData()),
                     0);
             }},
            {"a leftover of a killed write", [&] { writeBytes(temporary, "\"left\",\"over\"\r\n"); }},
            {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(temporary).constData(), 0600), 0); }},
        };
        for (const Planted &p : planted) {
            SCOPED_TRACE(p.name);
            writeBytes(victim, "precious");
            writeBytes(w.file, "old");
            p.plant();
            ASSERT_TRUE(w.write());
            EXPECT_EQ(readBytes(victim), QByteArray("precious"));
            EXPECT_EQ(readBytes(w.file), w.expected);
            EXPECT_FALSE(QFileInfo(w.file).isSymLink());
            EXPECT_FALSE(QFileInfo::exists(temporary) || QFileInfo(temporary).isSymLink());
            QFile::remove(w.file);
        }
        // A folder at the name cannot be removed: the write fails and the file
        // keeps its content.
        writeBytes(w.file, "old");
        ASSERT_TRUE(QDir().mkdir(temporary));
        EXPECT_FALSE(w.write());
        EXPECT_EQ(readBytes(w.file), QByteArray("old"));
        QDir().rmdir(temporary);
        QFile::remove(w.file);
    }
}

QByteArray utf16(const QString &text, QStringConverter::Encoding encoding, bool marked = true) {
    QStringEncoder encoder(encoding, marked ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder.encode(text);
}

TEST_F(MisbehavingFiles, AUtf16SettingsFileIsReadAndKeptInUtf16) {
    const QString ini = path(QStringLiteral("Korvane.ini"));
    const QString text = QString::fromUtf8(
        "; B\xC3\xBCro \xF0\x9F\x96\xA5\r\n[Setup]\r\nMyName=j\xC3\xB6rg@example.org\r\nRunInt=7\r\n"
        "NetWidth=9000\r\nNetHeight=6000\r\n");
    // Editors save UTF-16 with a byte order mark or without one; without, the
    // file was once taken for 8-bit text and the size write doubled its line
    // ends and appended an 8-bit section.
    const std::pair<QStringConverter::Encoding, bool> forms[] = {
        {QStringConverter::Utf16LE, true},
        {QStringConverter::Utf16BE, true},
        {QStringConverter::Utf16LE, false},
        {QStringConverter::Utf16BE, false},
    };
    for (const auto &[encoding, marked] : forms) {
        SCOPED_TRACE(encoding == QStringConverter::Utf16LE ? "little-endian" : "big-endian");
        SCOPED_TRACE(marked ? "with its byte order mark" : "without a byte order mark");
        const QByteArray original = utf16(text, encoding, marked);
        writeBytes(ini, original);
        MonitorSettings settings;
        QString problem;
        const WindowSizeTwips size = LoadSettings(settings, dir.path(), &problem);
        EXPECT_EQ(problem, QString());
        EXPECT_EQ(settings.MyName, QString::fromUtf8("j\xC3\xB6rg@example.org"));
        EXPECT_EQ(settings.RunInt, 7);
        EXPECT_EQ(size.width, 9000);

        // The start-up size write of the same size leaves the file as it was.
        WriteWindowSize(settings, 9000, 6000);
        EXPECT_EQ(readBytes(ini), original);
        // A change alters its own line only, in the file's encoding.
        WriteWindowSize(settings, 8000, 6000);
        QString changed = text;
        changed.replace(QStringLiteral("NetWidth=9000"), QStringLiteral("NetWidth=8000"));
        EXPECT_EQ(readBytes(ini), utf16(changed, encoding, marked));
        settings.MyName = QString::fromUtf8("\xC3\xA5sa");
        SaveSettings(settings, textsNamed(settings.MyName));
        MonitorSettings next;
        LoadSettings(next, dir.path());
        EXPECT_EQ(next.MyName, settings.MyName);
        EXPECT_EQ(next.Ping, QStringLiteral("True"));
        // Written whole in the file's form: its mark or none, no 8-bit line.
        const QByteArray saved = readBytes(ini);
        const QByteArray mark(encoding == QStringConverter::Utf16LE ? "\xFF\xFE" : "\xFE\xFF");
        EXPECT_EQ(saved.startsWith(mark), marked);
        const QString savedText = QStringDecoder(encoding).decode(marked ? saved.mid(2) : saved);
        EXPECT_EQ(utf16(savedText, encoding, false), marked ? saved.mid(2) : saved);
        EXPECT_TRUE(savedText.contains(QString::fromUtf8("MyName=\xC3\xA5sa\r\n")));
        EXPECT_FALSE(saved.contains("[Setup]"));
    }
}

TEST_F(MisbehavingFiles, AUtf16FileWithoutItsMarkKeepsItsTextWhateverIsWrittenIntoIt) {
    // A file whose text is mostly in another script after a change is still
    // read as UTF-16 next time, not as 8-bit text.
    const QString ini = path(QStringLiteral("Korvane.ini"));
    const QString cjk = QString(120, QChar(0x6F22));
    for (const QStringConverter::Encoding encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        SCOPED_TRACE(encoding == QStringConverter::Utf16LE ? "little-endian" : "big-endian");
        writeBytes(ini, utf16(QStringLiteral("[Setup]\r\nRunInt=7\r\n"), encoding, false));
        MonitorSettings settings;
        LoadSettings(settings, dir.path());
        ASSERT_EQ(settings.RunInt, 7);
        settings.MyName = cjk;
        SaveSettings(settings, textsNamed(settings.MyName));
        MonitorSettings next;
        QString problem;
        LoadSettings(next, dir.path(), &problem);
        EXPECT_EQ(problem, QString());
        EXPECT_EQ(next.MyName, cjk.left(127));
    }
}

TEST_F(MisbehavingFiles, ASettingsFileInAnEncodingItCannotKeepIsLeftByteForByte) {
    const QString ini = path(QStringLiteral("Korvane.ini"));
    const QByteArray utf32 = QStringEncoder(QStringConverter::Utf32LE, QStringEncoder::Flag::WriteBom)
                                 .encode(QStringLiteral("[Setup]\r\nRunInt=7\r\n"));
    const QByteArray utf16 = QStringEncoder(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom)
                                 .encode(QStringLiteral("[Setup]\r\nRunInt=7\r\n"));
    const std::pair<const char *, QByteArray> cases[] = {
        {"UTF-32", utf32},
        {"UTF-32 big-endian", QStringEncoder(QStringConverter::Utf32BE, QStringEncoder::Flag::WriteBom)
                                  .encode(QStringLiteral("[Setup]\r\nRunInt=7\r\n"))},
        {"UTF-16 cut in the middle of a character", utf16 + 'x'},
        {"UTF-16 with a lone surrogate", utf16 + QByteArray("\x00\xD8=\x00", 4)},
    };
    for (const auto &[name, content] : cases) {
        SCOPED_TRACE(name);
        writeBytes(ini, content);
        MonitorSettings settings;
        QString problem;
        LoadSettings(settings, dir.path(), &problem);
        EXPECT_TRUE(problem.contains(QStringLiteral("encoding"))) << qPrintable(problem);
        EXPECT_EQ(settings.RunInt, 5);
        WriteWindowSize(settings, 100, 200);
        SaveSettings(settings, textsNamed(settings.MyName));
        WriteHostFileSetting(settings, path(QStringLiteral("Other.dat")));
        EXPECT_EQ(readBytes(ini), content);
    }
}

TEST_F(MisbehavingFiles, TheStartRemovesTemporariesThatAKilledWriteLeft) {
    const QString ini = path(QStringLiteral("Korvane.ini"));
    const QString hosts = path(QStringLiteral("Host.dat"));
    const QString victim = path(QStringLiteral("victim"));
    writeBytes(ini, "[Setup]\r\n");
    writeBytes(hosts, "\"a\",\"b\"\r\n");
    writeBytes(victim, "precious");
    writeBytes(ini + QLatin1Char('1'), "[Setup]\r\nRunInt=");
    ASSERT_TRUE(QFile::link(victim, hosts + QLatin1Char('1')));
    MonitorSettings settings;
    LoadSettings(settings, dir.path());
    EXPECT_EQ(files(), (QStringList{QStringLiteral("Host.dat"), QStringLiteral("Korvane.ini"),
                                    QStringLiteral("victim")}));
    EXPECT_EQ(readBytes(victim), QByteArray("precious"));
    EXPECT_EQ(readBytes(hosts), QByteArray("\"a\",\"b\"\r\n"));

    // Beside a file that another writer holds, the temporary is that writer's.
    writeBytes(hosts + QLatin1Char('1'), "\"new\",\"list\"\r\n");
    {
        const FileLock writer(hosts);
        ASSERT_TRUE(writer.held());
        LoadSettings(settings, dir.path());
        EXPECT_TRUE(QFileInfo::exists(hosts + QLatin1Char('1')));
        EXPECT_FALSE(RewriteHostFile(hosts, {})) << "a second writer does not wait for the lock";
    }
    LoadSettings(settings, dir.path());
    EXPECT_FALSE(QFileInfo::exists(hosts + QLatin1Char('1')));
}

// Two instances of the program changing one host file: separate processes, this
// test binary started again in the writer's part.
const char kWriterVariable[] = "KOX_HOSTFILE_WRITER";

HostEntry writerEntry(int writer, int n) {
    const QString host = QStringLiteral("w%1-%2").arg(writer).arg(n);
    return {host, QStringLiteral("by ") + host};
}

// The writer's part: appends its own numbered entries, by turns through an
// append and through an edit (read, change, rewrite), and reports how many
// went in. A write refused because the other writer holds the lock is tried again.
void runWriter(const QString &hostFile, int writer) {
    int written = 0;
    int refused = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int attempt = 0; attempt < 50000 && written < 150 && std::chrono::steady_clock::now() < deadline;
         ++attempt) {
        const HostEntry next = writerEntry(writer, written);
        bool ok = false;
        if (written % 2 == 0) {
            ok = AppendHostEntry(hostFile, next);
        } else {
            const auto append = [&next](QList<HostEntry> &entries) {
                entries.append(next);
                return true;
            };
            ok = EditHostFile(hostFile, append);
        }
        if (ok) {
            ++written;
        } else {
            // The other writer holds the lock: its write is given the time to
            // end, so that a busy machine spends the time bound, not the count.
            ++refused;
            QThread::msleep(1);
        }
    }
    std::printf("writer %d wrote %d, refused %d\n", writer, written, refused);
}

// A whole list: for each writer, its entries 0, 1, 2 ... in order, nothing else.
bool isWholeList(const QList<HostEntry> &entries, int counts[2]) {
    static const QRegularExpression name(QStringLiteral("^w([01])-(\\d+)$"));
    counts[0] = counts[1] = 0;
    for (const HostEntry &entry : entries) {
        const QRegularExpressionMatch match = name.match(entry.Host);
        if (!match.hasMatch()) {
            return false;
        }
        const int writer = match.captured(1).toInt();
        if (match.captured(2).toInt() != counts[writer] || entry != writerEntry(writer, counts[writer])) {
            return false;
        }
        ++counts[writer];
    }
    return true;
}

TEST(HostFileWriters, TwoProcessesChangingOneFileNeverTearItNorLoseAChange) {
    if (qEnvironmentVariableIsSet(kWriterVariable)) {
        const QStringList parts = qEnvironmentVariable(kWriterVariable).split(QLatin1Char('|'));
        ASSERT_EQ(parts.size(), 2);
        runWriter(parts[0], parts[1].toInt());
        return;
    }
    QTemporaryDir dir;
    const QString hosts = dir.filePath(QStringLiteral("Host.dat"));
    ASSERT_TRUE(CreateEmptyHostFile(hosts));
    QProcess writers[2];
    for (int w = 0; w < 2; ++w) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kWriterVariable), hosts + QLatin1Char('|') + QString::number(w));
        writers[w].setProcessEnvironment(env);
        writers[w].start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--gtest_filter=HostFileWriters.*")});
        ASSERT_TRUE(writers[w].waitForStarted());
    }
    // Every read on the way, while both write, sees a whole list.
    int reads = 0;
    int torn = 0;
    int counts[2];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((writers[0].state() != QProcess::NotRunning || writers[1].state() != QProcess::NotRunning) &&
           reads < 200000 && std::chrono::steady_clock::now() < deadline) {
        const std::optional<QList<HostEntry>> entries = ReadHostFile(hosts);
        if (!entries || !isWholeList(*entries, counts)) {
            ++torn;
        }
        if (++reads % 20 == 0) {
            writers[0].waitForFinished(1);
            writers[1].waitForFinished(1);
        }
    }
    int wrote[2] = {-1, -1};
    for (int w = 0; w < 2; ++w) {
        ASSERT_TRUE(writers[w].state() == QProcess::NotRunning || writers[w].waitForFinished(30000));
        const QString out = QString::fromLocal8Bit(writers[w].readAllStandardOutput());
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("writer %1 wrote (\\d+)").arg(w)).match(out);
        ASSERT_TRUE(match.hasMatch()) << out.toStdString();
        wrote[w] = match.captured(1).toInt();
        EXPECT_EQ(writers[w].exitCode(), 0) << out.toStdString();
    }
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    // Every change that reported success is in the file, in its writer's order.
    const std::optional<QList<HostEntry>> final = ReadHostFile(hosts);
    ASSERT_TRUE(final.has_value());
    ASSERT_TRUE(isWholeList(*final, counts));
    EXPECT_EQ(counts[0], wrote[0]);
    EXPECT_EQ(counts[1], wrote[1]);
    EXPECT_EQ(wrote[0], 150);
    EXPECT_EQ(wrote[1], 150);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Host.dat")});
}

}  // namespace
}  // namespace kox
