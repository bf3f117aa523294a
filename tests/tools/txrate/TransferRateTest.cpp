#include "tools/txrate/TransferRate.h"

#include "SshfsShare.h"
#include "TxRateFiles.h"
#include "common/SystemClock.h"
#include "probes/OffThread.h"
#include "store/MonitorSettings.h"
#include "support/EventLoop.h"
#include "support/ScriptedDialogs.h"
#include "tools/txrate/TXRate.h"
#include "tools/txrate/TransferRatePanel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

using namespace std::chrono_literals;

namespace kox::test {
namespace {

// The tab as plain fields, with its defaults.
class TestPanel final : public TransferRatePanel {
public:
    QMap<TxRateField, QString> texts{{TxRateField::Less, "0"}, {TxRateField::Great, "300"}};
    QStringList files;
    bool filesHidden = false;
    bool busy = false;
    bool searching = false;
    bool testing = false;
    int changes = 0;  // every call that changes the tab

    QString text(TxRateField field) const override { return texts.value(field); }
    void setText(TxRateField field, const QString &text) override {
        texts[field] = text;
        ++changes;
    }
    void clearFiles() override {
        files.clear();
        ++changes;
    }
    void addFile(const QString &name) override {
        files << name;
        ++changes;
    }
    int fileCount() const override { return static_cast<int>(files.size()); }
    void setFilesHidden(bool hidden) override {
        filesHidden = hidden;
        ++changes;
    }
    void setBusy(bool on) override {
        busy = on;
        ++changes;
    }
    void setSearching(bool on) override {
        searching = on;
        ++changes;
    }
    void setTesting(bool on) override {
        testing = on;
        ++changes;
    }
    QWidget *dialogParent() override { return nullptr; }
};

struct LogRow {
    QString code;
    ScanResult result;
};

// A copier that holds every copy on its worker until the test lets it go.
class HeldCopies {
public:
    TransferRate::Copier copier() {
        return [this](const QString &from, const QString &to) {
            std::unique_lock lock(m_mutex);
            ++m_waiting;
            ++m_started;
            m_changed.wait(lock, [this] { return m_released > 0; });
            --m_released;
            --m_waiting;
            return TXRate::timedCopy(from, to);
        };
    }
    int waiting() {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }
    // Copies begun so far.
    int started() {
        std::lock_guard lock(m_mutex);
        return m_started;
    }
    void release() {
        std::lock_guard lock(m_mutex);
        ++m_released;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waiting = 0;
    int m_started = 0;
    int m_released = 0;
};

class TransferRateTest : public ::testing::Test {
protected:
    TransferRateTest()
        : rate(std::make_unique<TransferRate>(panel,
                                              ToolContext{Services{clock, dialogs}, settings,
                                                          [this](const QString &code, const ScanResult &r) {
                                                              log.append({code, r});
                                                          }})) {}

    ~TransferRateTest() override {
        QThreadPool::globalInstance()->waitForDone(10000);
        waitForDetachedCalls();
    }

    QString local() const { return files.local() + "/"; }
    QString share() const { return files.share() + "/"; }

    void findFiles() {
        rate->findFiles();
        ASSERT_TRUE(spinUntil([this] { return !panel.busy && !panel.files.isEmpty(); }));
    }
    // The fields of a file chosen for the test.
    void choose(const QString &name) {
        panel.texts[TxRateField::Local] = local();
        panel.texts[TxRateField::Remote] = share();
        panel.texts[TxRateField::Great] = "5000";
        findFiles();
        rate->selectFile(name);
    }
    // Starts the test and waits for its end: the log rows or the error box.
    void runTest() {
        const qsizetype shownBefore = dialogs.shown.size();
        rate->getTxRate();
        ASSERT_TRUE(spinUntil(
            [&] { return !rate->running() && (log.size() == 2 || dialogs.shown.size() > shownBefore + 1); }));
    }
    bool scrapLeft() const {
        return QFile::exists(local() + "ScrapTX") || QFile::exists(share() + "ScrapTX");
    }

