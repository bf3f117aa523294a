#include "SnmpRig.h"

#include "common/SimClock.h"
#include "common/SystemClock.h"
#include "snmp/SnmpMessage.h"
#include "snmp/SnmpOid.h"
#include "snmp/SnmpResponse.h"
#include "support/EventLoop.h"
#include "support/NetNs.h"
#include "support/QtPrinters.h"
#include "support/SnmpAgent.h"
#include "support/SnmpFloodAgent.h"

#include <QFile>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace kox::test {
namespace {

const QString kSysDescr = QStringLiteral("1.3.6.1.2.1.1.1.0");
const QString kIfDescrColumn = QStringLiteral("1.3.6.1.2.1.2.2.1.2");
// Interfaces of the agent's namespace without an address: a pair joined to
// each other.
const QString kDummyIf = QStringLiteral("kxspare0");
const QString kDummyPeerIf = QStringLiteral("kxspare1");
// A second community whose view ends with the address table's index column:
// past its last entry the agent answers noSuchName.
const QString kShortView = QStringLiteral("shortview");
// A third whose view holds the system group and the snmp group
// (1.3.6.1.2.1.11) and nothing between them: past the system group comes an
// OID whose text begins with 1.3.6.1.2.1.1.
const QString kSystemAndSnmp = QStringLiteral("sysandsnmp");
const QString kNoReplyHint =
    QStringLiteral("No reply within 4 seconds: check the host address and the community string");
const QString kConnectionError = QStringLiteral("Connection Error: Unable to Connect");
// Under the reserved domain .invalid: the resolver never finds it, and the
// question never leaves the machine.
const QString kUnresolvable = QStringLiteral("no-such-host.korvane.invalid");
// A private branch the agent serves from a script, before the CPU object:
// names whose components take two to five bytes each, 64-bit counters at
// 2^64 - 1 and 2^32, a name as a value.
const QString kWideBranch = QStringLiteral("1.3.6.1.4.1.4.128");
const struct {
    QString oid, type, value;
} kWideObjects[] = {
    {kWideBranch + QStringLiteral(".1.0"), QStringLiteral("counter64"),
     QStringLiteral("18446744073709551615")},
    {kWideBranch + QStringLiteral(".16384.4294967295"), QStringLiteral("counter64"),
     QStringLiteral("4294967296")},
    {kWideBranch + QStringLiteral(".2097152.200"), QStringLiteral("objectid"),
     QStringLiteral(".1.3.6.1.4.1.4.128.4294967295.16383")},
};

// Every command against the real agent, on the real clock: the agent answers
// in milliseconds, the 4-second reply wait bounds every request.
class SnmpBrowserAgent : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        net = std::make_unique<NetNs>();
        passDir = std::make_unique<QTemporaryDir>();
        const QString script = passDir->filePath(QStringLiteral("wide.sh"));
        QFile file(script);
        if (!passDir->isValid() || !file.open(QIODevice::WriteOnly) ||
            file.write(wideBranchScript().toUtf8()) < 0) {
            throw std::runtime_error("cannot write the agent's script");
        }
        file.close();
        agent = std::make_unique<SnmpAgent>(
            *net, QStringList{QStringLiteral("view testview included .%1").arg(kWideBranch),
                              QStringLiteral("pass .%1 /bin/sh %2").arg(kWideBranch, script),
                              QStringLiteral("view shortonly included .1.3.6.1.2.1.2"),
                              QStringLiteral("view shortonly included .1.3.6.1.2.1.4.20.1.2"),
                              QStringLiteral("rocommunity %1 default -V shortonly").arg(kShortView),
                              QStringLiteral("view sysandsnmp included .1.3.6.1.2.1.1"),
                              QStringLiteral("view sysandsnmp included .1.3.6.1.2.1.11"),
                              QStringLiteral("rocommunity %1 default -V sysandsnmp").arg(kSystemAndSnmp)});
        net->exec(agent->ns(), {"ip", "link", "add", kDummyIf, "type", "veth", "peer", "name", kDummyPeerIf});
        net->exec(agent->ns(), {"ip", "link", "set", kDummyIf, "up"});
        // The agent reads its interfaces again once its cache of them has
        // expired, a few seconds after its start.
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (agent->walkOids(kIfDescrColumn).size() < 4) {
            if (std::chrono::steady_clock::now() > end) {
                throw std::runtime_error("the agent does not list the spare interfaces");
            }
            std::this_thread::sleep_for(200ms);
        }
    }
    static void TearDownTestSuite() {
        agent.reset();
        net.reset();
        passDir.reset();
    }

    SnmpBrowserAgent() { rig.panel.host = agent->address(); }

    // The agent's script for kWideBranch: each object's name and its
    // successor's, as the agent hands them to it (the branch itself for the first).
    static QString wideBranchScript() {
        QString script = QStringLiteral("case \"$1 $2\" in\n");
        QString previous = kWideBranch;
        for (const auto &object : kWideObjects) {
            const QString line =
                QStringLiteral("printf '%s\\n' .%1 %2 %3 ;;\n").arg(object.oid, object.type, object.value);
            script += QStringLiteral("  '-g .%1') %2").arg(object.oid, line);
            script += QStringLiteral("  '-n .%1') %2").arg(previous, line);
            previous = object.oid;
        }
        return script + QStringLiteral("esac\n");
    }

    void run(QCoro::Task<> (SnmpBrowser::*command)()) {
        rig.start(command);
        ASSERT_TRUE(spinUntil([&] { return rig.done; }, 60s));
        EXPECT_FALSE(rig.browser->running());
        EXPECT_FALSE(rig.panel.busy);
    }

    // The interface names of the agent's namespace, by index.
    static QMap<int, QString> interfaces() {
        QMap<int, QString> names;
        const QRegularExpression line(QStringLiteral("^(\\d+): ([^:@]+)[:@]"));
        for (const QString &l : net->exec(agent->ns(), {"ip", "-o", "link", "show"}).split('\n')) {
            const QRegularExpressionMatch m = line.match(l);
            if (m.hasMatch()) {
                names.insert(m.captured(1).toInt(), m.captured(2));
            }
        }
        return names;
    }
    static int indexOf(const QString &name) { return interfaces().key(name, 0); }

    // Makes the row of an interface's description and selects it.
    void selectInterfaceRow(int index, const QString &column = kIfDescrColumn) {
        rig.panel.oid = column + '.' + QString::number(index);
        run(&SnmpBrowser::GetCurrent);
        ASSERT_EQ(rig.browser->values().row(0).Oid, rig.panel.oid);
        ASSERT_NE(rig.browser->values().row(0).Value, QStringLiteral("NULL "));
        rig.panel.selected = rig.panel.oid;
    }

    static inline std::unique_ptr<NetNs> net;
    static inline std::unique_ptr<QTemporaryDir> passDir;
    static inline std::unique_ptr<SnmpAgent> agent;
    SnmpRig<SystemClock> rig;
};

