// The headless monitor on the real program: korvane-ox --headless, without a
// display, against loopback hosts, a silent host in a namespace of the test's
// own, a name that cannot resolve and a real mail server.

#include "app/HeadlessRun.h"
#include "support/NetNs.h"
#include "support/PrometheusServer.h"
#include "support/SmtpTestServer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>

#include <ostream>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace kox {
namespace {

using test::HeadlessRun;
using test::NetNs;
using test::PrometheusServer;

// A saved log row: the status, a TAB and four blanks, then host, description,
// delay and time ten blanks apart.
QString savedRow(const QString &status, const QString &host, const QString &description) {
    const QString gap = QStringLiteral(" {10}");
    return QStringLiteral("^") + QRegularExpression::escape(status) + QStringLiteral(" *\t {4}") +
           QRegularExpression::escape(host) + gap + QRegularExpression::escape(description) + gap +
           QStringLiteral(".*") + gap + QStringLiteral("\\d{1,2} \\w{3} \\d{4} \\d\\d:\\d\\d:\\d\\d$");
}

// A settings file: ICMP checks, every result logged, a pass a minute, no
// alerts; `more` adds keys or replaces them.
QStringList settings(const QStringList &more) {
    QStringList lines{QStringLiteral("Ping=True"), QStringLiteral("Log=True"), QStringLiteral("RunInt=1"),
                      QStringLiteral("Email=0"), QStringLiteral("Page=0")};
    for (const QString &line : more) {
        const QString key = line.section(u'=', 0, 0) + u'=';
        lines.removeIf([&key](const QString &old) { return old.startsWith(key); });
        lines << line;
    }
    return QStringList{QStringLiteral("[Setup]")} + lines;
}

QStringList mappedLibraries(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList libraries;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0) {
            libraries << QString::fromUtf8(line.mid(slash));
        }
    }
    return libraries;
}

QStringList dirListing(const QString &dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// One pass over loopback, a silent host and an unresolvable name: every row on
// standard output as the saved log lays it out, no window library in the
// process, and the files it read left exactly as they were.
TEST(Headless, ChecksWithoutADisplayAndWritesEveryRowAsTheSavedLog) {
    NetNs net;
    NetNs::Peer silent = net.addPeer();
    net.makeSilent(silent.ns);
    HeadlessRun run;
    run.write(QStringLiteral("Korvane.ini"), settings({}));
    run.write(QStringLiteral("Host.dat"), {QStringLiteral("\"127.0.0.1\",\"Loopback\""),
                                           QStringLiteral("\"%1\",\"Silent host\"").arg(silent.address),
                                           QStringLiteral("\"nowhere.invalid\",\"No such name\"")});
    const QByteArray ini = run.read(QStringLiteral("Korvane.ini"));
    const QByteArray hosts = run.read(QStringLiteral("Host.dat"));
    const QStringList before = dirListing(run.dir());
    // With the metrics endpoint, whose HTTP server is no window code either.
    run.start({QStringLiteral("--metrics"), QStringLiteral("127.0.0.1:%1").arg(test::freeLoopbackPort())});

    EXPECT_FALSE(run.waitForLine(savedRow(QStringLiteral(". Successful"), QStringLiteral("127.0.0.1"),
                                          QStringLiteral("Loopback")),
                                 20s)
                     .isEmpty())
        << qPrintable(run.lines().join(u'\n'));
    EXPECT_FALSE(run.waitForLine(QStringLiteral("^[^.].*\t {4}") +
                                     QRegularExpression::escape(silent.address) +
                                     QStringLiteral(" {10}Silent host {10}"),
                                 20s)
                     .isEmpty())
        << qPrintable(run.lines().join(u'\n'));
    EXPECT_FALSE(run.waitForLine(savedRow(QStringLiteral("~ HostName unresolved.."),
                                          QStringLiteral("nowhere.invalid"), QStringLiteral("No such name")),
                                 20s)
                     .isEmpty())
        << qPrintable(run.lines().join(u'\n'));

    // Waiting for the next pass now.
    const QStringList libraries = mappedLibraries(run.process().processId());
    ASSERT_FALSE(libraries.isEmpty());
    EXPECT_FALSE(libraries.filter(QStringLiteral("libQt6Core")).isEmpty());
    EXPECT_FALSE(libraries.filter(QStringLiteral("libQt6HttpServer")).isEmpty());
    for (const QString &windowing : {QStringLiteral("libQt6Widgets"), QStringLiteral("libQt6Gui"),
                                     QStringLiteral("/platforms/"), QStringLiteral("libxcb")}) {
        EXPECT_TRUE(libraries.filter(windowing).isEmpty()) << qPrintable(windowing);
    }
    EXPECT_EQ(run.process().state(), QProcess::Running);

    const qint64 took = run.signalAndWait(SIGTERM);
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 1000);
    EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process().exitCode(), 0);
    EXPECT_EQ(run.read(QStringLiteral("Korvane.ini")), ini);
    EXPECT_EQ(run.read(QStringLiteral("Host.dat")), hosts);
    EXPECT_EQ(dirListing(run.dir()), before);
}