    SystemClock clock;
    ScriptedDialogs dialogs;
    MonitorSettings settings;
    QList<LogRow> log;
    TxRateFiles files;
    TestPanel panel;
    std::unique_ptr<TransferRate> rate;
};

TEST_F(TransferRateTest, FindFilesCompletesTheDirectoriesAndListsFilesOfTheRange) {
    TxRateFiles::write(local() + "empty", 0);
    TxRateFiles::write(local() + "exact.bin", 300000);
    TxRateFiles::write(local() + "over.bin", 300001);
    TxRateFiles::write(local() + "small.txt", 1200);
    ASSERT_TRUE(QDir(local()).mkdir("folder"));
    panel.texts[TxRateField::Local] = files.local();
    panel.texts[TxRateField::Remote] = files.share();
    panel.texts[TxRateField::RateOut] = "1 Kbps";
    panel.texts[TxRateField::RateIn] = "2 Kbps";

    findFiles();

    EXPECT_EQ(panel.files, QStringList({"exact.bin", "small.txt"}));
    EXPECT_EQ(panel.texts[TxRateField::Local], local());
    EXPECT_EQ(panel.texts[TxRateField::Remote], share());
    EXPECT_EQ(rate->TxLocalDir(), local());
    EXPECT_TRUE(rate->TxRemoteDir().isEmpty());
    EXPECT_EQ(panel.texts[TxRateField::RateOut], "");
    EXPECT_EQ(panel.texts[TxRateField::RateIn], "");
    EXPECT_FALSE(panel.filesHidden);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // A file chosen from the list gets its size; the placeholder and a file
    // gone meanwhile leave the size as it was.
    rate->selectFile("small.txt");
    EXPECT_EQ(panel.texts[TxRateField::File], "small.txt");
    EXPECT_EQ(panel.texts[TxRateField::Size], "1.2");
    ASSERT_TRUE(QFile::remove(local() + "exact.bin"));
    rate->selectFile("exact.bin");
    EXPECT_EQ(panel.texts[TxRateField::File], "exact.bin");
    EXPECT_EQ(panel.texts[TxRateField::Size], "1.2");
    rate->selectFile("No Files Found");
    EXPECT_EQ(panel.texts[TxRateField::File], "No Files Found");
    EXPECT_EQ(panel.texts[TxRateField::Size], "1.2");
}

TEST_F(TransferRateTest, FindFilesWithoutAResultSaysWhyAndListsNoFilesFound) {
    TxRateFiles::write(local() + "sample", 200000);
    const struct {
        const char *what;
        QString less, great, directory;
        QStringList messages;
    } cases[] = {
        {"minimum above maximum", "300", "100", local(), {"Please check your file size parameters"}},
        {"nothing that large", "1000", "5000", local(), {}},
        {"missing directory", "0", "300", files.root.filePath("missing"), {"This is not a valid link"}},
        {"a file as directory", "0", "300", local() + "sample", {"This is not a valid link"}},
        {"no directory", "0", "300", "", {"This is not a valid link"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.shown.clear();
        panel.texts[TxRateField::Less] = c.less;
        panel.texts[TxRateField::Great] = c.great;
        panel.texts[TxRateField::Local] = c.directory;
        panel.files = QStringList({"old entry"});
        findFiles();
        EXPECT_EQ(dialogs.texts(), c.messages);
        EXPECT_EQ(panel.files, QStringList({"No Files Found"}));
        EXPECT_FALSE(panel.busy);
    }
}

TEST_F(TransferRateTest, TestCopiesToTheShareAndBackRemovesBothScrapsAndLogsOutAboveIn) {
    const QByteArray content = TxRateFiles::write(local() + "sample.bin", 1234567);
    // Stale scrap files of an earlier test, one of them read-only.
    TxRateFiles::write(share() + "ScrapTX", 10);
    QFile::setPermissions(share() + "ScrapTX", QFile::ReadOwner);
    TxRateFiles::write(local() + "ScrapTX", 10);
    choose("sample.bin");
    ASSERT_EQ(panel.texts[TxRateField::Size], "1234.6");

    // Each copy is checked as it lands.
    struct Copy {
        QString from, to;
        bool same;
    };
    std::mutex mutex;
    QList<Copy> copies;
    rate->setCopier([&](const QString &from, const QString &to) {
        const auto time = TXRate::timedCopy(from, to);
        std::lock_guard lock(mutex);
        copies.append({from, to, TxRateFiles::read(to) == content});
        return time;
    });

    runTest();

    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, "WARNING");
    EXPECT_EQ(dialogs.shown[0].text,
              "This test may take an extended amount of time and resources depending on file size and "
              "bandwidth. Once the test is started it cannot be stopped. Are you sure you want to continue?");
    EXPECT_EQ(dialogs.shown[0].buttons, Dialogs::Buttons::OkCancel);

    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[0].from, local() + "sample.bin");
    EXPECT_EQ(copies[0].to, share() + "ScrapTX");
    EXPECT_EQ(copies[1].from, share() + "ScrapTX");
    EXPECT_EQ(copies[1].to, local() + "ScrapTX");
    EXPECT_TRUE(copies[0].same && copies[1].same);
    EXPECT_FALSE(scrapLeft());
    EXPECT_EQ(TxRateFiles::read(local() + "sample.bin"), content);

    const QRegularExpression rateText("^[1-9][0-9]* Kbps$");
    EXPECT_TRUE(rateText.match(panel.texts[TxRateField::RateOut]).hasMatch())
        << panel.texts[TxRateField::RateOut].toStdString();
    EXPECT_TRUE(rateText.match(panel.texts[TxRateField::RateIn]).hasMatch())
        << panel.texts[TxRateField::RateIn].toStdString();

    // Written in, then out: the log, newest on top, shows out above in.
    ASSERT_EQ(log.size(), 2);
    const struct {
        TxRateField status;
        QString description;
    } rows[] = {{TxRateField::RateIn, "TX Rate IN"}, {TxRateField::RateOut, "TX Rate OUT"}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(log[i].code, "TX");
        EXPECT_EQ(log[i].result.Status, panel.texts[rows[i].status]);
        EXPECT_EQ(log[i].result.Description, rows[i].description);
        EXPECT_EQ(log[i].result.Host, share());
        EXPECT_EQ(log[i].result.Delay, "");
    }
    EXPECT_EQ(rate->TxLocalDir(), local());
    EXPECT_EQ(rate->TxRemoteDir(), share());
    EXPECT_FALSE(panel.busy);
    EXPECT_FALSE(panel.testing);
}

// The share is a real network mount: SSHFS from an SSH server on loopback.
TEST_F(TransferRateTest, TestRunsAgainstANetworkMount) {
    const SshfsShare mount;
    const QByteArray content = TxRateFiles::write(local() + "sample.bin", 700000);
    choose("sample.bin");
    panel.texts[TxRateField::Remote] = mount.mount();
    std::mutex mutex;
    QList<bool> arrived;
    rate->setCopier([&](const QString &from, const QString &to) {
        const auto time = TXRate::timedCopy(from, to);
        std::lock_guard lock(mutex);
        arrived << (TxRateFiles::read(to) == content);
        return time;
    });

    runTest();

    ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(arrived, QList<bool>({true, true}));
    const QRegularExpression rateText("^[1-9][0-9]* Kbps$");
    EXPECT_TRUE(rateText.match(panel.texts[TxRateField::RateOut]).hasMatch());
    EXPECT_TRUE(rateText.match(panel.texts[TxRateField::RateIn]).hasMatch());
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1].result.Description, "TX Rate OUT");
    EXPECT_EQ(log[1].result.Host, mount.mount());
    EXPECT_FALSE(QFile::exists(mount.exported() + "ScrapTX"));
    EXPECT_FALSE(QFile::exists(local() + "ScrapTX"));
}

// A share whose server hangs once froze the whole window in Find Files (the
// directory walk ran on the window's thread) and kept the program alive after
// Exit during a copy (the pool it ran on is waited for at the end).
TEST_F(TransferRateTest, AStalledShareHoldsNeitherTheWindowNorTheProgramsEnd) {
    SshfsShare mount;
    ASSERT_TRUE(QDir().mkpath(mount.exported() + "files"));
    TxRateFiles::write(mount.exported() + "files/sample.bin", 2000);
    mount.stallServer();

    panel.texts[TxRateField::Local] = mount.mount() + "files";
    panel.texts[TxRateField::Great] = "5000";
    rate->findFiles();
    EXPECT_TRUE(rate->searching());
    EXPECT_TRUE(panel.searching);
    EXPECT_TRUE(panel.busy);
    // The window's events run while the search waits on the share.
    bool answered = false;
    QTimer::singleShot(50, [&answered] { answered = true; });
    ASSERT_TRUE(spinUntil([&] { return answered; }, 2s));
    EXPECT_TRUE(rate->searching());
    rate->stopSearch();
    ASSERT_TRUE(spinUntil([&] { return !panel.busy; }, 2s));
    EXPECT_FALSE(panel.searching);
    EXPECT_FALSE(panel.filesHidden);
    EXPECT_TRUE(panel.files.isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // A test started on the stalled share: its copy waits, on no thread that
    // the program's end waits for; the window goes meanwhile (Exit).
    TxRateFiles::write(local() + "out.bin", 4000);
    panel.texts[TxRateField::Local] = local();
    panel.texts[TxRateField::Remote] = mount.mount();
    panel.texts[TxRateField::File] = "out.bin";
    panel.texts[TxRateField::Size] = "4";
    rate->getTxRate();
    ASSERT_TRUE(spinUntil([&] { return panel.testing; }, 2s));
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(500));
    rate.reset();
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(500));