TEST_F(SnmpBrowserAgent, GetCurrentShowsTheSystemDescription) {
    rig.browser->chooseMib(QStringLiteral("System- 1.3.6.1.2.1.1.1.0"));
    EXPECT_EQ(rig.panel.oid, kSysDescr);
    run(&SnmpBrowser::GetCurrent);

    ASSERT_EQ(rig.browser->values().size(), 2);
    const SnmpRow &row = rig.browser->values().row(0);
    EXPECT_EQ(row.Value, SnmpAgent::Description);
    EXPECT_EQ(row.Oid, kSysDescr);
    EXPECT_EQ(row.Description, QStringLiteral("STRING"));
    EXPECT_EQ(row.Host, agent->address());
    EXPECT_EQ(rig.browser->values().row(1).Value, QStringLiteral("***"));
    ASSERT_EQ(rig.log.size(), 1);
    EXPECT_EQ(rig.log[0].code, QStringLiteral("SN"));
    EXPECT_EQ(rig.log[0].cells, QStringList({SnmpAgent::Description, kSysDescr, agent->address(), ""}));
    EXPECT_TRUE(rig.dialogs.shown.isEmpty());
}

// A value reduced to its kind and content, whichever way it is shown: a
// string as its bytes in hex (the row shows text, hex bytes or, in the
// physical-address column, hex digits; the agent's tool prints text in quotes
// or hex bytes), a clock as its number, a name without its leading dot.
struct Comparable {
    QString kind, text;
    bool operator==(const Comparable &) const = default;
};
void PrintTo(const Comparable &c, std::ostream *os) {
    *os << c.kind.toStdString() << ": " << c.text.toStdString();
}

Comparable fromTool(const SnmpAgent::Walked &w) {
    static const QMap<QString, QString> kinds{{"INTEGER", "INTEGER32"},    {"Counter32", "COUNTER32"},
                                              {"Gauge32", "GAUGE32"},      {"Counter64", "COUNTER64"},
                                              {"IpAddress", "IP ADDRESS"}, {"Timeticks", "TIMETICKS"},
                                              {"OID", "OBJECT ID"}};
    if (w.type.isEmpty() || w.type == QLatin1String("STRING")) {
        return {QStringLiteral("string"),
                QString::fromLatin1(w.text.mid(1).chopped(1).toLatin1().toHex(' '))};
    }
    if (w.type == QLatin1String("Hex-STRING")) {
        return {QStringLiteral("string"), w.text.toLower()};
    }
    if (w.type == QLatin1String("Timeticks")) {
        return {kinds[w.type], w.text.section(QLatin1Char(')'), 0, 0).mid(1)};
    }
    if (w.type == QLatin1String("OID")) {
        return {kinds[w.type], w.text.mid(1)};
    }
    return {kinds.value(w.type, w.type), w.text};
}

Comparable fromRow(const SnmpRow &row) {
    if (row.Description == QLatin1String("STRING")) {
        const QByteArray bytes = row.Oid.startsWith(SnmpPhysAddressColumn + '.')
                                     ? QByteArray::fromHex(row.Value.toLatin1())
                                     : row.Value.toLatin1();
        return {QStringLiteral("string"), QString::fromLatin1(bytes.toHex(' '))};
    }
    if (row.Description == SnmpHexStringTypeName) {
        return {QStringLiteral("string"),
                QString::fromLatin1(QByteArray::fromHex(row.Value.toLatin1()).toHex(' '))};
    }
    if (row.Description == QLatin1String("TIMETICKS") || row.Description == QLatin1String("OBJECT ID")) {
        return {row.Description, row.Value.section(QLatin1Char(' '), 0, 0)};
    }
    return {row.Description, row.Value};
}

