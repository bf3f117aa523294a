#include "ApplicationFixture.h"

#include "support/HeapInUse.h"
#include "support/NetNs.h"
#include "support/SmtpTestServer.h"

#include "alerts/gui/SMTPMail.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

#include <dlfcn.h>

namespace kox::test {
namespace {

using namespace std::chrono_literals;

// The LeakSanitizer runtime alone (preloaded into a normal build) replaces
// malloc and keeps no usable count of what is in use (its count stands still),
// so the heap is not measured then; its leak check at the end is what that
// run is for.
bool heapMeasured() {
    static const bool leakCheckOnly = dlsym(RTLD_DEFAULT, "__lsan_do_leak_check") != nullptr &&
                                      dlsym(RTLD_DEFAULT, "__asan_init") == nullptr;
    return !leakCheckOnly;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
qint64 statusKb(const char *field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

int soakHours() {
    const int hours = qEnvironmentVariableIntValue("KOX_SOAK_HOURS");
    return hours > 0 ? hours : 6;
}

struct MemorySample {
    int hour = 0;
    qint64 heap = 0;
    qint64 rssKb = 0;
};

// Run Monitor over 50 hosts for a simulated day (KOX_SOAK_HOURS, 6 by default):
// loopback hosts that answer, silent hosts in a namespace of the test's own,
// names that do not resolve. Every pass fails, so an alert falls due every NTFY
// passes; the mails go to a real SMTP server. The check alternates hourly
// between ICMP and TCP, both paths of the pass. The shortest interval (one
// minute), a 200 ms timeout and every success logged make the most passes and
// rows a day can hold: about 1 100 passes and 57 000 rows.
class Soak : public ApplicationFixture {
protected:
    static constexpr int kNtfy = 3;
    static constexpr const char *kWaittime = "200";

    SMTPMail *mail = nullptr;
    QDeadlineTimer realLimit;
    qint64 iterations = 0;

    QString status() const { return view->findChild<QLabel *>(QStringLiteral("Text2"))->text(); }

    // Between two passes of the loop, with no alert mail under way.
    bool betweenPasses() const {
        return action(QStringLiteral("Stop"))->isEnabled() && !mail->isVisible() && !mail->isSending() &&
               status().startsWith(QStringLiteral("Scans Completed: "));
    }

    // Runs the program for `span` of simulated time, or until `done` holds.
    // The clock jumps from one due call to the next, except while something
    // real is under way: a name lookup on a pool thread (the clock then waits
    // for it), or the alert mail's dialogue with the server (the clock then
    // moves in small steps with real pauses, so that the server's replies
    // arrive long before the dialogue's time limits). Loopback answers (echo
    // replies, TCP connects) are ready at once and get through in settle().
    bool drive(std::chrono::milliseconds span, const std::function<bool()> &done = {}) {
        const Millis end = clock.monotonic() + span;
        for (;;) {
            QCoreApplication::processEvents();
            // What the program's own event loop would do between events.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (done && done()) {
                return true;
            }
            if (clock.monotonic() >= end) {
                return !done;
            }
            if (realLimit.hasExpired() || ++iterations > kIterationLimit) {
                ADD_FAILURE() << "the soak ran out of real time or steps at simulated "
                              << clock.monotonic().count() << " ms, status " << status().toStdString();
                return false;
            }
            if (mail->isVisible() || mail->isSending()) {
                clock.advance(1ms);
                QThread::usleep(200);
            } else if (QThreadPool::globalInstance()->activeThreadCount() > 0) {
                QThread::usleep(100);
            } else if (!clock.hasPending() || clock.nextDue() > end) {
                clock.advance(std::min(end - clock.monotonic(), Millis{1000}));
            } else {
                if (clock.nextDue() - clock.monotonic() > 1ms) {
                    settle();
                }
                clock.step();
            }
        }
    }

    // Before the clock jumps past a wait, what is already under way is let
    // through: the event loop gets a few rounds to carry a socket's readiness
    // to the waiting check (a loopback connect reaches it in the second).
    void settle() {
        ++settles;
        for (int round = 0; round < 3; ++round) {
            QThread::yieldCurrentThread();
            QCoreApplication::processEvents();
        }
    }

    static constexpr qint64 kIterationLimit = 200'000'000;
    qint64 settles = 0;
};

// Loopback listeners on one port for a set of 127.0.0.x addresses; every
// connection is accepted and dropped at once.
class LoopbackListeners {
public:
    explicit LoopbackListeners(const QStringList &addresses) {
        for (int attempt = 0; attempt < 20 && m_servers.empty(); ++attempt) {
            listenAll(addresses);
        }
    }
    quint16 port() const { return m_port; }
    bool ok() const { return !m_servers.empty(); }
    qint64 accepted() const { return m_accepted; }

private:
    void listenAll(const QStringList &addresses) {
        std::vector<std::unique_ptr<QTcpServer>> servers;
        quint16 port = 0;
        for (const QString &address : addresses) {
            auto server = std::make_unique<QTcpServer>();
            if (!server->listen(QHostAddress(address), port)) {
                return;  // the port is taken on this address: another try
            }
            port = server->serverPort();
            QTcpServer *raw = server.get();
            QObject::connect(raw, &QTcpServer::newConnection, raw, [this, raw] {
                while (QTcpSocket *socket = raw->nextPendingConnection()) {
                    ++m_accepted;
                    socket->abort();
                    delete socket;
                }
            });
            servers.push_back(std::move(server));
        }
        m_servers = std::move(servers);
        m_port = port;
    }

    std::vector<std::unique_ptr<QTcpServer>> m_servers;
    quint16 m_port = 0;
    qint64 m_accepted = 0;
};

TEST_F(Soak, RunMonitorForADayKeepsTheLogAtItsCapMemoryFlatAndMailsEveryAlert) {
    const int hours = soakHours();
    ASSERT_GE(hours, 4) << "two hours of warm-up, then at least one of each check";
    // Real time allowed: generous for a sanitizer build on a busy machine.
    realLimit = QDeadlineTimer(std::chrono::minutes(5) + std::chrono::minutes(3) * hours);
    QElapsedTimer wall;
    wall.start();

    SmtpTestServer server;
    ASSERT_TRUE(server.isReady()) << server.startError().toStdString();

    // 18 silent addresses on one namespace that drops everything.
    NetNs net;
    const NetNs::Peer silentPeer = net.addPeer();
    QStringList silent{silentPeer.address};
    const QString prefix = silentPeer.address.section(QLatin1Char('.'), 0, 2);
    for (int n = 10; silent.size() < 18; ++n) {
        const QString address = QStringLiteral("%1.%2").arg(prefix).arg(n);
        net.exec(silentPeer.ns,
                 {QStringLiteral("ip"), QStringLiteral("addr"), QStringLiteral("add"),
                  address + QStringLiteral("/24"), QStringLiteral("dev"), silentPeer.link.farIf});
        silent << address;
    }
    net.makeSilent(silentPeer.ns);

    // 20 answering loopback hosts: half on the first TCP port, half only on
    // the second; every one answers the echo.
    QStringList onPortA, onPortB;
    for (int n = 10; n < 30; ++n) {
        (n % 2 == 0 ? onPortA : onPortB) << QStringLiteral("127.0.0.%1").arg(n);
    }
    LoopbackListeners portA(onPortA), portB(onPortB);
    ASSERT_TRUE(portA.ok() && portB.ok());
    ASSERT_NE(portA.port(), portB.port());
    const QStringList answering = onPortA + onPortB;

    // Names that resolve nowhere and send no query out of the machine: the
    // reserved ".invalid" ones the program answers itself, and names with a
    // blank that the system resolver turns down after reading its hosts file
    // (a real lookup on a pool thread).
    QStringList unresolvable;
    for (int n = 0; n < 6; ++n) {
        unresolvable << QStringLiteral("korvane-soak-%1.invalid").arg(n)
                     << QStringLiteral("mail server %1").arg(n);
    }

    // Mixed in the file: answering, silent, unresolvable, answering, ...
    QStringList hostList;
    for (int i = 0; hostList.size() < 50; ++i) {
        for (const QStringList *group :
             std::initializer_list<const QStringList *>{&answering, &silent, &unresolvable}) {
            if (i < group->size()) {
                hostList << group->at(i);
            }
        }
    }
    ASSERT_EQ(hostList.size(), 50);
    writeHosts(hostList);
    writeFile(QStringLiteral("Korvane.ini"),
              QStringLiteral("[Setup]\r\nPing=True\r\nLog=True\r\nRunInt=1\r\nNTFY=%1\r\noneMail=0\r\n"
                             "Email=1\r\nMyName=admin@example.net\r\nSMTPserv=127.0.0.1\r\nSMTPml=%2\r\n"
                             "PortA=%3\r\nPortB=%4\r\n")
                  .arg(kNtfy)
                  .arg(server.port())
                  .arg(portA.port())
                  .arg(portB.port())
                  .toUtf8());
    start();
    ASSERT_EQ(hosts().size(), 50);
    view->findChild<QLineEdit *>(QStringLiteral("Waittime"))->setText(QString::fromLatin1(kWaittime));
    mail = view->findChild<SMTPMail *>(QStringLiteral("SMTPMail"));
    ASSERT_NE(mail, nullptr);

    // Every row as it arrives: the loopback hosts answer every check (their
    // replies and connects get through while the clock jumps), the others
    // never do.
    const QSet<QString> answeringSet(answering.cbegin(), answering.cend());
    const QString success = QStringLiteral(". Successful     ");
    qint64 rows = 0, mailRows = 0, mailErrors = 0, passRows = 0, maxLogSize = 0, wrongOutcomes = 0;
    QStringList firstWrong;
    QObject::connect(
        &eventLog(), &QAbstractItemModel::rowsInserted, &eventLog(),
        [&](const QModelIndex &, int first, int last) {
            for (int row = first; row <= last; ++row) {
                ++rows;
                const QString rowStatus = eventLog().cell(row, EventLog::StatusColumn);
                const QString host = eventLog().cell(row, EventLog::HostColumn);
                mailRows += rowStatus == QStringLiteral("E Email Alert") ? 1 : 0;
                mailErrors +=
                    host == QStringLiteral("Email") && rowStatus != QStringLiteral("E Email Alert") ? 1 : 0;
                passRows += host == silentPeer.address ? 1 : 0;
                if (host != QStringLiteral("Email") &&
                    answeringSet.contains(host) != (rowStatus == success)) {
                    if (++wrongOutcomes <= 5) {
                        firstWrong << host + QStringLiteral(": ") + rowStatus;
                    }
                }
            }
            maxLogSize = std::max<qint64>(maxLogSize, eventLog().size());
        });

    std::vector<MemorySample> samples;
    qint64 peakHeap = 0;
    triggerAction(QStringLiteral("RunL"));
    ASSERT_EQ(settings().Schedule, 2);
    for (int hour = 1; hour <= hours; ++hour) {
        ASSERT_TRUE(drive(1h)) << "hour " << hour;
        // The check changes between passes only, as the next pass reads it.
        ASSERT_TRUE(drive(30min, [&] { return betweenPasses(); })) << "hour " << hour;
        settings().Ping = hour % 2 == 0 ? QStringLiteral("True") : QStringLiteral("False");
        samples.push_back({hour, heapInUse(), statusKb("VmRSS")});
        peakHeap = std::max(peakHeap, samples.back().heap);
        std::printf("[soak] hour %2d: %s check next, log %d rows, heap %.2f MiB, RSS %.1f MiB, %s\n", hour,
                    hour % 2 == 0 ? "ICMP" : "TCP", eventLog().size(), samples.back().heap / 1048576.0,
                    samples.back().rssKb / 1024.0, qPrintable(status()));
        std::fflush(stdout);
    }
    const int passes = status().section(QLatin1Char(' '), 2).toInt();
    triggerAction(QStringLiteral("Stop"));
    EXPECT_EQ(status(), QStringLiteral("* Korvane-OX Waiting *"));

    // Every pass fails (the silent hosts), so the alerts fall due after passes
    // NTFY, 2 NTFY, ...; each became one mail at the server and one row.
    const int alertsDue = passes / kNtfy;
    const qint64 mailsReceived = server.messages().size();
    EXPECT_EQ(passRows, passes);
    EXPECT_EQ(wrongOutcomes, 0) << firstWrong.join(QStringLiteral(", ")).toStdString();
    // With every success logged too, each pass adds a row per host.
    EXPECT_EQ(rows, qint64{passes} * 50 + mailRows + mailErrors);
    EXPECT_EQ(mailErrors, 0);
    EXPECT_EQ(mailRows, alertsDue);
    EXPECT_EQ(mailsReceived, alertsDue);
    EXPECT_GT(portA.accepted(), 0);
    EXPECT_GT(portB.accepted(), 0);

    // The log filled up within the first hour and then stayed at its cap.
    EXPECT_LE(maxLogSize, EventLog::kTrimAbove + 1);
    EXPECT_GE(eventLog().size(), EventLog::kTrimAbove);
    EXPECT_GT(rows, 2 * (EventLog::kTrimAbove + 1));

    // The heap after the warm-up (an hour of each check, the log full) against
    // the end of the day, both after an hour of the same check. Once the log
    // is at its cap every row added replaces one of the same kind, and nothing
    // else accumulates by design; what moves is text lengths, the transcript,
    // Qt's caches and, outside the sanitizer, the chunks malloc keeps cached
    // per thread (tens of KiB either way from hour to hour). The bound is
    // above that and below what a day's leak of 10 bytes per row added, 500
    // bytes per pass or 1.5 KiB per mail would leave (about 52 000 rows, 1 000
    // passes and 350 mails after the warm-up); the six hours of the suite
    // catch five times those. LeakSanitizer catches what is lost outright,
    // however small.
    const MemorySample &warm = samples.at(1);
    const MemorySample &last = samples.at(hours % 2 == 0 ? hours - 1 : hours - 2);
    const qint64 growth = last.heap - warm.heap;
    constexpr qint64 kGrowthBound = 512 * 1024;
    if (heapMeasured()) {
        EXPECT_LE(growth, kGrowthBound) << "heap after hour " << warm.hour << ": " << warm.heap
                                        << " bytes, after hour " << last.hour << ": " << last.heap;
    } else {
        std::printf("[soak] the heap is not measured under the LeakSanitizer runtime alone\n");
    }

    std::printf(
        "[soak] %d simulated hours in %.1f s real: %d passes, %lld log rows, %d alerts due, %lld mails "
        "received\n",
        hours, wall.elapsed() / 1000.0, passes, static_cast<long long>(rows), alertsDue,
        static_cast<long long>(mailsReceived));
    if (heapMeasured()) {
        std::printf(
            "[soak] heap in use: %.2f MiB after hour %d, %.2f MiB at the end (growth %+lld bytes, bound "
            "%lld), "
            "peak sampled %.2f MiB; peak RSS %.1f MiB\n",
            warm.heap / 1048576.0, warm.hour, last.heap / 1048576.0, static_cast<long long>(growth),
            static_cast<long long>(kGrowthBound), peakHeap / 1048576.0, statusKb("VmHWM") / 1024.0);
    } else {
        std::printf("[soak] peak RSS %.1f MiB\n", statusKb("VmHWM") / 1024.0);
    }
    std::printf("[soak] %lld driver steps, %lld of them jumps past a wait\n",
                static_cast<long long>(iterations), static_cast<long long>(settles));
    std::fflush(stdout);
    RecordProperty("peak_rss_kb", static_cast<int>(statusKb("VmHWM")));
    RecordProperty("heap_growth_bytes", static_cast<int>(growth));
}

}  // namespace
}  // namespace kox::test
