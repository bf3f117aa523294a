// The SNMP browser's Get All against a real agent: a walk of a branch of at
// least 200 objects must take at most twice as long as `snmpwalk -v1` of the
// same branch, the two measured side by side, in turns, in one run. Needs root
// (the agent lives in a network namespace) and snmpd.

#include "BenchReport.h"
#include "IpBranchAgent.h"

#include "common/Dialogs.h"
#include "common/SystemClock.h"
#include "snmp/SnmpSession.h"
#include "store/MonitorSettings.h"
#include "tools/snmp/SnmpBrowser.h"
#include "tools/snmp/SnmpPanel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

namespace {

using kox::bench::cell;
using kox::bench::figure;
using kox::bench::invalid;
using kox::bench::median;
using kox::bench::tableRow;

const QString kBranch = kox::bench::kIpBranch;
constexpr int kMinObjects = 200;
constexpr double kTargetRatio = 2.0;
constexpr int kRounds = 5;

// The tab as plain fields.
class Panel final : public kox::SnmpPanel {
public:
    QString host, community = QStringLiteral("public"), oid;
    QString hostText() const override { return host; }
    void setHostText(const QString &text) override { host = text; }
    QString communityText() const override { return community; }
    void setCommunityText(const QString &text) override { community = text; }
    QString versionText() const override { return QStringLiteral("1"); }
    void setVersionText(const QString &) override {}
    QString oidText() const override { return oid; }
    void setOidText(const QString &text) override { oid = text; }
    std::optional<QString> selectedOid() const override { return std::nullopt; }
    void setBusy(bool) override {}
    QWidget *dialogParent() override { return nullptr; }
};

// No message is expected; one would make the figure meaningless.
class NoDialogs final : public kox::Dialogs {
public:
    int shown = 0;
    QCoro::Task<Answer> message(QWidget *, QString, QString, Icon, Buttons) override {
        ++shown;
        co_return Answer::Ok;
    }
    QCoro::Task<QString> openFileName(QWidget *, QString, QString, QString) override { co_return QString(); }
    QCoro::Task<QString> saveFileName(QWidget *, QString, QString, QString, bool) override {
        co_return QString();
    }
    QCoro::Task<bool> printSetup(QWidget *, QPrinter &) override { co_return false; }
};

QCoro::Task<bool> run(kox::test::SnmpAgent &agent) {
    kox::SystemClock clock;
    NoDialogs dialogs;
    kox::MonitorSettings settings;
    Panel panel;
    panel.host = agent.address();
    kox::SnmpSession session(clock);
    int logRows = 0;
    const auto writeLog = [&](const QString &, const kox::ScanResult &) { ++logRows; };
    const auto removeTop = [&] { --logRows; };
    kox::SnmpBrowser browser(
        panel, kox::ToolContext{kox::Services{clock, dialogs}, settings, writeLog, &session, removeTop});

    std::vector<double> walkMs;
    std::vector<double> getAllMs;
    int objects = 0;
    int rows = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        objects = static_cast<int>(agent.walkOids(kBranch).size());
        walkMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);

        browser.values().clear();
        logRows = 0;
        panel.oid = kBranch + QLatin1Char('.');
        timer.restart();
        co_await browser.GetAll();
        getAllMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        rows = browser.values().size() - 1;  // without the separator
    }

    if (objects < kMinObjects) {
        co_return invalid("the branch %s holds %d objects (at least %d wanted)", qPrintable(kBranch), objects,
                          kMinObjects);
    }
    if (rows != objects || logRows != objects || dialogs.shown != 0) {
        co_return invalid("Get All showed %d rows and %d log rows of %d objects, %d messages", rows, logRows,
                          objects, dialogs.shown);
    }
    const double walk = median(walkMs);
    const double getAll = median(getAllMs);
    const double ratio = getAll / walk;
    std::printf("snmpwalk -v1 of %s (%d objects): %.1f ms (median of %d)\n", qPrintable(kBranch), objects,
                walk, kRounds);
    std::printf("Get All of %s.: %.1f ms (median of %d)\n", qPrintable(kBranch), getAll, kRounds);
    tableRow(ratio <= kTargetRatio, cell("SNMP Get All of %s (%d objects)", qPrintable(kBranch), objects),
             cell("<= %.1f x snmpwalk", kTargetRatio), cell("%.1f ms", getAll),
             cell("snmpwalk -v1: %.1f ms", walk), cell("%.2f", ratio));
    co_return figure(ratio <= kTargetRatio, "get-all / snmpwalk time ratio: %.2f (target <= %.1f)", ratio,
                     kTargetRatio);
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    try {
        kox::bench::IpBranchAgent lab;
        bool ok = false;
        // The coroutine lambda lives in a variable: its captures must outlast the wait.
        auto body = [&]() -> QCoro::Task<> {
            ok = co_await run(lab.agent);
            QCoreApplication::exit(0);
        };
        auto task = body();
        app.exec();
        return ok ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot set up the agent: %s\n", e.what());
        return 2;
    }
}