// Version 2c, many objects a request: a walk shows what the agent's own bulk
// walk shows, object for object and value for value, 64-bit counters (which a
// version 1 walk never sees, some above 2^32) and names with components above
// 127 included, in a fraction of the requests, each object one row and one
// tools-log row. Counters and the clock move between the walks: a value that
// changed between the tool's walk before and its walk after lies between them.
TEST_F(SnmpBrowserAgent, Version2cGetAllShowsWhatTheAgentsBulkWalkShows) {
    const struct {
        const char *what;
        QString branch;
        QString kind;         // shown at least once
        bool beyondVersion1;  // holds objects a version 1 walk does not see
        bool wideNames;       // holds names with a component above 127
    } cases[] = {
        {"interface table", "1.3.6.1.2.1.2.2.1", "COUNTER32", false, false},
        {"interface extension table", "1.3.6.1.2.1.31.1.1.1", "COUNTER64", true, false},
        {"system group", "1.3.6.1.2.1.1", "TIMETICKS", false, false},
        // The entries of 10.77.k.200.
        {"address table", "1.3.6.1.2.1.4.20", "IP ADDRESS", false, true},
        {"private branch", kWideBranch, "COUNTER64", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<SnmpAgent::Walked> before = agent->bulkWalk(c.branch);
        SnmpRig<SystemClock> v2c;
        v2c.panel.host = agent->address();
        v2c.panel.version = QStringLiteral("2c");
        v2c.panel.community = SnmpAgent::V2cCommunity;
        v2c.panel.oid = c.branch;
        v2c.start(&SnmpBrowser::GetAll);
        ASSERT_TRUE(spinUntil([&] { return v2c.done; }, 60s));
        const QList<SnmpAgent::Walked> after = agent->bulkWalk(c.branch);
        ASSERT_GE(before.size(), 3);
        ASSERT_EQ(after.size(), before.size());

        const SnmpValueList &list = v2c.browser->values();
        ASSERT_EQ(list.size(), before.size() + 1);
        EXPECT_EQ(list.row(list.size() - 1).Value, QStringLiteral("***"));
        bool kindShown = false;
        bool wideName = false;
        for (int i = 0; i < before.size(); ++i) {
            const SnmpRow &row = list.row(list.size() - 2 - i);  // newest on top
            SCOPED_TRACE(row.Oid.toStdString());
            ASSERT_EQ(row.Oid, before[i].oid);
            ASSERT_EQ(after[i].oid, before[i].oid);
            const Comparable shown = fromRow(row);
            const Comparable was = fromTool(before[i]);
            const Comparable is = fromTool(after[i]);
            kindShown = kindShown || shown.kind == c.kind;
            for (const QString &component : row.Oid.split(QLatin1Char('.'))) {
                wideName = wideName || component.toULongLong() > 127;
            }
            if (was == is) {
                EXPECT_EQ(shown, was);
                continue;
            }
            EXPECT_EQ(shown.kind, was.kind);
            bool numbers = false;
            const quint64 low = std::min(was.text.toULongLong(&numbers), is.text.toULongLong());
            const quint64 high = std::max(was.text.toULongLong(), is.text.toULongLong());
            ASSERT_TRUE(numbers) << "only numbers move: " << was.text.toStdString();
            EXPECT_GE(shown.text.toULongLong(), low) << shown.text.toStdString();
            EXPECT_LE(shown.text.toULongLong(), high) << shown.text.toStdString();
        }
        EXPECT_TRUE(kindShown) << c.kind.toStdString();
        EXPECT_EQ(wideName, c.wideNames);
        if (c.beyondVersion1) {
            EXPECT_LT(agent->walkOids(c.branch).size(), before.size());
        }
        EXPECT_EQ(v2c.log.size(), before.size());
        if (before.size() >= 10) {
            EXPECT_LE(v2c.requestsSent() * 5, before.size());
        }
        EXPECT_TRUE(v2c.dialogs.shown.isEmpty());
    }
}

// Get Next 10 over version 2c: the same ten objects in two requests; the end
// of the agent's view ends it with its row; absent objects show by name.
TEST_F(SnmpBrowserAgent, Version2cShowsTheAgentsExceptionsByName) {
    using Command = QCoro::Task<> (SnmpBrowser::*)();
    const QStringList system = agent->bulkWalkOids(QStringLiteral("1.3.6.1.2.1.1"));
    ASSERT_GE(system.size(), 10);
    QStringList ten = system.mid(0, 10);
    std::reverse(ten.begin(), ten.end());
    const struct {
        const char *what;
        Command command;
        QString oid;
        QStringList values;  // top first; empty: the OIDs are `oids`
        QStringList oids;
        QString description;  // of the top row
        int requests;
    } cases[] = {
        {"Get Next 10", &SnmpBrowser::GetNext10, kSysDescr, {}, ten + QStringList{QString()}, "", 2},
        {"Get Next 10 at the end of the view",
         &SnmpBrowser::GetNext10,
         SnmpAgent::CpuOid,
         {"endOfMibView", QString::number(SnmpAgent::CpuValue), "***"},
         {SnmpAgent::CpuOid, SnmpAgent::CpuOid, QString()},
         "EXCEPTION",
         2},
        {"Get All at the end of the view",
         &SnmpBrowser::GetAll,
         QStringLiteral("1.3.6.1.4.1.9.2.1.57"),
         {"endOfMibView", QString::number(SnmpAgent::CpuValue), "***"},
         {SnmpAgent::CpuOid, SnmpAgent::CpuOid, QString()},
         "EXCEPTION",
         2},
        {"no such object",
         &SnmpBrowser::GetCurrent,
         "1.3.6.1.2.1.1.99.0",
         {"noSuchObject", "***"},
         {"1.3.6.1.2.1.1.99.0", QString()},
         "EXCEPTION",
         1},
        {"no such instance",
         &SnmpBrowser::GetCurrent,
         "1.3.6.1.2.1.1.1.1",
         {"noSuchInstance", "***"},
         {"1.3.6.1.2.1.1.1.1", QString()},
         "EXCEPTION",
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SnmpRig<SystemClock> v2c;
        v2c.panel.host = agent->address();
        v2c.panel.version = QStringLiteral("2c");
        v2c.panel.community = SnmpAgent::V2cCommunity;
        v2c.panel.oid = c.oid;
        v2c.start(c.command);
        ASSERT_TRUE(spinUntil([&] { return v2c.done; }, 30s));
        ASSERT_TRUE(
            spinUntil([&] { return v2c.requestsSent() == c.requests && v2c.values().size() > 1; }, 10s));
        if (!c.values.isEmpty()) {
            EXPECT_EQ(v2c.values(), c.values);
        }
        EXPECT_EQ(v2c.oids(), c.oids);
        if (!c.description.isEmpty()) {
            EXPECT_EQ(v2c.browser->values().row(0).Description, c.description);
        }
        EXPECT_EQ(v2c.requestsSent(), c.requests);
    }
}

// The version chosen is kept per host: a host comes back with it, another
// host, and a file whose user never chose "2c", stay at "1".
TEST_F(SnmpBrowserAgent, TheVersionIsKeptPerHost) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    rig.settings.IniFile = dir.filePath(QStringLiteral("Korvane.ini"));
    rig.panel.oid = kSysDescr;
    run(&SnmpBrowser::GetCurrent);
    EXPECT_FALSE(QFile::exists(rig.settings.IniFile));

    rig.panel.version = QStringLiteral("2c");
    run(&SnmpBrowser::GetCurrent);
    ASSERT_TRUE(spinUntil([&] { return rig.values().size() == 4; }, 10s));
    EXPECT_EQ(rig.values().value(0), SnmpAgent::Description);

    SnmpRig<SystemClock> later;
    later.settings.IniFile = rig.settings.IniFile;
    const struct {
        QString host;
        const char *version;
    } cases[] = {{agent->address(), "2c"},
                 {QStringLiteral("10.77.250.9"), "1"},
                 {QString(), "1"},
                 {QStringLiteral(" ") + agent->address() + QStringLiteral(" "), "2c"}};
    for (const auto &c : cases) {
        later.panel.host = c.host;
        later.browser->hostChosen();
        EXPECT_EQ(later.panel.version, QString::fromLatin1(c.version)) << c.host.toStdString();
    }
    later.browser->Clear();
    EXPECT_EQ(later.panel.version, QStringLiteral("1"));
}

// An agent that answers tooBig to a bulk request for more than six objects:
// the walk asks again for half as many each time, shows nothing of the
// refusals, and ends at the end of the agent's view.
TEST(SnmpBrowserTooBig, BulkRequestsHalveTheirCountUntilTheReplyFits) {
    NetNs net;
    const NetNs::Peer peer = net.addPeer();
    QUdpSocket agent;
    bool bound = false;
    net.inNamespace(peer.ns, [&] { bound = agent.bind(QHostAddress(peer.address), SnmpPort); });
    ASSERT_TRUE(bound);
    QList<int> asked;  // the max-repetitions of each bulk request
    QObject::connect(&agent, &QUdpSocket::readyRead, [&] {
        while (agent.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = agent.receiveDatagram();
            const SnmpResponse request = DecodeSnmpResponse(datagram.data());
            SnmpMessage reply;
            reply.Version = 1;
            reply.Community = "public";
            reply.PduType = SnmpGetResponse;
            reply.RequestId = static_cast<qint32>(request.RequestId.value_or(0));
            reply.Oid = ParseSnmpOid(request.Oid).value_or(QList<quint32>{1, 3});
            QByteArray bytes;
            if (request.PduType == SnmpGetBulkRequest) {
                asked << static_cast<int>(request.ErrorIndex);
            }
            if (request.PduType == SnmpGetBulkRequest && request.ErrorIndex > 6) {
                reply.ErrorStatus = static_cast<qint32>(SnmpTooBig);
                bytes = EncodeSnmpMessage(reply);
            } else {
                // The NULL value, last in the message, becomes an exception:
                // no such object for the walk's first get, the end of the view
                // for a bulk request.
                bytes = EncodeSnmpMessage(reply);
                bytes[bytes.size() - 2] =
                    static_cast<char>(request.PduType == SnmpGetBulkRequest ? 0x82 : 0x80);
            }
            agent.writeDatagram(bytes, datagram.senderAddress(), static_cast<quint16>(datagram.senderPort()));
        }
    });

    SnmpRig<SystemClock> rig;
    rig.panel.host = peer.address;
    rig.panel.version = QStringLiteral("2c");
    rig.panel.oid = QStringLiteral("1.3.6.1.4.1.9999");
    rig.start(&SnmpBrowser::GetAll);
    ASSERT_TRUE(spinUntil([&] { return rig.done; }, 30s));
    QList<int> halving{SnmpBrowser::maxRepetitionsFor(QStringLiteral("1.3.6.1.4.1.9999."))};
    ASSERT_GT(halving.last(), 6);
    while (halving.last() > 6) {
        halving << halving.last() / 2;
    }
    EXPECT_EQ(asked, halving);
    EXPECT_EQ(rig.values(), QStringList({"endOfMibView", "***"}));
    ASSERT_EQ(rig.log.size(), 1);
    EXPECT_EQ(rig.log[0].cells.value(0), QStringLiteral("endOfMibView"));
    EXPECT_TRUE(rig.dialogs.shown.isEmpty());
}

// The same in front of the real agent, which answers whatever fits (an agent
// whose replies are limited to six objects): a walk and Get Next 10 show what
// the real agent's bulk walk finds, halving their count once and keeping the
// count that fit for the rest of the command.
TEST(SnmpBrowserTooBig, TheCountThatFitsIsKeptForTheRestOfTheCommand) {
    NetNs net;
    SnmpAgent agent(net);
    SnmpFloodAgent picky(net, agent, /*flood=*/0, /*reply=*/true, /*tooBigAbove=*/6);
    using Command = QCoro::Task<> (SnmpBrowser::*)();
    const QString ifTable = QStringLiteral("1.3.6.1.2.1.2.2.1");
    const QStringList system = agent.bulkWalkOids(QStringLiteral("1.3.6.1.2.1.1"));
    ASSERT_GE(system.size(), 10);
    QList<int> halving{SnmpBrowser::maxRepetitionsFor(ifTable + '.')};
    while (halving.last() > 6) {
        halving << halving.last() / 2;
    }
    const int fits = halving.last();
    const QStringList walk = agent.bulkWalkOids(ifTable);
    // Past the table's last object, the one request whose reply leaves it.
    const int steps = static_cast<int>(walk.size()) / fits + 1;
    const struct {
        const char *what;
        Command command;
        QString oid;
        QStringList oids;  // oldest first
        QList<int> counts;
    } cases[] = {
        {"Get All", &SnmpBrowser::GetAll, ifTable, walk, halving + QList<int>(steps - 1, fits)},
        // Nine after the first: nine asked, four taken, four, then the last one.
        {"Get Next 10", &SnmpBrowser::GetNext10, kSysDescr, system.mid(0, 10), {9, 4, 4, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = static_cast<int>(picky.bulkCounts().size());
        SnmpRig<SystemClock> rig;
        rig.panel.host = picky.address();
        rig.panel.version = QStringLiteral("2c");
        rig.panel.oid = c.oid;
        rig.start(c.command);
        ASSERT_TRUE(spinUntil([&] { return rig.done; }, 60s));
        QStringList shown = rig.oids();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.takeLast(), QString());  // the separator
        std::reverse(shown.begin(), shown.end());
        EXPECT_EQ(shown, c.oids);
        EXPECT_EQ(rig.log.size(), c.oids.size());
        EXPECT_EQ(picky.bulkCounts().mid(before), c.counts);
        EXPECT_TRUE(rig.dialogs.shown.isEmpty());
    }
}

// The agent's clock shows its days and time beside the number, and an OID
// value its name, in the value list and in the tools log alike.
TEST_F(SnmpBrowserAgent, GetCurrentShowsClockAndOidValuesInTheRowAndTheLog) {
    const QString objectId = agent->get(QStringLiteral("1.3.6.1.2.1.1.2.0")).mid(1);
    const struct {
        QString oid;
        QRegularExpression value;
        QString description;
    } cases[] = {
        {QStringLiteral("1.3.6.1.2.1.1.3.0"),
         QRegularExpression(QStringLiteral("^[0-9]+ \\(0 days 00:[0-5][0-9]:[0-5][0-9]\\.[0-9][0-9]\\)$")),
         QStringLiteral("TIMETICKS")},
        {QStringLiteral("1.3.6.1.2.1.1.2.0"),
         QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(objectId) + QStringLiteral("$")),
         QStringLiteral("OBJECT ID")},
    };
    ASSERT_TRUE(objectId.startsWith(QStringLiteral("1.3.6.1.4.1.")));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.oid.toStdString());
        rig.panel.oid = c.oid;
        rig.log.clear();
        run(&SnmpBrowser::GetCurrent);
        const SnmpRow &row = rig.browser->values().row(0);
        EXPECT_TRUE(c.value.match(row.Value).hasMatch()) << row.Value.toStdString();
        EXPECT_EQ(row.Oid, c.oid);
        EXPECT_EQ(row.Description, c.description);
        ASSERT_EQ(rig.log.size(), 1);
        EXPECT_EQ(rig.log[0].cells, QStringList({row.Value, c.oid, agent->address(), ""}));
    }
}