    // Once the server answers again, the abandoned work ends without a trace.
    mount.resumeServer();
    ASSERT_TRUE(spinUntil([&] { return !QFile::exists(mount.exported() + "ScrapTX"); }, 5s));
    TransferRate next(panel, ToolContext{Services{clock, dialogs}, settings, {}});
    panel.texts[TxRateField::Local] = mount.mount() + "files/";
    next.findFiles();
    ASSERT_TRUE(spinUntil([&] { return !panel.busy; }, 5s));
    EXPECT_EQ(panel.files, QStringList{"sample.bin"});
}

// Exit during a copy to a stalled share once left the process waiting (out of
// sight) until the share answered. The test runs itself a second time as the
// program: that process starts a test on the stalled share, then ends.
const char kExitChildVariable[] = "KOX_TXRATE_EXIT_CHILD";

TEST(TransferRateExit, ExitDuringACopyToAStalledShareEndsTheProcessAtOnce) {
    if (qEnvironmentVariableIsSet(kExitChildVariable)) {
        const QStringList dirs = qEnvironmentVariable(kExitChildVariable).split(QLatin1Char('|'));
        ASSERT_EQ(dirs.size(), 2);
        SystemClock clock;
        ScriptedDialogs dialogs;
        MonitorSettings settings;
        TestPanel panel;
        panel.texts[TxRateField::Local] = dirs[0];
        panel.texts[TxRateField::Remote] = dirs[1];
        panel.texts[TxRateField::File] = "out.bin";
        panel.texts[TxRateField::Size] = "4";
        TransferRate rate(panel, ToolContext{Services{clock, dialogs}, settings, {}});
        rate.getTxRate();
        // Under way: its first file call waits on the share.
        ASSERT_TRUE(spinUntil([&] { return panel.testing && detachedCallsInFlight() > 0; }, 5s));
        spinUntil([] { return false; }, 200ms);
        std::printf("copying\n");
        std::fflush(stdout);
        return;  // the window goes, then the program ends
    }
    SshfsShare mount;
    TxRateFiles files;
    TxRateFiles::write(files.local() + "/out.bin", 4000);
    mount.stallServer();
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kExitChildVariable), files.local() + "/|" + mount.mount());
    program.setProcessEnvironment(env);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=TransferRateExit.*")});
    ASSERT_TRUE(program.waitForStarted(5000));
    ASSERT_TRUE(spinUntil([&] { return program.readAllStandardOutput().contains("copying"); }, 10s));
    // Ended: nothing of it runs any more. The kernel reaps it only once the
    // share has answered the file call under way (a request already sent to
    // the share cannot be called back), so till then it is a zombie.
    const qint64 pid = program.processId();
    const auto ended = [&program, pid] {
        if (program.state() == QProcess::NotRunning) {
            return true;
        }
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            return true;
        }
        const QByteArray line = stat.readAll();
        return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
    };
    QElapsedTimer clockOfEnd;
    clockOfEnd.start();
    const bool gone = spinUntil(ended, 10s);
    const qint64 took = clockOfEnd.elapsed();
    EXPECT_TRUE(gone);
    EXPECT_LT(took, 2000) << "the process took " << took << " ms to end";
    mount.resumeServer();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
}