struct StopCase {
    const char *name;
    int signal;
    bool midPass;  // the signal comes while a check waits on the silent host
};

void PrintTo(const StopCase &c, std::ostream *os) {
    *os << c.name;
}

class HeadlessStop : public testing::TestWithParam<StopCase> {};

// SIGTERM and SIGINT end the check under way or the wait between passes at
// once, with status 0.
TEST_P(HeadlessStop, SignalEndsTheProgramWithinASecond) {
    const StopCase &c = GetParam();
    NetNs net;
    NetNs::Peer silent = net.addPeer();
    net.makeSilent(silent.ns);
    HeadlessRun run;
    // TCP checks: each of the two ports waits the whole timeout on the silent host.
    run.write(QStringLiteral("Korvane.ini"), settings({QStringLiteral("Ping=False")}));
    run.write(QStringLiteral("Host.dat"), {QStringLiteral("\"127.0.0.1\",\"Loopback\""),
                                           QStringLiteral("\"%1\",\"Silent host\"").arg(silent.address)});
    run.start();
    ASSERT_FALSE(run.waitForLine(QStringLiteral("\t {4}127\\.0\\.0\\.1 "), 20s).isEmpty())
        << qPrintable(run.lines().join(u'\n'));
    if (!c.midPass) {
        ASSERT_FALSE(run.waitForLine(QStringLiteral("Silent host"), 20s).isEmpty());
    }
    const qint64 took = run.signalAndWait(c.signal);
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 1000);
    EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process().exitCode(), 0);
    if (c.midPass) {
        EXPECT_TRUE(run.lines().filter(QStringLiteral("Silent host")).isEmpty())
            << "the pass went on to the silent host's row";
    }
}

INSTANTIATE_TEST_SUITE_P(Headless, HeadlessStop,
                         testing::Values(StopCase{"TermMidPass", SIGTERM, true},
                                         StopCase{"TermMidWait", SIGTERM, false},
                                         StopCase{"IntMidPass", SIGINT, true}),
                         [](const testing::TestParamInfo<StopCase> &info) { return info.param.name; });

struct FileFault {
    const char *name;
    bool writeIni;
    const char *hostFileSetting;  // "HostFile" value; null: the default Host.dat
    bool writeHosts;
    const char *message;  // what standard error names
};

void PrintTo(const FileFault &c, std::ostream *os) {
    *os << c.name;
}

class HeadlessFiles : public testing::TestWithParam<FileFault> {};

