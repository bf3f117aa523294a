#pragma once

#include "store/HostFile.h"
#include "store/MonitorSettings.h"
#include "store/SettingsStore.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kox::test {

// A program directory of its own for every test: settings file, host file.
class SetupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        LoadSettings(settings, dir.path());
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    QString iniPath() const { return settings.IniFile; }

    static QByteArray readBytes(const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeBytes(const QString &file, const QByteArray &bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void writeHosts(const QList<HostEntry> &entries) {
        QByteArray bytes;
        for (const HostEntry &e : entries) {
            bytes += hostEntryLine(e);
        }
        writeBytes(settings.HostFile, bytes);
    }

    QTemporaryDir dir;
    MonitorSettings settings;
};

}  // namespace kox::test