TEST_F(SnmpBrowserAgent, GetNext10ShowsTenSystemObjectsInOrder) {
    const QStringList walk = agent->walkOids(QStringLiteral("1.3.6.1.2.1.1"));
    ASSERT_GE(walk.size(), 10);
    ASSERT_EQ(walk[0], kSysDescr);
    rig.panel.oid = kSysDescr;
    run(&SnmpBrowser::GetNext10);

    // Newest on top: the tenth object first, the separator last.
    QStringList expected = walk.mid(0, 10);
    std::reverse(expected.begin(), expected.end());
    expected << QString();
    EXPECT_EQ(rig.oids(), expected);
    EXPECT_EQ(rig.values().last(), QStringLiteral("***"));
    EXPECT_EQ(rig.panel.oid, walk[9]);
    ASSERT_EQ(rig.log.size(), 10);
    EXPECT_EQ(rig.log[0].cells[1], kSysDescr);
    EXPECT_EQ(rig.log[9].cells[1], walk[9]);
    EXPECT_EQ(rig.requestsSent(), 10);
}

TEST_F(SnmpBrowserAgent, GetAllTakesTheFirstObjectOutsideTheBranchOffAgain) {
    rig.log.append({QStringLiteral("PG"), {"an older row"}});
    rig.panel.oid = kSysDescr;
    run(&SnmpBrowser::GetAll);

    // The branch 1.3.6.1.2.1.1.1. holds sysDescr.0 alone; sysObjectID.0 came
    // and went.
    EXPECT_EQ(rig.values(), QStringList({SnmpAgent::Description, "***"}));
    ASSERT_EQ(rig.log.size(), 2);
    EXPECT_EQ(rig.log[1].cells[1], kSysDescr);
    EXPECT_EQ(rig.log[0].code, QStringLiteral("PG"));
    EXPECT_EQ(rig.panel.oid, QStringLiteral("1.3.6.1.2.1.1.2.0"));
    // A quiet get first finds sysDescr.0 an object: its branch is walked.
    EXPECT_EQ(rig.requestsSent(), 3);
}