TEST_F(TransferRateTest, RateIsTheSizeLabelOverTheTimeOfEachCopy) {
    TxRateFiles::write(local() + "megabyte", 1024000);
    choose("megabyte");
    ASSERT_EQ(panel.texts[TxRateField::Size], "1024");
    std::atomic<int> copy = 0;
    rate->setCopier([&](const QString &from, const QString &to) -> std::optional<std::chrono::nanoseconds> {
        if (!TXRate::timedCopy(from, to)) {
            return std::nullopt;
        }
        return copy++ == 0 ? 4s : 2s;
    });

    runTest();

    EXPECT_EQ(panel.texts[TxRateField::RateOut], "2048 Kbps");
    EXPECT_EQ(panel.texts[TxRateField::RateIn], "4096 Kbps");
    EXPECT_FALSE(scrapLeft());
}

TEST_F(TransferRateTest, CancelInTheWarningChangesNothing) {
    TxRateFiles::write(local() + "sample", 2000);
    TxRateFiles::write(share() + "ScrapTX", 10);
    choose("sample");
    panel.texts[TxRateField::RateOut] = "10 Kbps";
    const auto before = panel.texts;
    const int changes = panel.changes;
    std::atomic<int> copies = 0;
    rate->setCopier([&](const QString &, const QString &) -> std::optional<std::chrono::nanoseconds> {
        ++copies;
        return 1s;
    });
    dialogs.answers.enqueue(Dialogs::Answer::Cancel);

    rate->getTxRate();
    ASSERT_TRUE(spinUntil([&] { return dialogs.shown.size() == 1; }));
    QCoreApplication::processEvents();

    EXPECT_EQ(panel.texts, before);
    EXPECT_EQ(panel.changes, changes);
    EXPECT_FALSE(rate->running());
    EXPECT_EQ(copies, 0);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(QFile::exists(share() + "ScrapTX"));
    EXPECT_TRUE(rate->TxRemoteDir().isEmpty());
}

