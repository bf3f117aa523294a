#pragma once

#include "common/Services.h"
#include "common/SimClock.h"
#include "monitor/gui/NetView.h"
#include "store/MonitorSettings.h"
#include "support/EventLoop.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace kox::test {

// A real Monitor window on the offscreen platform, in its own program
// directory, with simulated time and scripted dialogs. `monitor()` is the
// window under test: on its own here, or in the whole program.
class MonitorFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SimClock clock;
    ScriptedDialogs dialogs;
    Services services{clock, dialogs};
    bool programEnded = false;

    virtual NetView &monitor() const = 0;

    QString path(const QString &name) const { return dir.filePath(name); }

    void writeFile(const QString &name, const QByteArray &content) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    void writeHosts(const QStringList &hosts, const QString &name = QStringLiteral("Host.dat")) {
        QByteArray content;
        for (const QString &host : hosts) {
            content += "\"" + host.toUtf8() + "\",\"about " + host.toUtf8() + "\"\r\n";
        }
        writeFile(name, content);
    }

    // The value of a key of the settings file, as the text after "key=".
    QString iniValue(const QString &key) const {
        QFile f(dir.filePath(QStringLiteral("Korvane.ini")));
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        const QRegularExpression line(
            QStringLiteral("^\\s*%1\\s*=(.*)$").arg(QRegularExpression::escape(key)),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
        const auto match = line.match(QString::fromUtf8(f.readAll()));
        return match.hasMatch() ? match.captured(1).trimmed() : QString();
    }

    void finish(QCoro::Task<> task) {
        ASSERT_TRUE(fastForwardUntil(
            clock, [&] { return task.isReady(); }, std::chrono::minutes(1)));
    }

    // Lets the quiet period after the window's last resize pass, at whose end
    // the size is stored.
    void letResizeEnd() {
        QCoreApplication::processEvents();
        clock.advance(NetViewPlacement::kResizeQuiet);
        QCoreApplication::processEvents();
    }

    QAction *action(const QString &name) const {
        QAction *found = monitor().findChild<QAction *>(name);
        EXPECT_NE(found, nullptr) << qPrintable(name);
        return found;
    }

    // Runs a command and lets what it started (a reset's fill, a pass) go on
    // for a little simulated time.
    void triggerAction(const QString &name) {
        action(name)->trigger();
        fastForwardUntil(
            clock, [] { return false; }, std::chrono::milliseconds(200));
    }

    QTreeView *list() const { return monitor().findChild<QTreeView *>(QStringLiteral("ListView1")); }

    QList<bool> ticks() const {
        QList<bool> out;
        for (int row = 0; row < monitor().hostList().size(); ++row) {
            out << monitor().hostList().isTicked(row);
        }
        return out;
    }

    QStringList hosts() const {
        QStringList out;
        for (int row = 0; row < monitor().hostList().size(); ++row) {
            out << monitor().hostList().at(row).Host;
        }
        return out;
    }
};

// The Monitor window on its own: no pass, run loop, tray or other window
// behind its links; tests set the links they watch.
class NetViewFixture : public MonitorFixture {
protected:
    MonitorSettings settings;
    std::unique_ptr<NetView> view;

    NetView &monitor() const override { return *view; }

    // A fresh window through its whole start-up.
    void start() {
        view = std::make_unique<NetView>(services, settings);
        view->links().endProgram = [this] { programEnded = true; };
        finish(view->Load(dir.path()));
    }
};

}  // namespace kox::test
