#pragma once

#include "common/Clock.h"
#include "common/ScanResult.h"
#include "store/MonitorSettings.h"
#include "support/ScriptedDialogs.h"
#include "tools/discover/DiscoverPanel.h"
#include "tools/discover/DiscoverScan.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace kox::test {

// The discovery tab as plain fields: what the scan writes is recorded.
class TestDiscoverPanel final : public DiscoverPanel {
public:
    QString start;
    QString end;
    QString wait = QStringLiteral("500");
    bool tcp = false;
    QString port;
    bool findHosts = false;

    bool scanning = false;
    QList<DiscoverRow> rows;  // top first, as the list shows them
    QString hostsFound;
    QString nowScanning;
    QStringList scanned;  // every "Now Scanning" text, in order
    QString status;
    int calls = 0;  // everything the scan told the panel
    // Called with every "Now Scanning" text as it is set.
    std::function<void(const QString &)> onNowScanning;

    QString startText() const override { return start; }
    QString endText() const override { return end; }
    QString waitText() const override { return wait; }
    void setWaitText(const QString &text) override {
        ++calls;
        wait = text;
    }
    bool tcpMode() const override { return tcp; }
    QString portText() const override { return port; }
    bool findHostnames() const override { return findHosts; }
    void setStartText(const QString &text) override {
        ++calls;
        start = text;
    }
    void setEndText(const QString &text) override {
        ++calls;
        end = text;
    }
    void setPortText(const QString &text) override {
        ++calls;
        port = text;
    }
    void setFindHostnames(bool ticked) override {
        ++calls;
        findHosts = ticked;
    }
    void focusStart() override { ++calls; }
    void setScanning(bool on) override {
        ++calls;
        scanning = on;
    }
    void clearList() override {
        ++calls;
        rows.clear();
    }
    void insertRow(const DiscoverRow &row) override {
        ++calls;
        rows.prepend(row);
    }
    int rowCount() const override { return static_cast<int>(rows.size()); }
    void removeBottomRow() override {
        ++calls;
        rows.removeLast();
    }
    void setHostsFound(const QString &text) override {
        ++calls;
        hostsFound = text;
    }
    void setNowScanning(const QString &text) override {
        ++calls;
        nowScanning = text;
        scanned << text;
        if (onNowScanning) {
            onNowScanning(text);
        }
    }
    void setStatus(const QString &text) override {
        ++calls;
        status = text;
    }
    QWidget *dialogParent() override { return nullptr; }
};

struct LogRow {
    QString code;
    ScanResult result;
};

// A scan with its panel, dialogs and tools log; start() runs the Scan click and
// `done` turns true when it has returned.
struct DiscoverRig {
    explicit DiscoverRig(Clock &clock)
        : scan(std::make_unique<DiscoverScan>(panel,
                                              ToolContext{Services{clock, dialogs}, settings,
                                                          [this](const QString &code, const ScanResult &r) {
                                                              log.prepend(LogRow{code, r});
                                                          }})) {}

    void start() {
        done = false;
        run(*scan, done);
    }

    static QCoro::Task<> run(DiscoverScan &scan, bool &done) {
        co_await scan.Scan();
        done = true;
    }

    TestDiscoverPanel panel;
    ScriptedDialogs dialogs;
    QList<LogRow> log;  // newest first, as the tools log shows them
    MonitorSettings settings;
    std::unique_ptr<DiscoverScan> scan;
    bool done = false;
};

}  // namespace kox::test