// A settings file or host file that cannot be read ends the program with a
// message and status 1, before any check, writing nothing.
TEST_P(HeadlessFiles, UnreadableFileEndsWithStatusOne) {
    const FileFault &c = GetParam();
    HeadlessRun run;
    QStringList more;
    if (c.hostFileSetting) {
        more << QStringLiteral("HostFile=") + run.path(QString::fromLatin1(c.hostFileSetting));
    }
    if (c.writeIni) {
        run.write(QStringLiteral("Korvane.ini"), settings(more));
    }
    if (c.writeHosts) {
        run.write(QStringLiteral("Host.dat"), {QStringLiteral("\"127.0.0.1\",\"Loopback\"")});
    }
    const QStringList before = dirListing(run.dir());
    run.start();
    EXPECT_EQ(run.runToEnd(), 1);
    const QString err = QString::fromLocal8Bit(run.process().readAllStandardError());
    EXPECT_TRUE(err.contains(QString::fromLatin1(c.message))) << qPrintable(err);
    EXPECT_TRUE(run.process().readAllStandardOutput().isEmpty());
    EXPECT_EQ(dirListing(run.dir()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Headless, HeadlessFiles,
    testing::Values(FileFault{"NoSettingsFile", false, nullptr, true, "cannot read the settings file"},
                    FileFault{"NoHostFile", true, nullptr, false, "Host.dat"},
                    FileFault{"HostFileNamedIsMissing", true, "elsewhere/Hosts.dat", true, "Hosts.dat"}),
    [](const testing::TestParamInfo<FileFault> &info) { return info.param.name; });

// SIGHUP between passes: the next pass runs on the settings and host file as
// they are now (here a settings file naming another host file).
TEST(Headless, HangupReadsTheFilesAgainForTheNextPass) {
    HeadlessRun run;
    run.write(QStringLiteral("Korvane.ini"), settings({}));
    run.write(QStringLiteral("Host.dat"), {QStringLiteral("\"127.0.0.1\",\"Loopback\"")});
    run.write(QStringLiteral("Other.dat"), {QStringLiteral("\"127.0.0.2\",\"Added by the hangup\"")});
    const quint16 port = test::freeLoopbackPort();
    run.start({QStringLiteral("--metrics"), QStringLiteral("127.0.0.1:%1").arg(port)});
    ASSERT_FALSE(run.waitForLine(QStringLiteral("Loopback"), 20s).isEmpty());
    run.write(QStringLiteral("Korvane.ini"),
              settings({QStringLiteral("HostFile=") + run.path(QStringLiteral("Other.dat"))}));
    run.signal(SIGHUP);
    // The next pass starts a minute after the first ended (RunInt 1).
    const QString added = run.waitForLine(QStringLiteral("Added by the hangup"), 100s);
    EXPECT_TRUE(QRegularExpression(savedRow(QStringLiteral(". Successful"), QStringLiteral("127.0.0.2"),
                                            QStringLiteral("Added by the hangup")))
                    .match(added)
                    .hasMatch())
        << qPrintable(added);
    EXPECT_EQ(run.lines().filter(QStringLiteral("Loopback")).size(), 1);
    // The pass's metrics name the new host alone, once the pass has ended
    // (its last row comes just before).
    QByteArray metrics;
    for (int i = 0; i < 50 && !metrics.contains("\nkorvane_passes_total 2\n"); ++i) {
        run.process().waitForFinished(100);
        metrics = test::httpGet(port, "/metrics");
    }
    EXPECT_TRUE(metrics.contains("\nkorvane_passes_total 2\n")) << metrics.constData();
    EXPECT_TRUE(
        metrics.contains("\nprobe_success{host=\"127.0.0.2\",description=\"Added by the hangup\"} 1\n"))
        << metrics.constData();
    EXPECT_FALSE(metrics.contains("Loopback")) << metrics.constData();
    EXPECT_EQ(run.process().state(), QProcess::Running);
    EXPECT_EQ(run.signalAndWait(SIGTERM) >= 0 ? run.process().exitCode() : -1, 0);
}

// A real Prometheus scrapes the headless monitor over loopback: a host that
// answers, a silent host and a name that does not resolve, each with its last
// check, and the monitor up. promtool accepts the exposition.
TEST(Headless, PrometheusScrapesEveryHostsLastCheck) {
    NetNs net;
    NetNs::Peer silent = net.addPeer();
    net.makeSilent(silent.ns);
    HeadlessRun run;
    run.write(QStringLiteral("Korvane.ini"), settings({}));
    run.write(QStringLiteral("Host.dat"), {QStringLiteral("\"127.0.0.1\",\"Loopback\""),
                                           QStringLiteral("\"%1\",\"Silent host\"").arg(silent.address),
                                           QStringLiteral("\"nowhere.invalid\",\"No such name\"")});
    const quint16 port = test::freeLoopbackPort();
    run.start({QStringLiteral("--metrics"), QStringLiteral("127.0.0.1:%1").arg(port)});
    ASSERT_FALSE(run.waitForLine(QStringLiteral("No such name"), 30s).isEmpty())
        << qPrintable(run.lines().join(u'\n'));

    PrometheusServer prometheus;
    ASSERT_TRUE(
        prometheus.start("  - job_name: korvane-ox\n    scrape_interval: 1s\n    static_configs:\n"
                         "      - targets: ['127.0.0.1:" +
                         QByteArray::number(port) + "']\n"))
        << prometheus.error().toStdString();
    EXPECT_TRUE(prometheus.waitForSamples(QStringLiteral("up"), {QStringLiteral("job=korvane-ox")},
                                          QStringLiteral("1"), 30s))
        << prometheus.error().toStdString();
    EXPECT_TRUE(prometheus.waitForSamples(QStringLiteral("probe_success"),
                                          {QStringLiteral("host=127.0.0.1,description=Loopback")},
                                          QStringLiteral("1"), 30s));
    EXPECT_TRUE(
        prometheus.waitForSamples(QStringLiteral("probe_success"),
                                  {QStringLiteral("host=%1,description=Silent host").arg(silent.address),
                                   QStringLiteral("host=nowhere.invalid,description=No such name")},
                                  QStringLiteral("0"), 30s));
    const std::optional<QJsonArray> all = prometheus.query(QStringLiteral("probe_success"));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 3);
    EXPECT_TRUE(prometheus.waitForSamples(QStringLiteral("korvane_passes_total"),
                                          {QStringLiteral("job=korvane-ox")}, QStringLiteral("1"), 30s));

    QProcess promtool;
    promtool.start(QStringLiteral("promtool"), {QStringLiteral("check"), QStringLiteral("metrics")});
    ASSERT_TRUE(promtool.waitForStarted(10000));
    promtool.write(test::httpGet(port, "/metrics"));
    promtool.closeWriteChannel();
    ASSERT_TRUE(promtool.waitForFinished(20000));
    EXPECT_EQ(promtool.exitCode(), 0)
        << promtool.readAllStandardOutput().constData() << promtool.readAllStandardError().constData();

    EXPECT_EQ(run.signalAndWait(SIGTERM) >= 0 ? run.process().exitCode() : -1, 0);
}

// A metrics address that cannot be served ends the program like an
// unreadable file.
TEST(Headless, MetricsAddressThatCannotBeServedEndsWithStatusOne) {
    QTcpServer busy;
    ASSERT_TRUE(busy.listen(QHostAddress::LocalHost, 0));
    HeadlessRun run;
    run.write(QStringLiteral("Korvane.ini"),
              settings({QStringLiteral("Metrics=127.0.0.1:%1").arg(busy.serverPort())}));
    run.write(QStringLiteral("Host.dat"), {QStringLiteral("\"127.0.0.1\",\"Loopback\"")});
    run.start();
    EXPECT_EQ(run.runToEnd(), 1);
    const QString err = QString::fromLocal8Bit(run.process().readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("the metrics cannot be served"))) << qPrintable(err);
}