// The walk stays in the subtree of the OID given, whole components compared,
// with or without the trailing dot.
TEST_F(SnmpBrowserAgent, GetAllStaysInsideTheSubtreeOfTheOidGiven) {
    const struct {
        const char *what;
        QString oid, community, subtree;
    } cases[] = {
        {"a branch without the dot", "1.3.6.1.2.1.4", SnmpAgent::Community, "1.3.6.1.2.1.4"},
        {"the same with the dot", "1.3.6.1.2.1.4.", SnmpAgent::Community, "1.3.6.1.2.1.4"},
        {"the system group before 1.3.6.1.2.1.11", "1.3.6.1.2.1.1", kSystemAndSnmp, "1.3.6.1.2.1.1"},
        {"the same with the dot", " 1.3.6.1.2.1.1. ", kSystemAndSnmp, "1.3.6.1.2.1.1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        rig.browser->values().clear();
        rig.log.clear();
        rig.panel.community = c.community;
        rig.panel.oid = c.oid;
        run(&SnmpBrowser::GetAll);

        QStringList expected = agent->walkOids(c.subtree);
        ASSERT_GE(expected.size(), 3);
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(rig.oids(), expected + QStringList{QString()});
        EXPECT_EQ(rig.log.size(), expected.size());
        EXPECT_TRUE(rig.dialogs.shown.isEmpty());
    }
}

// A community the agent does not know gets no answer: the rows of the
// timeouts, and once a command the hint of what to check.
TEST_F(SnmpBrowserAgent, AWrongCommunitySaysOnceWhatToCheck) {
    SnmpRig<SimClock> quiet;
    quiet.panel.host = agent->address();
    quiet.panel.community = QStringLiteral("not-public");
    quiet.panel.oid = kSysDescr;
    quiet.start(&SnmpBrowser::GetNext10);
    ASSERT_TRUE(pacedSimUntil(
        quiet.clock, [&] { return quiet.done; }, 60s));
    QStringList expected(9, QStringLiteral("Error"));
    expected << kNoReplyHint << "error"
             << "***";
    EXPECT_EQ(quiet.values(), expected);
    ASSERT_EQ(quiet.log.size(), 1);
    EXPECT_EQ(quiet.log[0].code, QStringLiteral("SN"));
    EXPECT_EQ(quiet.log[0].cells, QStringList({kNoReplyHint, kSysDescr, agent->address(), ""}));
    EXPECT_EQ(quiet.browser->values().row(9).Host, agent->address());

    // Get Current, which has no timeout row of its own, and a walk, which
    // goes on after the hint.
    quiet.browser->values().clear();
    quiet.log.clear();
    quiet.start(&SnmpBrowser::GetCurrent);
    ASSERT_TRUE(pacedSimUntil(
        quiet.clock, [&] { return quiet.done; }, 10s));
    EXPECT_EQ(quiet.values(), QStringList({kNoReplyHint, "***"}));
    quiet.start(&SnmpBrowser::GetAll);
    ASSERT_TRUE(pacedSimUntil(
        quiet.clock, [&] { return quiet.browser->values().size() == 2 + 7; }, 40s));
    quiet.browser->Stop();
    ASSERT_TRUE(spinUntil([&] { return quiet.done; }, 2s));
    EXPECT_EQ(quiet.values().count(kNoReplyHint), 2);
    EXPECT_EQ(quiet.values().mid(0, 7),
              QStringList({"Error", "Error", "Error", "Error", kNoReplyHint, "Error", "***"}));
    EXPECT_EQ(quiet.log.size(), 2);
}

TEST_F(SnmpBrowserAgent, GetAllOfTheInterfaceDescriptionsListsEveryInterface) {
    const QMap<int, QString> names = interfaces();
    ASSERT_EQ(names.size(), 4);  // lo, the link, the spare pair
    rig.browser->chooseMib(QStringLiteral("IFTable- 1.3.6.1.2.1.2.2.1.2.1"));
    EXPECT_EQ(rig.panel.oid, QStringLiteral("1.3.6.1.2.1.2.2.1.2.1"));
    run(&SnmpBrowser::GetAll);

    QStringList oids;
    QStringList values;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        oids.prepend(kIfDescrColumn + '.' + QString::number(it.key()));
        values.prepend(it.value());
    }
    EXPECT_EQ(rig.oids().mid(0, names.size()), oids);
    EXPECT_EQ(rig.values(), values + QStringList{"***"});
    EXPECT_EQ(rig.log.size(), names.size());
    // The quiet get, a get-next for each interface, the one past the column.
    EXPECT_EQ(rig.requestsSent(), 1 + names.size() + 1);
}

TEST_F(SnmpBrowserAgent, GetIfInfoShowsTheInterfaceWithItsAddressAndMask) {
    const NetNs::Peer &peer = agent->peer();
    const int index = indexOf(peer.link.farIf);
    ASSERT_GT(index, 0);
    const QString mac = net->macOf(peer.ns, peer.link.farIf).remove(':').toUpper();
    const QString mtu = agent->get("1.3.6.1.2.1.2.2.1.4." + QString::number(index));
    const struct {
        const char *what;
        QString column;  // of the row the pop-up is opened on
    } rows[] = {
        {"description row", kIfDescrColumn},
        // Only the first 19 characters count: a row of another column
        // beginning with them names the interface just as well.
        {"column 20", QStringLiteral("1.3.6.1.2.1.2.2.1.20")},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        rig.browser->values().clear();
        rig.log.clear();
        selectInterfaceRow(index, r.column);
        const int requestsBefore = rig.requestsSent();
        run(&SnmpBrowser::GetIFInfo);

        QList<QStringList> shown;
        for (int i = rig.browser->values().size() - 3; i >= 0; --i) {
            const SnmpRow &row = rig.browser->values().row(i);
            shown.append({row.Description, row.Value});
        }
        const QList<QStringList> expected = {
            {"", "***"},
            {"INDEX", QString::number(index)},
            {"IF", peer.link.farIf},
            {"MTU", mtu},
            {"SPEED", QString::number(SnmpAgent::LinkSpeed)},
            {"MAC ADDRESS", mac},
            {"ADMIN STATUS (1-up 2-down 3-test)", "1"},
            {"OP STATUS (1-up 2-down 3-test 4-? 5-dorm 6-notpres 7-layerdown) ", "1"},
            {"XDESCRIPTION", ""},
            {"IP ADDRESS", agent->address()},
            {"MASK", "255.255.255.0"},
        };
        EXPECT_EQ(shown, expected);
        // The search itself is quiet: ten rows and log rows, none of it.
        EXPECT_EQ(rig.log.size(), 1 + 10);
        EXPECT_EQ(
            rig.log.last().cells,
            QStringList({"255.255.255.0", "1.3.6.1.2.1.4.20.1.3." + agent->address(), agent->address(), ""}));
        // The entries come in address order: this interface's is the first.
        EXPECT_EQ(rig.requestsSent() - requestsBefore, 8 + 1 + 2);
        EXPECT_EQ(rig.panel.oid, "1.3.6.1.2.1.4.20.1.3." + agent->address());
    }
}