TEST_F(TransferRateTest, AFailedTestShowsTheTestErrorBox) {
    TxRateFiles::write(local() + "sample", 20000);
    const struct {
        const char *what;
        QString share;
        QString file;
        TransferRate::Copier copier;
        bool scrapOnShare;  // the copy already written stays
    } cases[] = {
        {"missing share", files.root.filePath("gone/"), "sample", &TXRate::timedCopy, false},
        {"no file selected", share(), "", &TXRate::timedCopy, false},
        {"missing file", share(), "vanished", &TXRate::timedCopy, false},
        {"a copy measured as taking no time", share(), "sample",
         [](const QString &from, const QString &to) -> std::optional<std::chrono::nanoseconds> {
             if (!TXRate::timedCopy(from, to)) {
                 return std::nullopt;
             }
             return 0ns;
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.shown.clear();
        QFile::remove(share() + "ScrapTX");
        panel.texts[TxRateField::Local] = local();
        panel.texts[TxRateField::Remote] = c.share;
        panel.texts[TxRateField::File] = c.file;
        panel.texts[TxRateField::Size] = "20";
        rate->setCopier(c.copier);

        runTest();

        ASSERT_EQ(dialogs.shown.size(), 2);
        EXPECT_EQ(dialogs.shown[1].title, "TEST ERROR");
        EXPECT_EQ(
            dialogs.shown[1].text,
            "This test failed for one of the following reasons: Account Permission, Invalid Directory or "
            "No File Selected ");
        EXPECT_EQ(dialogs.shown[1].buttons, Dialogs::Buttons::Ok);
        EXPECT_EQ(panel.texts[TxRateField::RateOut], "");
        EXPECT_EQ(panel.texts[TxRateField::RateIn], "");
        EXPECT_TRUE(log.isEmpty());
        EXPECT_FALSE(panel.busy);
        EXPECT_FALSE(panel.testing);
        EXPECT_EQ(QFile::exists(share() + "ScrapTX"), c.scrapOnShare);
    }
}

TEST_F(TransferRateTest, TheWindowRunsWhileACopyIsUnderWay) {
    TxRateFiles::write(local() + "sample", 50000);
    choose("sample");
    HeldCopies held;
    rate->setCopier(held.copier());

    rate->getTxRate();
    ASSERT_TRUE(spinUntil([&] { return held.waiting() == 1; }));
    // The copy holds its worker; timers and the clock still run.
    bool ticked = false;
    QTimer::singleShot(20, [&] { ticked = true; });
    bool slept = false;
    clock.callAfter(20ms, [&] { slept = true; });
    EXPECT_TRUE(spinUntil([&] { return ticked && slept; }, 2s));
    EXPECT_TRUE(rate->running());
    EXPECT_TRUE(panel.testing);
    EXPECT_TRUE(panel.busy);

    // The test cannot be stopped, and a second one does not start meanwhile.
    rate->getTxRate();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.shown.size(), 1);

    held.release();
    ASSERT_TRUE(spinUntil([&] { return held.started() == 2 && held.waiting() == 1; }));
    EXPECT_FALSE(panel.texts[TxRateField::RateOut].isEmpty());
    EXPECT_TRUE(panel.texts[TxRateField::RateIn].isEmpty());
    held.release();
    ASSERT_TRUE(spinUntil([&] { return log.size() == 2; }));
    EXPECT_FALSE(rate->running());
    EXPECT_FALSE(panel.testing);
    EXPECT_FALSE(scrapLeft());
}

// Where the test is when its window goes: it returns without touching the tab
// or the log, and leaves no scrap file behind.
TEST_F(TransferRateTest, ATestWhoseOwnerGoesReturnsQuietlyAndLeavesNoScrap) {
    TxRateFiles::write(local() + "sample", 50000);
    enum class At { Warning, CopyOut, CopyIn };
    for (At at : {At::Warning, At::CopyOut, At::CopyIn}) {
        SCOPED_TRACE(static_cast<int>(at));
        rate = std::make_unique<TransferRate>(
            panel,
            ToolContext{Services{clock, dialogs}, settings, [this](const QString &code, const ScanResult &r) {
                            log.append({code, r});
                        }});
        choose("sample");
        HeldCopies held;
        rate->setCopier(held.copier());
        dialogs.holdOpen = at == At::Warning;

        rate->getTxRate();
        if (at == At::Warning) {
            ASSERT_TRUE(spinUntil([&] { return dialogs.openDialogs() == 1; }));
        } else {
            ASSERT_TRUE(spinUntil([&] { return held.waiting() == 1; }));
            if (at == At::CopyIn) {
                held.release();
                ASSERT_TRUE(spinUntil([&] { return held.started() == 2 && held.waiting() == 1; }));
            }
        }
        const int changes = panel.changes;
        rate.reset();
        dialogs.answerOpen();
        dialogs.holdOpen = false;
        held.release();
        held.release();

        EXPECT_TRUE(spinUntil([&] {
            return !scrapLeft() && QThreadPool::globalInstance()->activeThreadCount() == 0 &&
                   detachedCallsInFlight() == 0;
        }));
        QCoreApplication::processEvents();
        EXPECT_EQ(panel.changes, changes);
        EXPECT_TRUE(log.isEmpty());
        EXPECT_FALSE(scrapLeft());
    }
}

TEST_F(TransferRateTest, ClearEmptiesAllButTheSizeRange) {
    for (TxRateField field : {TxRateField::Local, TxRateField::Remote, TxRateField::File, TxRateField::Size,
                              TxRateField::RateOut, TxRateField::RateIn}) {
        panel.texts[field] = "something";
    }
    panel.texts[TxRateField::Less] = "100";
    panel.texts[TxRateField::Great] = "900";
    panel.files = QStringList({"a", "b"});

    rate->clear();

    const QMap<TxRateField, QString> cleared{{TxRateField::Local, ""},   {TxRateField::Remote, ""},
                                             {TxRateField::File, ""},    {TxRateField::Size, ""},
                                             {TxRateField::RateOut, ""}, {TxRateField::RateIn, ""},
                                             {TxRateField::Less, "100"}, {TxRateField::Great, "900"}};
    EXPECT_EQ(panel.texts, cleared);
    EXPECT_TRUE(panel.files.isEmpty());
}

}  // namespace
}  // namespace kox::test
