// Start-up of the real program to a filled Monitor window, for host files of
// 1 000, 10 000 and 100 000 hosts (or the counts given as arguments, for a
// quick run). The program starts with Schedule 2 and the TCP check, so the run
// loop's first pass begins as soon as the list is filled and ticked; its first
// connection, to a port this benchmark listens on, marks the filled window.
//
// The floor is what the fill cannot go below: the start-up with a single host,
// plus one 1 ms pause of the program's clock (measured here) per further row.
// Targets: at most 1.10 x the floor at every size; at most 0.3 ms of the
// program's CPU per row beyond the single-host start-up; peak memory growing
// linearly, at most 1 KiB per host (from 10 000 hosts on). Runs the program on
// the benchmark's own Qt platform (scripts/bench.sh: Xvfb).

#include "BenchReport.h"

#include "common/SystemClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using kox::bench::cell;
using kox::bench::figure;
using kox::bench::invalid;
using kox::bench::tableRow;

constexpr double kTargetRatio = 1.10;
constexpr double kTargetCpuMsPerRow = 0.3;
constexpr double kTargetKiBPerHost = 1.0;

struct Startup {
    double wallMs = 0;
    double cpuMs = 0;    // the program's own user and system time
    double peakKiB = 0;  // its resident set at its peak
};

// The program's CPU time and peak resident size, from /proc while it runs.
std::optional<std::pair<double, double>> processFigures(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!stat.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Fields after the command name in parentheses: utime and stime are the
    // 12th and 13th of them.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) {
        return std::nullopt;
    }
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    const double cpuMs = (fields.at(11).toDouble() + fields.at(12).toDouble()) * 1000.0 / ticks;
    double peakKiB = 0;
    for (const QByteArray &entry : status.readAll().split('\n')) {
        if (entry.startsWith("VmHWM:")) {
            peakKiB = entry.mid(6).trimmed().split(' ').first().toDouble();
        }
    }
    return std::make_pair(cpuMs, peakKiB);
}

bool writeFile(const QString &path, const QByteArray &content) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    return f.write(content) == content.size();
}

// One start of the program over `hosts` hosts; nothing when it went wrong.
std::optional<Startup> start(int hosts, double limitMs) {
    QTemporaryDir dir;
    QTcpServer listener;
    if (!dir.isValid() || !listener.listen(QHostAddress::LocalHost)) {
        invalid("no temporary directory or no listening port");
        return std::nullopt;
    }
    // The first host is the listener; the pass never gets further.
    QByteArray hostFile = "\"127.0.0.1\",\"the benchmark\"\r\n";
    for (int i = 1; i < hosts; ++i) {
        hostFile += "\"127." + QByteArray::number(i / 65536 % 256) + '.' + QByteArray::number(i / 256 % 256) +
                    '.' + QByteArray::number(i % 256) + "\",\"loopback " + QByteArray::number(i) + "\"\r\n";
    }
    const QByteArray port = QByteArray::number(listener.serverPort());
    const QByteArray ini =
        "[Setup]\r\nPing=False\r\nLog=False\r\nSchedule=2\r\nRunInt=5\r\nEmail=0\r\nPage=0\r\n"
        "PortA=" +
        port + "\r\nPortB=" + port + "\r\n";
    if (!writeFile(dir.filePath(QStringLiteral("Host.dat")), hostFile) ||
        !writeFile(dir.filePath(QStringLiteral("Korvane.ini")), ini)) {
        invalid("cannot write the program directory %s", qPrintable(dir.path()));
        return std::nullopt;
    }

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Startup figures;
    bool connected = false;
    QElapsedTimer wall;
    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        if (connected) {
            return;
        }
        connected = true;
        figures.wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
        if (const auto f = processFigures(program.processId())) {
            figures.cpuMs = f->first;
            figures.peakKiB = f->second;
        }
        QCoreApplication::exit(0);
    });
    QObject::connect(&program, &QProcess::finished, [] { QCoreApplication::exit(1); });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    wall.start();
    program.start(QStringLiteral(KOX_PROGRAM), {QStringLiteral("--app-dir"), dir.path()});
    limit.start(static_cast<int>(limitMs));
    const int outcome = QCoreApplication::exec();
    // The program is ours and is ended by its own process id.
    program.kill();
    program.waitForFinished(10000);
    if (outcome != 0 || !connected || figures.peakKiB <= 0) {
        invalid("%d hosts: the program %s", hosts,
                outcome == 1 ? "ended before its first check" : "did not start its first check in time");
        return std::nullopt;
    }
    return figures;
}