TEST_F(SnmpBrowserAgent, AddressSearchWithoutAnEntryShowsNoIp) {
    const int index = indexOf(kDummyIf);
    ASSERT_GT(index, 0);
    const int entries = static_cast<int>(agent->walkOids(QStringLiteral("1.3.6.1.2.1.4.20.1.2")).size());
    ASSERT_EQ(entries, 3);
    const struct {
        const char *what;
        QString community;
        QString endOid;  // where the search stopped
    } cases[] = {
        // The next column's first entry: the search has left its column.
        {"past the column", SnmpAgent::Community, QStringLiteral("1.3.6.1.2.1.4.20.1.3.10")},
        // The view ends with the column: the agent answers noSuchName, which
        // ends the search instead of repeating it up to its bound.
        {"end of the agent's objects", kShortView, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        rig.browser->values().clear();
        rig.log.clear();
        rig.panel.community = c.community;
        selectInterfaceRow(index);
        const int requestsBefore = rig.requestsSent();
        run(&SnmpBrowser::GetIFInfo);

        EXPECT_EQ(rig.requestsSent() - requestsBefore, 8 + entries + 1);
        const SnmpRow &top = rig.browser->values().row(0);
        EXPECT_EQ(top.Value, QStringLiteral("No IP"));
        EXPECT_EQ(top.Oid, rig.panel.oid);
        EXPECT_EQ(top.Host, agent->address());
        if (c.endOid.isEmpty()) {
            EXPECT_TRUE(rig.panel.oid.startsWith("1.3.6.1.2.1.4.20.1.2.")) << rig.panel.oid.toStdString();
        } else {
            EXPECT_TRUE(rig.panel.oid.startsWith(c.endOid)) << rig.panel.oid.toStdString();
        }
        ASSERT_FALSE(rig.log.isEmpty());
        EXPECT_EQ(rig.log.last().code, QStringLiteral("SN"));
        EXPECT_EQ(rig.log.last().cells, QStringList({"NoIP", rig.panel.oid, agent->address(), ""}));
    }
}

TEST_F(SnmpBrowserAgent, GetAllEndsWhereTheAgentsObjectsEnd) {
    // The CPU object is the last of the agent's view: past it comes noSuchName.
    rig.panel.oid = SnmpAgent::CpuOid;
    run(&SnmpBrowser::GetAll);
    EXPECT_EQ(rig.values(), QStringList({"NULL ", QString::number(SnmpAgent::CpuValue), "***"}));
    EXPECT_EQ(rig.browser->values().row(0).Description, QStringLiteral("NULL: "));
    EXPECT_EQ(rig.requestsSent(), 3);
    EXPECT_EQ(rig.panel.oid, SnmpAgent::CpuOid);
}

TEST_F(SnmpBrowserAgent, GetIfInfoWantsAnInterfaceRow) {
    const struct {
        const char *what;
        std::optional<QString> selected;
    } cases[] = {
        {"no row selected", std::nullopt},
        {"a system row", kSysDescr},
        {"the separator", QString()},
        {"the column without an index", QStringLiteral("1.3.6.1.2.1.2.2.1.2.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        rig.dialogs.shown.clear();
        rig.panel.selected = c.selected;
        run(&SnmpBrowser::GetIFInfo);
        EXPECT_EQ(rig.dialogs.texts(), QStringList{"Please sellect a SNMP interface."});
        EXPECT_EQ(rig.browser->values().size(), 0);
        EXPECT_EQ(rig.requestsSent(), 0);
    }
}

TEST_F(SnmpBrowserAgent, CommandsWantHostCommunityAndOid) {
    using Command = QCoro::Task<> (SnmpBrowser::*)();
    const Command commands[] = {&SnmpBrowser::GetCurrent, &SnmpBrowser::GetNext10, &SnmpBrowser::GetAll};
    const struct {
        const char *what;
        QString host, community, oid;
    } cases[] = {
        {"no host", "", "public", kSysDescr},
        {"no community", agent->address(), "", kSysDescr},
        {"no OID", agent->address(), "public", ""},
        {"blanks only", agent->address(), "public", "  \n"},
    };
    for (Command command : commands) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            rig.dialogs.shown.clear();
            rig.panel.host = c.host;
            rig.panel.community = c.community;
            rig.panel.oid = c.oid;
            run(command);
            EXPECT_EQ(rig.dialogs.texts(), QStringList{"Please check that all required fields are entered"});
        }
    }
    // The separator of the MIB list empties the box.
    rig.panel.host = agent->address();
    rig.panel.community = QStringLiteral("public");
    rig.panel.oid = kSysDescr;
    rig.browser->chooseMib(QStringLiteral("---------- RFC1213 MIB ----------"));
    EXPECT_EQ(rig.panel.oid, QString());
    rig.dialogs.shown.clear();
    run(&SnmpBrowser::GetCurrent);
    EXPECT_EQ(rig.dialogs.shown.size(), 1);
    EXPECT_EQ(rig.browser->values().size(), 0);
    EXPECT_EQ(rig.requestsSent(), 0);
}

TEST(SnmpBrowser, MibListPutsTheOidBetweenTheDashesIntoTheBox) {
    const QStringList items = SnmpBrowser::mibItems();
    QStringList oids;
    for (const QString &item : items) {
        oids << SnmpBrowser::mibItemOid(item);
    }
    EXPECT_EQ(oids, QStringList({"1.3.6.1.2.1.", "1.3.6.1.4.1", "1.3.6.1.6.3", "", "1.3.6.1.2.1.1.1.0",
                                 "1.3.6.1.2.1.2.2.1.2.1", "1.3.6.1.2.1.4.20.1.1.1", "1.3.6.1.2.1.4.21.1",
                                 "1.3.6.1.2.1.31.1.1.1", "1.3.6.1.2.1.31.1.1.1.18.1"}));
}

// With nothing answering, each request waits its 4 seconds out: on the
// simulated clock, Get Next 10 takes 40 of them and shows a row for each.
TEST(SnmpBrowser, WithoutAnAgentEveryRequestShowsItsTimeout) {
    NetNs net;
    const NetNs::Peer silent = net.addPeer();
    net.makeSilent(silent.ns);
    SnmpRig<SimClock> rig;
    rig.panel.host = silent.address;
    rig.panel.oid = kSysDescr;
    const Millis start = rig.clock.monotonic();
    rig.start(&SnmpBrowser::GetNext10);
    EXPECT_TRUE(rig.panel.busy);
    EXPECT_TRUE(rig.browser->running());
    ASSERT_TRUE(fastForwardUntil(
        rig.clock, [&] { return rig.done; }, 60s));
    EXPECT_EQ(rig.clock.monotonic() - start, 40s);
    EXPECT_EQ(rig.values(), QStringList({"Error", "Error", "Error", "Error", "Error", "Error", "Error",
                                         "Error", "Error", kNoReplyHint, "error", "***"}));
    ASSERT_EQ(rig.log.size(), 1);
    EXPECT_EQ(rig.log[0].cells, QStringList({kNoReplyHint, kSysDescr, silent.address, ""}));
    EXPECT_FALSE(rig.panel.busy);
    EXPECT_EQ(rig.requestsSent(), 10);

    // Stop ends a walk at once, the pointer back, no more rows or requests.
    rig.browser->values().clear();
    rig.start(&SnmpBrowser::GetAll);
    ASSERT_TRUE(fastForwardUntil(
        rig.clock, [&] { return rig.browser->values().size() == 3; }, 60s));
    rig.browser->Stop();
    EXPECT_FALSE(rig.panel.busy);
    ASSERT_TRUE(spinUntil([&] { return rig.done; }, 2s));
    EXPECT_FALSE(rig.browser->running());
    const int sent = rig.requestsSent();
    EXPECT_FALSE(fastForwardUntil(
        rig.clock, [] { return false; }, 20s));
    EXPECT_EQ(rig.browser->values().size(), 3);
    EXPECT_EQ(rig.requestsSent(), sent);
}

// An agent of the test's own that answers every request at once with a name
// of its choosing and a NULL value.
class ScriptedAgent {
public:
    explicit ScriptedAgent(NetNs &net) : peer(net.addPeer()) {
        bool bound = false;
        net.inNamespace(peer.ns, [&] { bound = socket.bind(QHostAddress(peer.address), SnmpPort); });
        if (!bound) {
            throw std::runtime_error("ScriptedAgent: cannot bind " + peer.address.toStdString());
        }
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram request = socket.receiveDatagram();
                ++requests;
                const SnmpResponse asked = DecodeSnmpResponse(request.data());
                SnmpMessage m;
                m.Community = "public";
                m.PduType = SnmpGetResponse;
                m.RequestId = static_cast<qint32>(asked.RequestId.value_or(0));
                m.Oid = *ParseSnmpOid(answer(asked.Oid));
                const QByteArray reply = EncodeSnmpMessage(m);
                if (send) {
                    socket.writeDatagram(reply, request.senderAddress(),
                                         static_cast<quint16>(request.senderPort()));
                } else {
                    // The reply cut short in its binding.
                    socket.writeDatagram(reply.left(reply.size() - 4), request.senderAddress(),
                                         static_cast<quint16>(request.senderPort()));
                }
            }
        });
    }

    NetNs::Peer peer;
    QUdpSocket socket;
    std::function<QString(const QString &asked)> answer;
    bool send = true;
    int requests = 0;
};

