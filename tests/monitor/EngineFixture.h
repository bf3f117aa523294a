#pragma once

#include "alerts/AlertActions.h"
#include "common/Clock.h"
#include "eventlog/EventLog.h"
#include "monitor/HostListModel.h"
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorPanel.h"
#include "monitor/RunLoop.h"
#include "store/HostFile.h"
#include "store/MonitorSettings.h"
#include "support/ScriptedDialogs.h"

#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>

namespace kox::test {

// The Monitor window as plain fields: what the pass and the run loop write is
// recorded, and Reset does what the window's Reset does to them.
class TestPanel final : public MonitorPanel {
public:
    HostListModel rows;
    QString waittime = QStringLiteral("2000");
    QStringList statuses;  // every status line text, in order
    QString nextScan;
    bool nextScanVisible = false;
    QMap<MonitorCommand, bool> enabled;
    int resets = 0;
    QString hostFile;
    MonitorEngine *engine = nullptr;
    RunLoop *loop = nullptr;
    // Called with the pass number at the start of every pass (when the run
    // commands go off), before the pass reads the host file.
    std::function<void(int)> onPassStart;
    std::function<void(const QString &)> onStatus;
    int passesStarted = 0;

    HostListModel &hostList() override { return rows; }
    QString waittimeText() const override { return waittime; }
    void setStatus(const QString &text) override {
        statuses << text;
        if (onStatus) {
            onStatus(text);
        }
    }
    void setNextScanText(const QString &text) override { nextScan = text; }
    void setNextScanVisible(bool visible) override { nextScanVisible = visible; }
    void setCommandEnabled(MonitorCommand command, bool on) override {
        if (command == MonitorCommand::RunOnceButton && !on) {
            ++passesStarted;
            if (onPassStart) {
                onPassStart(passesStarted);
            }
        }
        enabled[command] = on;
    }
    QCoro::Task<> Reset() override {
        ++resets;
        if (loop) {
            loop->Reset();
        }
        for (auto c :
             {MonitorCommand::RunOnceButton, MonitorCommand::RunMonitorButton, MonitorCommand::StopButton,
              MonitorCommand::ToolsButton, MonitorCommand::RunOnceItem, MonitorCommand::RunMonitorItem}) {
            enabled[c] = true;
        }
        if (engine) {
            engine->stopPass();
        }
        statuses << QStringLiteral("* Korvane-OX Waiting *");
        reload();
        co_return;
    }

    void reload() {
        rows.clear();
        if (const auto entries = ReadHostFile(hostFile)) {
            for (const HostEntry &e : *entries) {
                rows.appendEntry(e);
            }
            rows.setAllTicked(true);
        }
    }
    QString status() const { return statuses.isEmpty() ? QString() : statuses.last(); }
};

// Alerts that only note when they were asked for, by pass number.
class RecordingAlerts final : public AlertActions {
public:
    explicit RecordingAlerts(const TestPanel &panel) : m_panel(panel) {}
    QList<int> mails, calls;
    // The recovery notices, with the pass each came at.
    QList<std::pair<int, QStringList>> recoveries;
    std::function<void()> onCalling;
    QCoro::Task<> SendEmail() override {
        mails << m_panel.passesStarted;
        co_return;
    }
    QCoro::Task<> Calling() override {
        calls << m_panel.passesStarted;
        if (onCalling) {
            onCalling();
        }
        co_return;
    }
    QCoro::Task<> SendRecovery(QStringList hostsBack) override {
        recoveries << std::pair{m_panel.passesStarted, hostsBack};
        co_return;
    }
    QCoro::Task<> TestEmail(QString, QString, QString) override { co_return; }
    QCoro::Task<> TestPage(QString, QString) override { co_return; }

private:
    const TestPanel &m_panel;
};

// Settings, host file, panel, event log, engine and run loop wired as the
// Monitor window wires them.
struct EngineRig {
    explicit EngineRig(Clock &c) : clock(c), log(c), alerts(panel) {
        settings.HostFile = dir.filePath(QStringLiteral("Host.dat"));
        panel.hostFile = settings.HostFile;
        engine = std::make_unique<MonitorEngine>(panel, settings, log, clock, dialogs);
        loop = std::make_unique<RunLoop>(*engine, panel, settings, alerts, clock);
        panel.engine = engine.get();
        panel.loop = loop.get();
    }
    ~EngineRig() {
        panel.loop = nullptr;
        panel.engine = nullptr;
    }

    // Writes the host file and loads the list from it, all rows ticked.
    void hosts(const QList<HostEntry> &entries) {
        QFile f(settings.HostFile);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const HostEntry &e : entries) {
            f.write(hostEntryLine(e));
        }
        f.close();
        panel.reload();
    }

    // Starts a pass and notes its outcome when it ends.
    void startPass() {
        outcome.reset();
        [](EngineRig *rig) -> QCoro::Task<> { rig->outcome = co_await rig->engine->NetRun(); }(this);
    }

    Clock &clock;
    QTemporaryDir dir;
    MonitorSettings settings;
    TestPanel panel;
    ScriptedDialogs dialogs;
    EventLog log;
    RecordingAlerts alerts;
    std::unique_ptr<MonitorEngine> engine;
    std::unique_ptr<RunLoop> loop;
    std::optional<MonitorEngine::PassOutcome> outcome;
};

}  // namespace kox::test