// The mean length of a 1 ms pause of the program's clock, here, idle.
double pauseMs() {
    kox::SystemClock clock;
    constexpr int kPauses = 1000;
    int left = kPauses;
    QElapsedTimer wall;
    std::function<void()> next = [&] {
        if (--left == 0) {
            QCoreApplication::exit(0);
        } else {
            clock.callAfter(kox::Millis(1), next);
        }
    };
    wall.start();
    clock.callAfter(kox::Millis(1), next);
    QCoreApplication::exec();
    return static_cast<double>(wall.nsecsElapsed()) / 1e6 / kPauses;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (const QString &arg : QCoreApplication::arguments().mid(1)) {
        sizes << arg.toInt();
    }
    if (sizes.isEmpty()) {
        sizes = {1000, 10000, 100000};
    }

    const double pause = pauseMs();
    // The start-up with one host varies from start to start: the median of three.
    std::vector<Startup> singles;
    for (int i = 0; i < 3; ++i) {
        const std::optional<Startup> s = start(1, 30000);
        if (!s) {
            return 1;
        }
        singles.push_back(*s);
    }
    std::sort(singles.begin(), singles.end(),
              [](const Startup &a, const Startup &b) { return a.wallMs < b.wallMs; });
    const Startup *single = &singles[1];
    std::printf("start-up with one host: %.0f ms, %.0f ms CPU, peak %.1f MiB; one 1 ms pause takes %.3f ms\n",
                single->wallMs, single->cpuMs, single->peakKiB / 1024.0, pause);
    bool ok = true;
    for (int hosts : sizes) {
        const double floorMs = single->wallMs + (hosts - 1) * pause;
        const std::optional<Startup> s = start(hosts, 3 * floorMs + 30000);
        if (!s) {
            ok = false;
            continue;
        }
        const double ratio = s->wallMs / floorMs;
        const double cpuPerRow = (s->cpuMs - single->cpuMs) / (hosts - 1);
        const double kibPerHost = (s->peakKiB - single->peakKiB) / (hosts - 1);
        tableRow(ratio <= kTargetRatio, cell("Start-up to a filled window, %d hosts", hosts),
                 cell("<= %.2f x floor", kTargetRatio), cell("%.2f x (%.2f s)", ratio, s->wallMs / 1000.0));
        tableRow(cpuPerRow <= kTargetCpuMsPerRow, cell("CPU per row of the fill, %d hosts", hosts),
                 cell("<= %.1f ms", kTargetCpuMsPerRow), cell("%.3f ms", cpuPerRow));
        ok &= figure(ratio <= kTargetRatio,
                     "startup-fill %d hosts: %.2f s = %.2f x the %.2f s floor (target <= %.2f x)", hosts,
                     s->wallMs / 1000.0, ratio, floorMs / 1000.0, kTargetRatio);
        ok &= figure(cpuPerRow <= kTargetCpuMsPerRow,
                     "startup-fill %d hosts cpu: %.3f ms per row (target <= %.1f ms)", hosts, cpuPerRow,
                     kTargetCpuMsPerRow);
        // Below 10 000 hosts the list's share is lost in the noise of the
        // program's own peak.
        if (hosts >= 10000) {
            ok &=
                figure(kibPerHost <= kTargetKiBPerHost,
                       "startup-fill %d hosts peak memory: %.1f MiB, %.2f KiB per host (target <= %.1f KiB, "
                       "linear)",
                       hosts, s->peakKiB / 1024.0, kibPerHost, kTargetKiBPerHost);
            tableRow(kibPerHost <= kTargetKiBPerHost, cell("Peak memory, %d hosts", hosts),
                     cell("<= %.1f KiB per host", kTargetKiBPerHost),
                     cell("%.1f MiB, %.2f KiB per host", s->peakKiB / 1024.0, kibPerHost));
        } else {
            figure(true,
                   "startup-fill %d hosts peak memory: %.1f MiB, %.2f KiB per host (no target below 10 000)",
                   hosts, s->peakKiB / 1024.0, kibPerHost);
        }
    }
    return ok ? 0 : 1;
}