TEST(SnmpBrowser, GetAllEndsWhenTheAgentDoesNotMoveOn) {
    NetNs net;
    ScriptedAgent agent(net);
    SnmpRig<SystemClock> rig;
    rig.panel.host = agent.peer.address;
    const struct {
        const char *what;
        std::function<QString(const QString &)> answer;
        int requests;
    } cases[] = {
        // Always the branch's first object: the second answer repeats it.
        {"same object again", [](const QString &) { return QStringLiteral("1.3.6.1.9.1.1"); }, 2},
        // Three objects, then back to the first.
        {"loops back",
         [](const QString &asked) {
             const QMap<QString, QString> next{{"1.3.6.1.9.1", "1.3.6.1.9.1.1"},
                                               {"1.3.6.1.9.1.1", "1.3.6.1.9.1.2"},
                                               {"1.3.6.1.9.1.2", "1.3.6.1.9.1.3"},
                                               {"1.3.6.1.9.1.3", "1.3.6.1.9.1.1"}};
             return next.value(asked, QStringLiteral("1.3.6.1.9.1.1"));
         },
         4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        agent.answer = c.answer;
        agent.requests = 0;
        rig.browser->values().clear();
        rig.panel.oid = QStringLiteral("1.3.6.1.9.1.");
        rig.start(&SnmpBrowser::GetAll);
        ASSERT_TRUE(spinUntil([&] { return rig.done; }, 20s));
        // The quiet get that finds the branch no object, then the walk.
        EXPECT_EQ(agent.requests, 1 + c.requests);
        EXPECT_EQ(rig.browser->values().size(), c.requests + 1);
        EXPECT_FALSE(rig.panel.busy);
    }
}

TEST(SnmpBrowser, RepliesThatCannotBeDecodedOrSentAndSocketErrors) {
    NetNs net;
    ScriptedAgent agent(net);
    agent.answer = [](const QString &asked) { return asked; };
    agent.send = false;
    SnmpRig<SimClock> rig;
    rig.panel.host = agent.peer.address;
    rig.panel.oid = kSysDescr;

    // A reply cut short: the message, and the wait goes on to its end.
    rig.start(&SnmpBrowser::GetNext10);
    ASSERT_TRUE(pacedSimUntil(
        rig.clock, [&] { return !rig.dialogs.shown.isEmpty(); }, 4s));
    EXPECT_EQ(rig.dialogs.texts().first(), QStringLiteral("Error connecting to remote device"));
    rig.browser->Stop();
    ASSERT_TRUE(spinUntil([&] { return rig.done; }, 2s));
    EXPECT_TRUE(rig.log.isEmpty());

    // An OID that cannot be encoded: its row, then the wait and the timeout row.
    rig.dialogs.shown.clear();
    rig.browser->values().clear();
    rig.panel.oid = QStringLiteral("1.3.6..1");
    const Millis start = rig.clock.monotonic();
    rig.start(&SnmpBrowser::GetNext10);
    EXPECT_EQ(rig.values(), QStringList({"Bad MIB", "***"}));
    ASSERT_TRUE(fastForwardUntil(
        rig.clock, [&] { return rig.browser->values().size() == 4; }, 5s));
    EXPECT_EQ(rig.values(), QStringList({"Bad MIB", "error", "Bad MIB", "***"}));
    EXPECT_EQ(rig.clock.monotonic() - start, 4s);
    rig.browser->Stop();
    ASSERT_TRUE(spinUntil([&] { return rig.done; }, 2s));

    // A name that does not resolve: the socket's error, as a message.
    rig.panel.host = QStringLiteral("no-such-host.korvane.invalid");
    rig.panel.oid = kSysDescr;
    rig.start(&SnmpBrowser::GetCurrent);
    ASSERT_TRUE(spinUntil([&] { return !rig.dialogs.shown.isEmpty(); }, 10s));
    EXPECT_EQ(rig.dialogs.shown[0].text, QStringLiteral("Socket Error"));
    EXPECT_TRUE(rig.dialogs.shown[0].title.endsWith(QStringLiteral(" Winsock2")))
        << rig.dialogs.shown[0].title.toStdString();
    rig.browser->Stop();
    ASSERT_TRUE(spinUntil([&] { return rig.done; }, 2s));
}

// A host name the resolver does not know ends each command at once, with the
// row of a send that fails and the one message of the socket's error, however
// many requests the command would have made.
TEST(SnmpBrowser, AHostNameThatDoesNotResolveEndsTheCommandOnce) {
    using Command = QCoro::Task<> (SnmpBrowser::*)();
    const struct {
        const char *what;
        Command command;
    } cases[] = {
        {"Get Current", &SnmpBrowser::GetCurrent},
        {"Get Next 10", &SnmpBrowser::GetNext10},
        {"Get All", &SnmpBrowser::GetAll},
        {"Get If Info", &SnmpBrowser::GetIFInfo},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SnmpRig<SimClock> rig;
        rig.panel.host = kUnresolvable;
        rig.panel.oid = QStringLiteral("1.3.6.1.2.1.");
        rig.panel.selected = kIfDescrColumn + QStringLiteral(".2");
        const Millis start = rig.clock.monotonic();
        rig.start(c.command);
        // The simulated clock stands still: no reply wait can run out.
        ASSERT_TRUE(spinUntil([&] { return rig.done; }, 15s));
        EXPECT_EQ(rig.clock.monotonic(), start);
        EXPECT_EQ(rig.values(), QStringList({kConnectionError, "***"}));
        EXPECT_EQ(rig.requestsSent(), 1);
        ASSERT_EQ(rig.dialogs.shown.size(), 1);
        EXPECT_EQ(rig.dialogs.shown[0].text, QStringLiteral("Socket Error"));
        EXPECT_TRUE(rig.log.isEmpty());
        EXPECT_FALSE(rig.panel.busy);
        EXPECT_FALSE(rig.browser->running());
    }
}

// This process's resident memory, in KiB.
qint64 residentKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// What a command shows, but for the agent's clock: sysUpTime moves on between two runs.
QStringList shownRows(const SnmpRig<SystemClock> &rig) {
    QStringList rows;
    for (int r = 0; r < rig.browser->values().size(); ++r) {
        const SnmpRow &row = rig.browser->values().row(r);
        const bool clock = row.Oid == QStringLiteral("1.3.6.1.2.1.1.3.0");
        rows << (clock ? QStringLiteral("<uptime>") : row.Value) + QLatin1Char(' ') + row.Oid +
                    QLatin1Char(' ') + row.Description;
    }
    return rows;
}
QStringList loggedRows(const SnmpRig<SystemClock> &rig) {
    QStringList rows;
    for (const SnmpLogRow &row : rig.log) {
        const bool clock = row.cells[1] == QStringLiteral("1.3.6.1.2.1.1.3.0");
        rows << (clock ? QStringLiteral("<uptime>") : row.cells[0]) + QLatin1Char(' ') + row.cells[1];
    }
    return rows;
}

// A hostile agent answers every request with 2000 datagrams that are no reply
// (cut off before their request-id, the request-id in flight cut short, a
// stranger's, the request echoed, some from another port) before the real
// reply: every command shows what it shows against the real agent, and
// "Error connecting to remote device" once; nothing of the flood is kept.
TEST(SnmpBrowserFlood, EveryCommandShowsItsRepliesAndOneMessage) {
    NetNs net;
    SnmpAgent agent(net);
    SnmpFloodAgent flood(net, agent, 2000);
    SnmpFloodAgent floodOnly(net, agent, 2000, /*reply=*/false);
    using Command = QCoro::Task<> (SnmpBrowser::*)();
    const struct {
        const char *what;
        Command command;
        QString oid;
    } cases[] = {
        {"Get Current", &SnmpBrowser::GetCurrent, kSysDescr},
        {"Get Next 10", &SnmpBrowser::GetNext10, kSysDescr},
        {"Get All", &SnmpBrowser::GetAll, QStringLiteral("1.3.6.1.2.1.1.")},
        {"Get If Info", &SnmpBrowser::GetIFInfo, kSysDescr},
    };
    const qint64 before = residentKib();
    ASSERT_GT(before, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = [&](SnmpRig<SystemClock> &rig, const QString &host) {
            rig.panel.host = host;
            rig.panel.oid = c.oid;
            rig.panel.selected = kIfDescrColumn + QLatin1Char('.') + QString::number(SnmpAgent::LinkIfIndex);
            rig.start(c.command);
            EXPECT_TRUE(spinUntil([&] { return rig.done; }, 60s));
        };
        SnmpRig<SystemClock> reference;
        run(reference, agent.address());
        SnmpRig<SystemClock> rig;
        run(rig, flood.address());
        ASSERT_GT(reference.browser->values().size(), 1);
        EXPECT_EQ(shownRows(rig), shownRows(reference));
        EXPECT_EQ(loggedRows(rig), loggedRows(reference));
        EXPECT_EQ(rig.requestsSent(), reference.requestsSent());
        EXPECT_EQ(rig.dialogs.texts().size(), 1) << rig.dialogs.texts().value(1).toStdString();
        EXPECT_EQ(rig.dialogs.texts().value(0), QStringLiteral("Error connecting to remote device"));
        EXPECT_FALSE(rig.panel.busy);
        // The flood reached the session, and was dropped there.
        EXPECT_GE(rig.session.droppedDatagrams(), 500u * rig.requestsSent());
    }
    // A flood instead of the reply: the request waits its time out as if
    // nothing had come.
    SnmpRig<SystemClock> rig;
    rig.panel.host = floodOnly.address();
    rig.panel.oid = kSysDescr;
    rig.start(&SnmpBrowser::GetCurrent);
    ASSERT_TRUE(spinUntil([&] { return rig.done; }, 10s));
    EXPECT_EQ(rig.values(), QStringList({kNoReplyHint, "***"}));
    EXPECT_EQ(rig.dialogs.texts().size(), 1) << rig.dialogs.texts().value(1).toStdString();
    EXPECT_EQ(rig.dialogs.texts().value(0), QStringLiteral("Error connecting to remote device"));
    EXPECT_GE(rig.session.droppedDatagrams(), 500u);
    // Some 70 000 datagrams in all: memory stays where it was (a generous bound).
    EXPECT_LT(residentKib() - before, 64 * 1024);
}

// Every command shows over version 2c what it shows over version 1, row for
// row and log row for log row, where the agent holds no 64-bit counters.
TEST_F(SnmpBrowserAgent, EveryCommandShowsOverVersion2cWhatItShowsOverVersion1) {
    using Command = QCoro::Task<> (SnmpBrowser::*)();
    const struct {
        const char *what;
        Command command;
        QString oid;
    } cases[] = {
        {"Get Current", &SnmpBrowser::GetCurrent, kSysDescr},
        {"Get Next 10", &SnmpBrowser::GetNext10, kSysDescr},
        {"Get All of an object's branch", &SnmpBrowser::GetAll, kSysDescr},
        {"Get All of the system group", &SnmpBrowser::GetAll, QStringLiteral("1.3.6.1.2.1.1.")},
        {"Get All of the interface table", &SnmpBrowser::GetAll, QStringLiteral("1.3.6.1.2.1.2.2")},
        {"Get If Info", &SnmpBrowser::GetIFInfo, kSysDescr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = [&](SnmpRig<SystemClock> &rig, const QString &version, const QString &community) {
            rig.panel.host = agent->address();
            rig.panel.version = version;
            rig.panel.community = community;
            rig.panel.oid = c.oid;
            rig.panel.selected = kIfDescrColumn + QLatin1Char('.') + QString::number(SnmpAgent::LinkIfIndex);
            rig.start(c.command);
            EXPECT_TRUE(spinUntil([&] { return rig.done && !rig.session.busy(); }, 60s));
        };
        SnmpRig<SystemClock> v1;
        run(v1, QStringLiteral("1"), SnmpAgent::Community);
        SnmpRig<SystemClock> v2c;
        run(v2c, QStringLiteral("2c"), SnmpAgent::V2cCommunity);
        ASSERT_GT(v1.browser->values().size(), 1);
        EXPECT_EQ(shownRows(v2c), shownRows(v1));
        EXPECT_EQ(loggedRows(v2c), loggedRows(v1));
        EXPECT_LE(v2c.requestsSent(), v1.requestsSent());
        EXPECT_TRUE(v2c.dialogs.shown.isEmpty());
    }
}

}  // namespace
}  // namespace kox::test
