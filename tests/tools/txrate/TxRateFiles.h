#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "probes/OffThread.h"

namespace kox::test {

// The test's copies run on detached threads that may hold the test's own
// fixtures: a test waits (bounded) for them before those go.
inline void waitForDetachedCalls() {
    for (int i = 0; i < 1000 && detachedCallsInFlight() > 0; ++i) {
        QThread::msleep(10);
    }
}

// A temporary tree for the transfer-rate tests: a local directory and a
// "share" directory beside it, both real directories on disk.
struct TxRateFiles {
    TxRateFiles() {
        EXPECT_TRUE(root.isValid());
        EXPECT_TRUE(QDir(root.path()).mkpath(QStringLiteral("local")));
        EXPECT_TRUE(QDir(root.path()).mkpath(QStringLiteral("share")));
    }

    // Without the closing separator, as a user types them.
    QString local() const { return root.filePath(QStringLiteral("local")); }
    QString share() const { return root.filePath(QStringLiteral("share")); }

    // A file of `bytes` random bytes; returns its content.
    static QByteArray write(const QString &path, qint64 bytes) {
        QByteArray content(bytes, Qt::Uninitialized);
        for (qint64 i = 0; i < bytes; ++i) {
            content[i] = static_cast<char>(QRandomGenerator::global()->bounded(256));
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
        return content;
    }
    static QByteArray read(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void makeFifo(const QString &path) {
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }

    QTemporaryDir root;
};

}  // namespace kox::test
