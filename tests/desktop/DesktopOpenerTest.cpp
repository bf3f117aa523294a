#include "common/SimClock.h"
#include "common/SystemClock.h"
#include "desktop/DesktopOpener.h"
#include "desktop/TextEditorLauncher.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace kox {
namespace {

using namespace std::chrono_literals;
using Result = DesktopOpener::Result;

template <typename T>
QCoro::Task<> storeInto(QCoro::Task<T> task, std::optional<T> *result) {
    *result = co_await std::move(task);
}

// A private PATH with a stand-in xdg-open: it notes its arguments, then does
// what the test asks of it (fail as xdg-open does without an application,
// succeed, or keep running as with an application in the foreground).
class DesktopOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("bin")));
        env.insert(QStringLiteral("PATH"), m_dir.filePath(QStringLiteral("bin")));
        env.insert(QStringLiteral("HOME"), m_dir.path());
        document = m_dir.filePath(QStringLiteral("my notes.txt"));
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("notes\n");
    }

    void opener(const QString &then) {
        const QString path = m_dir.filePath(QStringLiteral("bin/xdg-open"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.args\"\n%1\n").arg(then).toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString args() const {
        QFile file(m_dir.filePath(QStringLiteral("bin/xdg-open.args")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString marker() const { return m_dir.filePath(QStringLiteral("finished")); }

    QTemporaryDir m_dir;
    QProcessEnvironment env;
    QString document;
};

TEST_F(DesktopOpenerTest, TheOpenersExitTellsWhetherAnApplicationTookTheFile) {
    const struct {
        const char *then;
        Result result;
    } cases[] = {
        {"exit 3", Result::NotOpened},  // no application for the type
        {"exit 4", Result::NotOpened},  // the application failed
        {"exit 0", Result::Opened},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.then);
        opener(QString::fromLatin1(c.then));
        SystemClock clock;
        std::optional<Result> result;
        auto task = storeInto(DesktopOpener::open(clock, document, env), &result);
        ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }, 5s));
        EXPECT_EQ(*result, c.result);
        EXPECT_EQ(args(), document + "|");  // the path as one argument
    }
}

// An application in the foreground keeps xdg-open running: once the grace
// has passed the file counts as opened, and the application is left alone.
TEST_F(DesktopOpenerTest, AnOpenerStillRunningAfterTheGraceCountsAsOpened) {
    opener(QStringLiteral("sleep 1; : > '%1'").arg(marker()));
    SimClock clock;
    std::optional<Result> result;
    auto task = storeInto(DesktopOpener::open(clock, document, env), &result);
    ASSERT_TRUE(test::spinUntil([&] { return !args().isEmpty(); }, 5s));
    EXPECT_FALSE(result);
    clock.advance(DesktopOpener::kGrace);
    ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }, 1s));
    EXPECT_EQ(*result, Result::Opened);
    EXPECT_TRUE(test::spinUntil([&] { return QFile::exists(marker()); }, 5s));
    test::spinUntil([] { return false; }, 50ms);  // its end is noted, the process object freed
}

TEST_F(DesktopOpenerTest, NoOpenerOnThePath) {
    SimClock clock;
    std::optional<Result> result;
    auto task = storeInto(DesktopOpener::open(clock, document, env), &result);
    EXPECT_EQ(result, Result::NoOpener);  // at once
}

// Edit Host File: which message, if any, the user gets.
TEST_F(DesktopOpenerTest, EditingSaysWhenNoApplicationOpensTheFile) {
    const QString notOpened = DesktopOpener::notOpenedText(document);
    EXPECT_EQ(notOpened, " No application found to open " + document + " ");
    const struct {
        const char *then;  // nullptr: no xdg-open at all
        bool fileExists;
        QString message;
    } cases[] = {
        {"exit 3", true, notOpened},
        {"exit 0", true, QString()},
        {"exit 0", false, " File not found "},
        {nullptr, true, " File not found "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.then ? c.then : "no opener");
        QFile::remove(m_dir.filePath(QStringLiteral("bin/xdg-open")));
        if (c.then) {
            opener(QString::fromLatin1(c.then));
        }
        SystemClock clock;
        std::optional<QString> message;
        const QString path = c.fileExists ? document : m_dir.filePath(QStringLiteral("gone.dat"));
        auto task = storeInto(TextEditorLauncher::edit(clock, path, env), &message);
        ASSERT_TRUE(test::spinUntil([&] { return message.has_value(); }, 5s));
        EXPECT_EQ(*message, c.message);
    }
}

}  // namespace
}  // namespace kox
