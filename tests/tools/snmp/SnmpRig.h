#pragma once

#include "common/Clock.h"
#include "snmp/SnmpSession.h"
#include "store/MonitorSettings.h"
#include "support/MemorySecretStore.h"
#include "support/ScriptedDialogs.h"
#include "tools/snmp/SnmpBrowser.h"
#include "tools/snmp/SnmpPanel.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace kox::test {

// The SNMP tab as plain fields.
class TestSnmpPanel final : public SnmpPanel {
public:
    QString host;
    QString community = QStringLiteral("public");
    QString version = QStringLiteral("1");
    QString oid;
    std::optional<QString> selected;
    bool busy = false;
    SnmpV3Fields v3;

    QString hostText() const override { return host; }
    void setHostText(const QString &text) override { host = text; }
    QString communityText() const override { return community; }
    void setCommunityText(const QString &text) override { community = text; }
    QString versionText() const override { return version; }
    void setVersionText(const QString &text) override { version = text; }
    SnmpV3Fields v3Fields() const override { return v3; }
    void setV3Fields(const SnmpV3Fields &fields) override { v3 = fields; }
    QString oidText() const override { return oid; }
    void setOidText(const QString &text) override { oid = text; }
    std::optional<QString> selectedOid() const override { return selected; }
    void setBusy(bool on) override { busy = on; }
    QWidget *dialogParent() override { return nullptr; }
};

// A tools-log row: the tool code and the Status, Info, Host and Delay cells.
struct SnmpLogRow {
    QString code;
    QStringList cells;
};

inline QCoro::Task<> markDone(QCoro::Task<> task, bool *done) {
    co_await std::move(task);
    *done = true;
}

// The browser with its tab, dialogs, tools log and the window's SNMP session,
// on the clock of the test.
template <typename ClockType>
struct SnmpRig {
    ClockType clock;
    ScriptedDialogs dialogs;
    MonitorSettings settings;
    QList<SnmpLogRow> log;  // oldest first: the newest is the tools log's top row
    TestSnmpPanel panel;
    MemorySecretStore secrets;
    // The store the browser is made with; null: `secrets`.
    SecretStore *m_store = nullptr;
    SnmpSession session{clock};
    std::unique_ptr<SnmpBrowser> browser;
    bool done = true;

    // `store`: where the version 3 passwords are kept (the rig's own by default).
    explicit SnmpRig(SecretStore *store = nullptr) : m_store(store) { build(); }

    // Makes the browser (again): as the Tools window does when it opens, with
    // the settings as they are now.
    void build() {
        browser.reset();
        const auto writeLog = [this](const QString &code, const ScanResult &r) {
            log.append({code, {r.Status, r.Description, r.Host, r.Delay}});
        };
        const auto removeTop = [this] {
            if (!log.isEmpty()) {
                log.removeLast();
            }
        };
        browser = std::make_unique<SnmpBrowser>(
            panel, ToolContext{Services{clock, dialogs}, settings, writeLog, &session, removeTop,
                               m_store ? m_store : &secrets});
    }

    // Starts one of the browser's commands; `done` turns true when it returns.
    void start(QCoro::Task<> (SnmpBrowser::*command)()) {
        done = false;
        markDone((browser.get()->*command)(), &done);
    }

    // The value list's "Value" cells, top row first.
    QStringList values() const {
        QStringList texts;
        for (int r = 0; r < browser->values().size(); ++r) {
            texts << browser->values().row(r).Value;
        }
        return texts;
    }
    QStringList oids() const {
        QStringList texts;
        for (int r = 0; r < browser->values().size(); ++r) {
            texts << browser->values().row(r).Oid;
        }
        return texts;
    }
    // Requests handed to the socket so far.
    int requestsSent() const { return session.nextRequestId() - 1; }
};

}  // namespace kox::test
