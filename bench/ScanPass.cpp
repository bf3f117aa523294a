// Two figures of the scan pass: a Run Once pass over 200 answering loopback
// addresses (ICMP) against its floor of one 1 ms pause per host, and the CPU
// used while a TCP pass waits out silent hosts. Needs root (namespaces, ICMP).

#include "common/Dialogs.h"
#include "common/SystemClock.h"
#include "eventlog/EventLog.h"
#include "monitor/HostFile.h"
#include "monitor/HostListModel.h"
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorPanel.h"
#include "monitor/MonitorSettings.h"
#include "support/NetNs.h"

// The namespace fixture is a test-support source; the benchmark builds it in.
#include "support/NetNs.cpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class Panel final : public kox::MonitorPanel {
public:
    kox::HostListModel rows;
    QString waittime = QStringLiteral("2000");
    kox::HostListModel &hostList() override { return rows; }
    QString waittimeText() const override { return waittime; }
    void setStatus(const QString &) override {}
    void setNextScanText(const QString &) override {}
    void setNextScanVisible(bool) override {}
    void setCommandEnabled(kox::MonitorCommand, bool) override {}
    QCoro::Task<> Reset() override { co_return; }
};

class NoDialogs final : public kox::Dialogs {
public:
    QCoro::Task<Answer> message(QWidget *, QString, QString, Icon, Buttons) override { co_return Answer::Ok; }
    QCoro::Task<QString> openFileName(QWidget *, QString, QString, QString) override { co_return QString(); }
    QCoro::Task<QString> saveFileName(QWidget *, QString, QString, QString, bool) override { co_return QString(); }
    QCoro::Task<bool> printSetup(QWidget *, QPrinter &) override { co_return false; }
};

struct Rig {
    kox::SystemClock clock;
    QTemporaryDir dir;
    kox::MonitorSettings settings;
    Panel panel;
    NoDialogs dialogs;
    kox::EventLog log{clock};
    kox::MonitorEngine engine{panel, settings, log, clock, dialogs};

    void hosts(const QStringList &names) {
        settings.HostFile = dir.filePath(QStringLiteral("Host.dat"));
        QFile f(settings.HostFile);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        panel.rows.clear();
        for (const QString &name : names) {
            const kox::HostEntry e{name, QStringLiteral("bench")};
            f.write(kox::hostEntryLine(e));
            panel.rows.appendEntry(e);
        }
        panel.rows.setAllTicked(true);
    }
};

QCoro::Task<int> run(QString silentA, QString silentB) {
    int status = 0;

    {
        Rig rig;
        QStringList loopback;
        for (int i = 1; i <= 200; ++i) {
            loopback << QStringLiteral("127.0.0.%1").arg(i);
        }
        rig.hosts(loopback);
        rig.settings.Ping = QStringLiteral("True");
        QElapsedTimer wall;
        wall.start();
        co_await rig.engine.NetRun();
        const double ms = static_cast<double>(wall.elapsed());
        int green = 0;
        for (int row = 0; row < rig.panel.rows.size(); ++row) {
            green += rig.panel.rows.at(row).colour == kox::RowColour::Green ? 1 : 0;
        }
        const bool ok = ms <= 1.3 * 200.0 && green == 200;
        std::printf(
            "Run Once over 200 loopback hosts: %.0f ms, %d answered (target <= 260 ms = 1.3 x 200 x 1 ms, "
            "all answering) %s\n",
            ms, green, ok ? "OK" : "FAIL");
        status |= ok ? 0 : 1;
    }

    {
        Rig rig;
        rig.hosts({silentA, silentB});
        rig.settings.Ping = QStringLiteral("False");
        rig.settings.PortA = 80;
        rig.settings.PortB = 23;
        rig.panel.waittime = QStringLiteral("1000");
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = cpuSeconds();
        co_await rig.engine.NetRun();
        const double ms = static_cast<double>(wall.elapsed());
        const double percent = (cpuSeconds() - cpu0) * 1000.0 / ms * 100.0;
        const bool ok = percent < 5.0 && ms >= 4000.0;
        std::printf(
            "TCP pass over 2 silent hosts (4 attempts of 1000 ms): %.0f ms, CPU %.2f %% of one core "
            "(target < 5 %%) %s\n",
            ms, percent, ok ? "OK" : "FAIL");
        status |= ok ? 0 : 1;
    }
    co_return status;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    kox::test::NetNs net;
    const auto a = net.addPeer();
    const auto b = net.addPeer();
    net.makeSilent(a.ns);
    net.makeSilent(b.ns);
    int status = 1;
    bool done = false;
    [](QString x, QString y, int &out, bool &finished) -> QCoro::Task<> {
        out = co_await run(x, y);
        finished = true;
        QCoreApplication::quit();
    }(a.address, b.address, status, done);
    if (!done) {
        QCoreApplication::exec();
    }
    return status;
}
