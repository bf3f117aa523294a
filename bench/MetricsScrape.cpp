// The metrics endpoint under a large host file. One scrape of 10 000 hosts'
// metrics over loopback HTTP (request sent to the last byte of the exposition
// received, by a client in the same process) takes at most 50 ms; five scrapes
// run, the median decides. The peer is Python's static file server handing
// the same bytes from a file to the same client. Memory: the heap the process
// keeps for the registry with every host checked and one scrape served, per
// host, at 1 000, 10 000 and 100 000 hosts; linear when the largest size's
// bytes per host are within 1.5 times the smallest's.

#include "BenchReport.h"

#include "common/SystemClock.h"
#include "metrics/MetricsRegistry.h"
#include "metrics/MetricsServer.h"
#include "support/HeapInUse.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

using kox::bench::cell;
using kox::bench::figure;
using kox::bench::invalid;
using kox::bench::tableRow;

constexpr int kScrapeHosts = 10000;
constexpr int kScrapes = 5;
constexpr double kTargetMs = 50.0;
constexpr double kLinearFactor = 1.5;

bool spin(const std::function<bool()> &done, int limitMs) {
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// Every host checked once: one in ten failed.
void fill(kox::MetricsRegistry &registry, int hosts) {
    QList<kox::HostEntry> entries;
    entries.reserve(hosts);
    for (int i = 0; i < hosts; ++i) {
        entries.append({QStringLiteral("host-%1.example.org").arg(i, 6, 10, QLatin1Char('0')),
                        QStringLiteral("Rack %1 switch").arg(i / 40)});
    }
    registry.beginPass(entries);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < hosts; ++i) {
        registry.hostChecked(i, i % 10 == 0, kox::Millis{i % 2000}, now);
    }
    registry.passCompleted(kox::Millis{60000});
}

// One GET of /metrics: the milliseconds until the whole body has come, and its size.
std::optional<std::pair<double, qint64>> scrape(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!spin([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000)) {
        return std::nullopt;
    }
    QByteArray received;
    qint64 expected = -1;
    qint64 headEnd = -1;
    QElapsedTimer wall;
    wall.start();
    socket.write("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const bool done = spin(
        [&] {
            received += socket.readAll();
            if (headEnd < 0) {
                headEnd = received.indexOf("\r\n\r\n");
                if (headEnd >= 0) {
                    const QByteArray head = received.left(headEnd).toLower();
                    const qsizetype at = head.indexOf("content-length:");
                    if (at >= 0) {
                        expected = head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
                    }
                }
            }
            return headEnd >= 0 && expected >= 0 && received.size() >= headEnd + 4 + expected;
        },
        10000);
    const double ms = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    if (!done || (!received.startsWith("HTTP/1.1 200") && !received.startsWith("HTTP/1.0 200"))) {
        return std::nullopt;
    }
    return std::make_pair(ms, expected);
}

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool scrapeFigure() {
    kox::SystemClock clock;
    kox::MetricsRegistry registry;
    fill(registry, kScrapeHosts);
    kox::MetricsServer server(clock, [&registry] { return registry.exposition(); });
    QString error;
    if (!server.start(kox::ListenAddress{QHostAddress(QHostAddress::LocalHost), 0}, {}, &error)) {
        return invalid("the endpoint does not start: %s", qPrintable(error));
    }
    std::vector<double> ms;
    qint64 bytes = 0;
    for (int i = 0; i < kScrapes; ++i) {
        const auto result = scrape(server.port());
        if (!result) {
            return invalid("scrape %d got no whole answer", i + 1);
        }
        ms.push_back(result->first);
        bytes = result->second;
    }
    const QByteArray text = registry.exposition();
    if (bytes != text.size() || text.count("probe_success{") != kScrapeHosts) {
        return invalid("the exposition has %lld bytes, %lld probe_success lines",
                       static_cast<long long>(bytes), static_cast<long long>(text.count("probe_success{")));
    }

    // The peer: the same bytes from a file, by Python's static file server.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("metrics")));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        return invalid("cannot write the peer's file");
    }
    file.close();
    const quint16 peerPort = freePort();
    QProcess python;
    // Its request log goes to its standard error, not beside the figures.
    python.setStandardOutputFile(QProcess::nullDevice());
    python.setStandardErrorFile(QProcess::nullDevice());
    python.start(
        QStringLiteral("python3"),
        {QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
         QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), dir.path(), QString::number(peerPort)});
    std::vector<double> peerMs;
    if (python.waitForStarted(5000)) {
        QDeadlineTimer up(10000);
        while (!up.hasExpired()) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, peerPort);
            if (probe.waitForConnected(200)) {
                break;
            }
            QThread::msleep(50);
        }
        for (int i = 0; i < kScrapes; ++i) {
            if (const auto result = scrape(peerPort)) {
                peerMs.push_back(result->first);
            }
        }
        ::kill(static_cast<pid_t>(python.processId()), SIGTERM);
        python.waitForFinished(5000);
    }

    const double median = kox::bench::median(ms);
    const bool met = median <= kTargetMs;
    const std::string peer =
        peerMs.empty() ? std::string("n/a") : cell("%.1f ms", kox::bench::median(peerMs));
    const std::string ratio =
        peerMs.empty() ? std::string() : cell("%.2f", median / kox::bench::median(peerMs));
    figure(
        met,
        "one scrape of %d hosts (%lld bytes): median %.1f ms (fastest %.1f, slowest %.1f; target <= %.0f ms; "
        "python3 http.server, same bytes: %s)",
        kScrapeHosts, static_cast<long long>(bytes), median, *std::min_element(ms.begin(), ms.end()),
        *std::max_element(ms.begin(), ms.end()), kTargetMs, peer.c_str());
    tableRow(met, cell("Metrics: one scrape of %d hosts", kScrapeHosts), cell("<= %.0f ms", kTargetMs),
             cell("%.1f ms", median), peer, ratio);
    return met;
}

bool memoryFigure() {
    const int sizes[] = {1000, 10000, 100000};
    std::vector<double> perHost;
    kox::SystemClock clock;
    for (const int hosts : sizes) {
        const qint64 before = kox::test::heapInUse();
        auto registry = std::make_unique<kox::MetricsRegistry>();
        fill(*registry, hosts);
        kox::MetricsServer server(clock, [&registry] { return registry->exposition(); });
        QString error;
        if (!server.start(kox::ListenAddress{QHostAddress(QHostAddress::LocalHost), 0}, {}, &error)) {
            return invalid("the endpoint does not start: %s", qPrintable(error));
        }
        if (!scrape(server.port())) {
            return invalid("no scrape at %d hosts", hosts);
        }
        const qint64 kept = kox::test::heapInUse() - before;
        perHost.push_back(static_cast<double>(kept) / hosts);
        std::printf("memory at %d hosts: %.1f MiB kept, %.0f bytes per host\n", hosts,
                    static_cast<double>(kept) / (1024.0 * 1024.0), perHost.back());
    }
    const double factor = perHost.back() / perHost.front();
    const bool met = factor <= kLinearFactor;
    figure(met, "memory per host at %d hosts over that at %d: %.2f (target <= %.1f)", sizes[2], sizes[0],
           factor, kLinearFactor);
    tableRow(met, "Metrics: memory per host, 100 000 over 1 000 hosts", cell("<= %.1f", kLinearFactor),
             cell("%.2f (%.0f B/host)", factor, perHost.back()));
    return met;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bool scrapeMet = scrapeFigure();
    const bool memoryMet = memoryFigure();
    return scrapeMet && memoryMet ? 0 : 1;
}
