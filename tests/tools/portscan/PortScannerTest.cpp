#include "tools/portscan/PortScanner.h"

#include "PortBlock.h"
#include "common/SimClock.h"
#include "probes/Resolver.h"
#include "probes/SocketControl.h"
#include "store/MonitorSettings.h"
#include "support/EventLoop.h"
#include "support/NetNs.h"
#include "support/ScriptedDialogs.h"
#include "tools/portscan/PortScanPanel.h"

#include <QMap>
#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace std::chrono_literals;

namespace kox::test {
namespace {

const QString kLoopback = QStringLiteral("127.0.0.1");
const QString kStatusPrefix = QStringLiteral("Now Testing Port #");
const QString kTimeoutMessage =
    QStringLiteral("Timeout must be greater than 10 and less than 5000 milliseconds.");

QString fieldName(PortScanField field) {
    switch (field) {
        case PortScanField::Waittime: return QStringLiteral("Waittime");
        case PortScanField::Host: return QStringLiteral("Host");
        case PortScanField::StartPort: return QStringLiteral("StartPort");
        case PortScanField::EndPort: return QStringLiteral("EndPort");
        case PortScanField::ScanButton: return QStringLiteral("ScanButton");
    }
    return QString();
}

// The tab as plain fields, with the texts a user has typed.
class TestPanel final : public PortScanPanel {
public:
    QWidget *dialogParent() override { return nullptr; }
    // Every change of the tab (and every tools log row), in order.
    QStringList journal;
    QMap<PortScanField, QString> texts{{PortScanField::Waittime, QStringLiteral("500")},
                                       {PortScanField::Host, kLoopback},
                                       {PortScanField::StartPort, QStringLiteral("1")},
                                       {PortScanField::EndPort, QStringLiteral("1000")}};
    QMap<PortScanField, bool> enabled;
    QStringList statuses;
    QList<QPair<QString, ConnectColour>> counts;
    QList<QStringList> rows;  // top row first
    bool busy = false;
    // What was enabled, and the pointer, when the first port went under test.
    QMap<PortScanField, bool> enabledWhileScanning;
    bool busyWhileScanning = false;

    QString text(PortScanField field) const override { return texts.value(field); }
    void setText(PortScanField field, const QString &text) override {
        texts[field] = text;
        journal << QStringLiteral("text %1 %2").arg(fieldName(field), text);
    }
    void setEnabled(PortScanField field, bool on) override {
        enabled[field] = on;
        journal << (on ? QStringLiteral("enable ") : QStringLiteral("disable ")) + fieldName(field);
    }
    void setConnectCount(const QString &text, ConnectColour colour) override {
        counts.append({text, colour});
        journal << QStringLiteral("count '%1' %2")
                       .arg(text, colour == ConnectColour::Connected ? QStringLiteral("green")
                                                                     : QStringLiteral("face"));
    }
    void setStatus(const QString &text) override {
        if (statuses.isEmpty()) {
            enabledWhileScanning = enabled;
            busyWhileScanning = busy;
        }
        statuses << text;
        journal << QStringLiteral("status ") + text;
    }
    void clearPorts() override {
        rows.clear();
        journal << QStringLiteral("clear");
    }
    void insertPort(const QString &port, const QString &status, const QString &delay) override {
        rows.prepend({port, status, delay});
        journal << QStringLiteral("row %1 %2").arg(port, status);
    }
    void setBusy(bool on) override {
        busy = on;
        journal << (on ? QStringLiteral("busy") : QStringLiteral("not busy"));
    }

    // The journal with each run of fields enabled or disabled together as one
    // step: the order within a step is free.
    QStringList steps() const {
        QStringList out;
        QString group;
        QStringList fields;
        const auto flush = [&] {
            if (!fields.isEmpty()) {
                fields.sort();
                out << group + fields.join(QLatin1Char(','));
                fields.clear();
            }
        };
        for (const QString &entry : journal) {
            const QString verb = entry.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ');
            if (verb == QStringLiteral("enable ") || verb == QStringLiteral("disable ")) {
                if (verb != group) {
                    flush();
                    group = verb;
                }
                fields << entry.mid(verb.size());
                continue;
            }
            flush();
            group.clear();
            out << entry;
        }
        flush();
        return out;
    }