// The alert of the desktop program without its window: after NTFY failing
// passes the alert mail reaches a real mail server, and its row is on
// standard output. RunInt 0 makes the run one pass long.
TEST(Headless, AlertMailGoesOutWithoutAWindow) {
    test::SmtpTestServer server;
    ASSERT_TRUE(server.isReady()) << qPrintable(server.startError());
    HeadlessRun run;
    run.write(QStringLiteral("Korvane.ini"),
              settings({QStringLiteral("RunInt=0"), QStringLiteral("NTFY=1"), QStringLiteral("Email=1"),
                        QStringLiteral("MyName=admin@example.org"), QStringLiteral("SMTPserv=127.0.0.1"),
                        QStringLiteral("SMTPml=%1").arg(server.port())}));
    run.write(QStringLiteral("Host.dat"), {QStringLiteral("\"nowhere.invalid\",\"No such name\"")});
    run.start();
    EXPECT_EQ(run.runToEnd(), 0);
    run.waitForLine(QStringLiteral("^$"), 0ms);
    EXPECT_EQ(
        run.lines()
            .filter(QRegularExpression(savedRow(QStringLiteral("E Email Alert"), QStringLiteral("Email"),
                                                QStringLiteral("Message Sent"))))
            .size(),
        1)
        << qPrintable(run.lines().join(u'\n'));
    const QList<QJsonObject> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(
        mails[0].value(QStringLiteral("content")).toString().contains(QStringLiteral("nowhere.invalid")));
}

}  // namespace
}  // namespace kox