    bool allEnabled() const {
        for (PortScanField field : {PortScanField::Waittime, PortScanField::Host, PortScanField::StartPort,
                                    PortScanField::EndPort, PortScanField::ScanButton}) {
            if (!enabled.value(field, true)) {
                return false;
            }
        }
        return true;
    }
    QList<int> testedPorts() const {
        QList<int> ports;
        for (const QString &status : statuses) {
            if (status.startsWith(kStatusPrefix)) {
                ports << status.mid(kStatusPrefix.size()).toInt();
            }
        }
        return ports;
    }
};

struct LogRow {
    QString code;
    ScanResult result;
};

QCoro::Task<> markDone(QCoro::Task<> task, bool *done) {
    co_await std::move(task);
    *done = true;
}

// The scanner with its tab, clock, dialogs and tools log.
struct ScanRig {
    SimClock clock;
    ScriptedDialogs dialogs;
    MonitorSettings settings;
    QList<LogRow> log;
    TestPanel panel;
    std::unique_ptr<PortScanner> scanner;
    bool done = false;

    ScanRig() {
        const auto writeLog = [this](const QString &code, const ScanResult &result) {
            log.append({code, result});
            panel.journal << QStringLiteral("log %1 %2 %3").arg(code, result.Description, result.Host);
        };
        scanner =
            std::make_unique<PortScanner>(panel, ToolContext{Services{clock, dialogs}, settings, writeLog});
    }
    void setRange(int first, int last) {
        panel.texts[PortScanField::StartPort] = QString::number(first);
        panel.texts[PortScanField::EndPort] = QString::number(last);
    }
    void startScan() {
        done = false;
        markDone(scanner->Scan(), &done);
    }
    // Against listeners: 10 ms of simulated time per millisecond of real
    // time, so that a loopback connection gets to complete long before a
    // timeout of a second runs out.
    bool scanAgainstListeners() {
        startScan();
        return pacedSimUntil(
            clock, [this] { return done; }, 60s);
    }
    // Against ports that refuse: the clock moves 1 ms per round.
    bool scanRefusedPorts(Millis simLimit = 60s) {
        startScan();
        return runSimUntil(
            clock, [this] { return done; }, simLimit);
    }
};

// Two listeners in a block of closed ports: each open port is listed above the
// ones found before it and logged with its number, the closed ones are not;
// the counter counts up in green; the fields are disabled while the scan runs
// and given back at its end.
TEST(PortScanner, ListsOpenPortsNewestFirstAndLogsEach) {
    PortBlock block(5, {1, 3});
    ASSERT_TRUE(block.ready());
    ScanRig rig;
    rig.panel.texts[PortScanField::Waittime] = QStringLiteral("1000");
    rig.setRange(block.port(0), block.last());
    ASSERT_TRUE(rig.scanAgainstListeners());

    const int a = block.port(1);
    const int b = block.port(3);
    EXPECT_EQ(rig.panel.testedPorts(), (QList<int>{a - 1, a, a + 1, b, b + 1}));
    ASSERT_EQ(rig.panel.rows.size(), 2);
    EXPECT_EQ(rig.panel.rows[0].mid(0, 2), (QStringList{QString::number(b), QStringLiteral(". Connected")}));
    EXPECT_EQ(rig.panel.rows[1].mid(0, 2), (QStringList{QString::number(a), QStringLiteral(". Connected")}));
    const QRegularExpression delay(QStringLiteral("^(0|[1-9][0-9]*0) ms$"));
    for (const QStringList &row : rig.panel.rows) {
        EXPECT_TRUE(delay.match(row[2]).hasMatch()) << row[2].toStdString();
    }

    ASSERT_EQ(rig.log.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const int port = i == 0 ? a : b;
        SCOPED_TRACE(port);
        EXPECT_EQ(rig.log[i].code, QStringLiteral("PS"));
        EXPECT_EQ(rig.log[i].result.Status, QStringLiteral(". Connected"));
        EXPECT_EQ(rig.log[i].result.Host, kLoopback);
        EXPECT_EQ(rig.log[i].result.Description, QStringLiteral("Port# ") + QString::number(port));
        EXPECT_EQ(rig.log[i].result.Delay, rig.panel.rows[1 - i][2]);
    }
    EXPECT_EQ(block.connections(1), 1);
    EXPECT_EQ(block.connections(3), 1);

    using Count = QPair<QString, ConnectColour>;
    EXPECT_EQ(rig.panel.counts, (QList<Count>{{QString(), ConnectColour::ButtonFace},
                                              {QStringLiteral("1"), ConnectColour::Connected},
                                              {QStringLiteral("2"), ConnectColour::Connected}}));
    EXPECT_EQ(rig.panel.statuses.last(), QStringLiteral("PortScan Complete."));
    for (PortScanField field : {PortScanField::Waittime, PortScanField::Host, PortScanField::StartPort,
                                PortScanField::EndPort, PortScanField::ScanButton}) {
        EXPECT_FALSE(rig.panel.enabledWhileScanning.value(field, true)) << int(field);
    }
    EXPECT_TRUE(rig.panel.busyWhileScanning);
    EXPECT_TRUE(rig.panel.allEnabled());
    EXPECT_FALSE(rig.panel.busy);
    EXPECT_FALSE(rig.scanner->running());
}

// Which ports a range tries, in order: both ends included, decimals rounded
// halves to even, and ports outside 1 to 65535 passed over without an attempt
// and without costing the timeout. A scan that finds nothing ends with "0".
TEST(PortScanner, ScansTheWholeRangeOfThePortFields) {
    PortBlock block(3, {});
    ASSERT_TRUE(block.ready());
    const int p = block.port(0);
    const QString pText = QString::number(p);
    // p.5 to (p + 1).5: one of the two ends rounds up to the next port.
    const QList<int> halvesToEven = p % 2 == 0 ? QList<int>{p, p + 1, p + 2} : QList<int>{p + 1};
    const struct {
        const char *name;
        QString start;
        QString end;
        QList<int> tested;
    } cases[] = {
        {"one port", pText, pText, {p}},
        {"port 80 alone", QStringLiteral("80"), QStringLiteral("80"), {80}},
        {"two ports", pText, QString::number(p + 1), {p, p + 1}},
        {"halves to even", QString::number(p) + QStringLiteral(".5"),
         QString::number(p + 1) + QStringLiteral(".5"), halvesToEven},
        {"start after Reset", QStringLiteral("0"), QStringLiteral("1"), {1}},
        {"below the ports", QStringLiteral("-5"), QStringLiteral("0"), {}},
        {"above the ports", QStringLiteral("65535"), QStringLiteral("999999"), {65535}},
        {"not a number", QStringLiteral("port"), QStringLiteral("1x"), {1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScanRig rig;
        rig.panel.texts[PortScanField::Waittime] = QStringLiteral("20");
        rig.panel.texts[PortScanField::StartPort] = c.start;
        rig.panel.texts[PortScanField::EndPort] = c.end;
        ASSERT_TRUE(rig.scanRefusedPorts());
        EXPECT_EQ(rig.panel.testedPorts(), c.tested);
        // Each port tried costs at most its timeout and a round or two.
        EXPECT_LE(rig.clock.monotonic(), Millis{c.tested.size() * 22});
        EXPECT_TRUE(rig.dialogs.shown.isEmpty());
        EXPECT_EQ(rig.panel.statuses.last(), QStringLiteral("PortScan Complete."));
        if (c.tested != QList<int>{80}) {
            EXPECT_EQ(rig.panel.counts.last(), qMakePair(QStringLiteral("0"), ConnectColour::ButtonFace));
            EXPECT_TRUE(rig.log.isEmpty());
        }
        EXPECT_TRUE(rig.panel.allEnabled());
    }
}

// The order of a scan's steps as the tab shows them: the counter emptied, the
// busy pointer and the timeout box, the list cleared, the other fields
// disabled, then port after port, each open one counted, listed and logged in
// that order; at the end the status and the fields given back. A name that
// does not resolve ends the scan before the first port, with one status; an
// end below the start before the fields are disabled; an empty host once the
// counter is emptied.
TEST(PortScanner, StepsOfAScanComeInTheirOrder) {
    PortBlock block(2, {1});
    ASSERT_TRUE(block.ready());
    const QString open = QString::number(block.port(1));
    const QString unresolvable = QStringLiteral("no-such-host.korvane.invalid");
    const QStringList start{"count '' face", "busy", "disable Waittime", "clear"};
    const QStringList disabled{"disable EndPort,Host,ScanButton,StartPort"};
    const QStringList given{"enable EndPort,Host,ScanButton,StartPort,Waittime", "not busy"};
    const struct {
        const char *name;
        QString host;
        int first, last;
        QStringList steps;
    } cases[] = {
        {"an open port after a closed one", kLoopback, block.port(0), block.port(1),
         start + disabled +
             QStringList{kStatusPrefix + QString::number(block.port(0)), kStatusPrefix + open,
                         "count '1' green", "row " + open + " . Connected",
                         "log PS Port# " + open + " " + kLoopback, "status PortScan Complete."} +
             given},
        {"a name that does not resolve", unresolvable, block.port(0), block.port(1),
         start + disabled + QStringList{"count '0' face", "status Hostname unresolved"} + given},
        {"end below start", kLoopback, block.port(1), block.port(0),
         start + QStringList{"enable Waittime", "not busy"}},
        // The counter is emptied before the host is checked.
        {"no host", QString(), block.port(0), block.port(1), {"count '' face"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScanRig rig;
        rig.panel.texts[PortScanField::Waittime] = QStringLiteral("1000");
        rig.panel.texts[PortScanField::Host] = c.host;
        rig.setRange(c.first, c.last);
        ASSERT_TRUE(rig.scanAgainstListeners());
        QStringList steps = rig.panel.steps();
        for (QString &step : steps) {
            step.replace(QLatin1String("status ") + kStatusPrefix, kStatusPrefix);
        }
        EXPECT_EQ(steps, c.steps);
    }
}

// A host name that does not resolve: no port is tried and no timeout spent,
// the status says so once, no message box, no log row; the fields are usable.
TEST(PortScanner, NameThatDoesNotResolveEndsTheScanOnce) {
    ScanRig rig;
    rig.panel.texts[PortScanField::Host] = QStringLiteral("no-such-host.korvane.invalid");
    rig.panel.texts[PortScanField::Waittime] = QStringLiteral("5000");
    rig.setRange(1, 1000);
    ASSERT_TRUE(rig.scanRefusedPorts(1s));
    EXPECT_LT(rig.clock.monotonic(), 100ms);
    EXPECT_EQ(rig.panel.statuses, QStringList{QStringLiteral("Hostname unresolved")});
    EXPECT_TRUE(rig.dialogs.shown.isEmpty());
    EXPECT_TRUE(rig.log.isEmpty());
    EXPECT_TRUE(rig.panel.rows.isEmpty());
    EXPECT_EQ(rig.panel.counts.last(), qMakePair(QStringLiteral("0"), ConnectColour::ButtonFace));
    EXPECT_EQ(rig.scanner->Winsock1().State(), SocketControl::StateClosed);
    EXPECT_TRUE(rig.panel.allEnabled());
    EXPECT_FALSE(rig.panel.busy);
    EXPECT_FALSE(rig.scanner->running());
}

// At a peer of its own, each port of the range gets one connection request,
// the refused ones as well as the one that accepts.
TEST(PortScanner, EachPortIsAskedOnceAtARealPeer) {
    NetNs net;
    const auto peer = net.addPeer();
    QTcpServer server;
    net.inNamespace(peer.ns, [&] { ASSERT_TRUE(server.listen(QHostAddress(peer.address), 0)); });
    const int open = server.serverPort();
    const int first = open > 65533 ? 65533 : open;
    for (int port = first; port < first + 3; ++port) {
        net.countSyns(peer.ns, port);
    }
    ScanRig rig;
    rig.panel.texts[PortScanField::Host] = peer.address;
    // Room for the first packet's neighbour lookup on the new link.
    rig.panel.texts[PortScanField::Waittime] = QStringLiteral("2000");
    rig.setRange(first, first + 2);
    ASSERT_TRUE(rig.scanAgainstListeners());
    ASSERT_EQ(rig.panel.rows.size(), 1);
    EXPECT_EQ(rig.panel.rows[0][0], QString::number(open));
    for (int port = first; port < first + 3; ++port) {
        EXPECT_EQ(net.synsSeen(peer.ns, port), 1) << port;
    }
}

// Every port of loopback, from a namespace of the test's own where nothing
// else listens: the scan lists exactly the listeners the system shows there,
// however many ports lie between them. The namespace makes every connection
// go out from one local port, and nobody listens on it; the scan's request
// to that port meets itself, which is no open port.
TEST(PortScanner, FullScanOfLoopbackListsOnlyTheListenersTheSystemShows) {
    NetNs net;
    const QString ns = net.addNamespace();
    const int ownPort = 40000;
    net.sysctl(ns, QStringLiteral("net.ipv4.ip_local_port_range"), QStringLiteral("%1 %1").arg(ownPort));
    ScanRig rig;
    rig.panel.texts[PortScanField::Waittime] = QStringLiteral("10");
    rig.setRange(1, 65535);
    std::vector<std::unique_ptr<QTcpServer>> listeners;
    bool done = false;
    net.inNamespace(ns, [&] {
        for (int port : {1, 22, 80, 8080, ownPort - 1, ownPort + 1, 65535}) {
            auto server = std::make_unique<QTcpServer>();
            ASSERT_TRUE(server->listen(QHostAddress::LocalHost, static_cast<quint16>(port))) << port;
            listeners.push_back(std::move(server));
        }
        done = rig.scanRefusedPorts(65535 * 20ms);
    });
    ASSERT_TRUE(done);

    std::set<int> shown;
    const QRegularExpression local(QStringLiteral("^LISTEN\\s+\\d+\\s+\\d+\\s+\\S+:(\\d+)\\s"));
    for (const QString &line : net.exec(ns, {QStringLiteral("ss"), QStringLiteral("-tln")}).split('\n')) {
        if (const auto m = local.match(line); m.hasMatch()) {
            shown.insert(m.captured(1).toInt());
        }
    }
    EXPECT_EQ(shown.size(), listeners.size());
    std::set<int> listed;
    for (const QStringList &row : rig.panel.rows) {
        listed.insert(row[0].toInt());
    }
    EXPECT_EQ(listed, shown);
    EXPECT_EQ(rig.panel.rows.size(), listed.size());
    EXPECT_EQ(rig.log.size(), listed.size());
    EXPECT_EQ(rig.panel.testedPorts().size(), 65535);
    EXPECT_EQ(rig.panel.statuses.last(), QStringLiteral("PortScan Complete."));
}

// The open ports nmap's connect scan finds at an IPv6 address, run inside ns.
std::set<int> nmapOpenPorts(NetNs &net, const QString &ns, const QString &address, int first, int last) {
    const QString out = net.exec(ns, {QStringLiteral("nmap"), QStringLiteral("-6"), QStringLiteral("-sT"),
                                      QStringLiteral("-n"), QStringLiteral("-Pn"), QStringLiteral("-p"),
                                      QStringLiteral("%1-%2").arg(first).arg(last), address});
    std::set<int> open;
    const QRegularExpression line(QStringLiteral("^(\\d+)/tcp\\s+open\\s"));
    for (const QString &text : out.split('\n')) {
        if (const auto m = line.match(text); m.hasMatch()) {
            open.insert(m.captured(1).toInt());
        }
    }
    return open;
}

// A scan over IPv6 lists the very ports nmap's connect scan finds open on the
// same listeners: on ::1 of a namespace of the test's own, and at a literal
// peer in a namespace.
TEST(PortScanner, IPv6ScanFindsWhatNmapFinds) {
    NetNs net;
    const QString own = net.addNamespace();
    NetNs::Peer peer = net.addPeer();
    net.addIPv6(peer);
    const int first = 2000;
    const int last = 2030;
    const struct {
        const char *name;
        QString scanFrom;  // the namespace the scan and nmap run in
        QString listenNs;
        QString address;
        QString typed;  // the host box
    } cases[] = {
        {"::1", own, own, QStringLiteral("::1"), QStringLiteral("[::1]")},
        {"peer", NetNs::Self, peer.ns, peer.address6, peer.address6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<QTcpServer>> listeners;
        net.inNamespace(c.listenNs, [&] {
            for (int port : {first, 2007, 2011, last}) {
                auto server = std::make_unique<QTcpServer>();
                ASSERT_TRUE(server->listen(QHostAddress(c.address), static_cast<quint16>(port))) << port;
                listeners.push_back(std::move(server));
            }
        });
        ScanRig rig;
        rig.panel.texts[PortScanField::Host] = c.typed;
        // Every closed port costs the whole timeout; 30 ms of real time is
        // room enough for a connection across the link.
        rig.panel.texts[PortScanField::Waittime] = QStringLiteral("300");
        rig.setRange(first, last);
        bool done = false;
        net.inNamespace(c.scanFrom, [&] { done = rig.scanAgainstListeners(); });
        ASSERT_TRUE(done);

        const std::set<int> nmap = nmapOpenPorts(net, c.scanFrom, c.address, first, last);
        EXPECT_EQ(nmap, (std::set<int>{first, 2007, 2011, last}));
        std::set<int> listed;
        for (const QStringList &row : rig.panel.rows) {
            listed.insert(row[0].toInt());
        }
        EXPECT_EQ(listed, nmap);
        ASSERT_EQ(rig.log.size(), 4);
        for (const LogRow &row : rig.log) {
            EXPECT_EQ(row.result.Host, c.typed);
        }
        EXPECT_EQ(rig.panel.statuses.last(), QStringLiteral("PortScan Complete."));
    }
}

// A host given by name is looked up once for the whole scan, not once per
// port: every port connects to the address found.
TEST(PortScanner, HostNameIsLookedUpOncePerScan) {
    PortBlock block(6, {1, 4});
    ASSERT_TRUE(block.ready());
    ScanRig rig;
    rig.panel.texts[PortScanField::Host] = QStringLiteral("localhost");
    rig.panel.texts[PortScanField::Waittime] = QStringLiteral("1000");
    rig.setRange(block.port(0), block.last());
    const quint64 before = forwardLookupsAsked();
    ASSERT_TRUE(rig.scanAgainstListeners());
    EXPECT_EQ(forwardLookupsAsked() - before, 1U);
    EXPECT_EQ(rig.panel.testedPorts().size(), 6);
    ASSERT_EQ(rig.panel.rows.size(), 2);
    EXPECT_EQ(rig.panel.rows[0][0], QString::number(block.port(4)));
    EXPECT_EQ(rig.panel.rows[1][0], QString::number(block.port(1)));
    EXPECT_EQ(rig.log.first().result.Host, QStringLiteral("localhost"));
}

// An end below the start: the list is emptied, the message shown, and no port
// is tried; the fields stay usable.
TEST(PortScanner, EndBelowStartShowsTheMessageAndScansNothing) {
    ScanRig rig;
    rig.panel.rows = {{QStringLiteral("22"), QStringLiteral(". Connected"), QStringLiteral("0 ms")}};
    rig.setRange(100, 99);
    ASSERT_TRUE(rig.scanRefusedPorts(1s));
    EXPECT_EQ(rig.dialogs.texts(),
              QStringList{
                  QStringLiteral("Invalid Port Entry: The 'End Port' must be larger than the 'Start Port'")});
    EXPECT_TRUE(rig.panel.statuses.isEmpty());
    EXPECT_TRUE(rig.panel.rows.isEmpty());
    EXPECT_EQ(rig.scanner->Winsock1().State(), SocketControl::StateClosed);
    EXPECT_TRUE(rig.panel.allEnabled());
    EXPECT_FALSE(rig.panel.busy);
}

// The checks of the Scan click. An accepted timeout is the wait of a refused
// port to the millisecond; a refused one (below 10 or above 5000 ms) shows the
// message, puts 500 back and scans nothing; so does an empty host.
TEST(PortScanner, ScanChecksTheTimeoutAndTheHost) {
    PortBlock block(1, {});
    ASSERT_TRUE(block.ready());
    const QString hostMessage = QStringLiteral(" Please select or enter a Host Name or IP Address.");
    const struct {
        QString waittime;
        QString host;
        QString message;  // empty: the scan runs
        QString waittimeAfter;
    } cases[] = {
        {QStringLiteral("10"), kLoopback, {}, QStringLiteral("10")},
        {QStringLiteral("5000"), kLoopback, {}, QStringLiteral("5000")},
        {QStringLiteral("9"), kLoopback, kTimeoutMessage, QStringLiteral("500")},
        {QStringLiteral("5001"), kLoopback, kTimeoutMessage, QStringLiteral("500")},
        {QStringLiteral("9.99"), kLoopback, kTimeoutMessage, QStringLiteral("500")},
        {QStringLiteral("none"), kLoopback, kTimeoutMessage, QStringLiteral("500")},
        {QStringLiteral("300"), QString(), hostMessage, QStringLiteral("300")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.waittime + QLatin1Char('/') + c.host).toStdString());
        ScanRig rig;
        const QStringList earlier{QStringLiteral("22"), QStringLiteral(". Connected"),
                                  QStringLiteral("0 ms")};
        rig.panel.rows = {earlier};
        rig.panel.texts[PortScanField::Waittime] = c.waittime;
        rig.panel.texts[PortScanField::Host] = c.host;
        rig.setRange(block.port(0), block.port(0));
        ASSERT_TRUE(rig.scanRefusedPorts(10s));
        EXPECT_EQ(rig.panel.texts[PortScanField::Waittime], c.waittimeAfter);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(rig.dialogs.shown.isEmpty());
            EXPECT_EQ(rig.panel.testedPorts(), QList<int>{block.port(0)});
            const Millis timeout{c.waittime.toInt()};
            EXPECT_GE(rig.clock.monotonic(), timeout);
            EXPECT_LE(rig.clock.monotonic(), timeout + 2ms);
        } else {
            EXPECT_EQ(rig.dialogs.texts(), QStringList{c.message});
            EXPECT_TRUE(rig.panel.statuses.isEmpty());
            EXPECT_EQ(rig.panel.rows, QList<QStringList>{earlier});
        }
        EXPECT_TRUE(rig.panel.allEnabled());
        EXPECT_FALSE(rig.panel.busy);
    }
}

// Reset while a port is under test: the scan tries no further port and shows
// nothing more; the fields read as Reset leaves them, the socket is closed.
// A new scan afterwards runs normally.
TEST(PortScanner, ResetDuringAScanStopsItAtThePortUnderTest) {
    PortBlock block(6, {5});
    ASSERT_TRUE(block.ready());
    ScanRig rig;
    rig.panel.texts[PortScanField::Waittime] = QStringLiteral("1000");
    rig.setRange(block.port(0), block.last());
    rig.startScan();
    const QString second = kStatusPrefix + QString::number(block.port(1));
    ASSERT_TRUE(runSimUntil(
        rig.clock, [&] { return rig.panel.statuses.contains(second); }, 5s));
    rig.clock.advance(300ms);
    ASSERT_TRUE(rig.scanner->running());

    rig.scanner->Reset();
    EXPECT_TRUE(rig.scanner->PortScanStop());
    EXPECT_FALSE(rig.scanner->running());
    EXPECT_EQ(rig.scanner->Winsock1().State(), SocketControl::StateClosed);
    const QStringList statusesAtReset = rig.panel.statuses;
    EXPECT_EQ(statusesAtReset.last(), QStringLiteral(" PortScan Waiting"));
    EXPECT_EQ(rig.panel.texts[PortScanField::StartPort], QStringLiteral("0"));
    EXPECT_EQ(rig.panel.texts[PortScanField::EndPort], QStringLiteral("1000"));
    EXPECT_EQ(rig.panel.texts[PortScanField::Waittime], QStringLiteral("500"));
    EXPECT_EQ(rig.panel.texts[PortScanField::Host], QString());
    EXPECT_EQ(rig.panel.counts.last(), qMakePair(QString(), ConnectColour::ButtonFace));
    EXPECT_TRUE(rig.panel.allEnabled());
    EXPECT_FALSE(rig.panel.busy);

    // The stopped scan's coroutine returns without touching the tab again.
    EXPECT_TRUE(runSimUntil(
        rig.clock, [&] { return rig.done; }, 100ms));
    runSimUntil(
        rig.clock, [] { return false; }, 6s, 10ms, 1ms);
    EXPECT_EQ(rig.panel.statuses, statusesAtReset);
    EXPECT_EQ(rig.panel.testedPorts(), (QList<int>{block.port(0), block.port(1)}));
    EXPECT_EQ(block.connections(5), 0);
    EXPECT_TRUE(rig.log.isEmpty());
    EXPECT_FALSE(rig.clock.hasPending());

    rig.panel.texts[PortScanField::Host] = kLoopback;
    rig.setRange(block.port(5), block.port(5));
    ASSERT_TRUE(rig.scanAgainstListeners());
    EXPECT_EQ(rig.panel.rows.size(), 1);
    EXPECT_EQ(rig.log.size(), 1);
    EXPECT_EQ(block.connections(5), 1);
}

// The scanner may go with its tab in the middle of a scan: the scan ends at
// its wait and writes nothing more.
TEST(PortScanner, DestroyedMidScanTheScanEndsQuietly) {
    PortBlock block(3, {2});
    ASSERT_TRUE(block.ready());
    ScanRig rig;
    rig.panel.texts[PortScanField::Waittime] = QStringLiteral("1000");
    rig.setRange(block.port(0), block.last());
    rig.startScan();
    ASSERT_TRUE(runSimUntil(
        rig.clock, [&] { return !rig.panel.statuses.isEmpty(); }, 1s));
    rig.clock.advance(100ms);
    rig.scanner.reset();
    const QStringList statuses = rig.panel.statuses;
    EXPECT_TRUE(runSimUntil(
        rig.clock, [&] { return rig.done; }, 100ms));
    runSimUntil(
        rig.clock, [] { return false; }, 3s, 10ms, 1ms);
    EXPECT_EQ(rig.panel.statuses, statuses);
    EXPECT_EQ(block.connections(2), 0);
    EXPECT_TRUE(rig.log.isEmpty());
}

}  // namespace
}  // namespace kox::test
