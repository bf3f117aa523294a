#include "SnmpRig.h"

#include "common/SystemClock.h"
#include "support/EventLoop.h"
#include "support/HostsFile.h"
#include "support/NetNs.h"
#include "support/QtPrinters.h"
#include "support/SnmpAgent.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace std::chrono_literals;

namespace kox::test {
namespace {

const QString kSysDescr = QStringLiteral("1.3.6.1.2.1.1.1.0");
const QString kSysUpTime = QStringLiteral("1.3.6.1.2.1.1.3.0");
// A name the namespace's hosts file gives the agent's IPv6 address alone.
const QString kAgentName = QStringLiteral("agent6.kox.test");

// The browser against Debian's snmpd listening on its IPv6 address alone
// (udp6:[fd77:k::2]:161), on the real clock.
class SnmpBrowserIPv6 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        net = std::make_unique<NetNs>();
        agent = std::make_unique<SnmpAgent>(*net, QStringList{}, SnmpAgent::CpuValue, SnmpAgent::LinkSpeed,
                                            SnmpAgent::Transport::Udp6);
    }
    static void TearDownTestSuite() {
        agent.reset();
        net.reset();
    }

    void run(SnmpRig<SystemClock> &rig, QCoro::Task<> (SnmpBrowser::*command)()) {
        rig.start(command);
        ASSERT_TRUE(spinUntil([&] { return rig.done; }, 60s));
        EXPECT_FALSE(rig.panel.busy);
    }

    // Every host form the box takes for the agent, each with `fn` run where
    // the name resolves.
    template <typename Fn>
    static void forEachHostForm(Fn fn) {
        const QString address = agent->address();
        withHostsFile(address + QLatin1Char(' ') + kAgentName + QLatin1Char('\n'), [&] {
            for (const QString &host : {address, QStringLiteral("[%1]").arg(address),
                                        QStringLiteral(" %1 ").arg(kAgentName), address.toUpper()}) {
                SCOPED_TRACE(host.toStdString());
                fn(host);
            }
        });
    }

    static inline std::unique_ptr<NetNs> net;
    static inline std::unique_ptr<SnmpAgent> agent;
};

// The agent's text of a value against the browser's: strings without their
// quotes, bytes in hex without the blanks between them, OIDs without the
// leading ".", TimeTicks as the bare number before the browser's days and
// hours.
QString walkValue(const QString &text) {
    static const QRegularExpression hexBytes(QStringLiteral("^([0-9A-F]{2} )+$"));
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
        const QString string = text.mid(1, text.size() - 2);
        return hexBytes.match(string).hasMatch() ? QString(string).remove(QLatin1Char(' ')) : string;
    }
    return text.startsWith(QLatin1Char('.')) ? text.mid(1) : text;
}
QString browserValue(const SnmpRow &row) {
    return row.Description == QLatin1String("TIMETICKS") ? row.Value.section(QLatin1Char(' '), 0, 0)
                                                         : row.Value;
}

// Get All over IPv6 shows, object by object, what the agent's own walk over
// udp6:[address] shows, by the address with or without brackets and by a name
// with only an IPv6 address; every row and tools-log row names the host as
// typed, as for IPv4. Counters and the agent's clock may only have moved on since.
TEST_F(SnmpBrowserIPv6, GetAllShowsWhatTheAgentsOwnWalkShows) {
    const QString branches[] = {QStringLiteral("1.3.6.1.2.1.1"), QStringLiteral("1.3.6.1.2.1.2.2"),
                                QStringLiteral("1.3.6.1.2.1.4.20")};
    forEachHostForm([&](const QString &host) {
        for (const QString &branch : branches) {
            SCOPED_TRACE(branch.toStdString());
            const QList<std::pair<QString, QString>> walked = agent->walk(branch);
            ASSERT_GE(walked.size(), 3);
            SnmpRig<SystemClock> rig;
            rig.panel.host = host;
            rig.panel.oid = branch;
            run(rig, &SnmpBrowser::GetAll);

            const SnmpValueList &values = rig.browser->values();
            ASSERT_EQ(values.size(), walked.size() + 1);  // the separator below
            for (qsizetype i = 0; i < walked.size(); ++i) {
                const SnmpRow &row = values.row(static_cast<int>(walked.size() - 1 - i));
                const auto &[oid, text] = walked[i];
                SCOPED_TRACE(oid.toStdString());
                EXPECT_EQ(row.Oid, oid);
                EXPECT_EQ(row.Host, host);
                const bool moving = row.Description == QLatin1String("TIMETICKS") && row.Oid == kSysUpTime;
                const bool counter = row.Description.startsWith(QLatin1String("COUNTER"));
                if (moving || counter) {
                    EXPECT_GE(browserValue(row).toULongLong(), walkValue(text).toULongLong())
                        << row.Value.toStdString() << " / " << text.toStdString();
                    EXPECT_LE(browserValue(row).toULongLong(), walkValue(text).toULongLong() + 100000000)
                        << row.Value.toStdString() << " / " << text.toStdString();
                } else {
                    EXPECT_EQ(browserValue(row), walkValue(text)) << row.Description.toStdString();
                }
            }
            ASSERT_EQ(rig.log.size(), walked.size());
            for (const SnmpLogRow &logged : rig.log) {
                EXPECT_EQ(logged.cells.value(2), host);
            }
            EXPECT_TRUE(rig.dialogs.shown.isEmpty());
        }
    });
}

// Get Current, Get Next 10 and Get If Info over IPv6 and version 2c, by the
// address in brackets; the version is kept for the host under the address
// without its brackets, and found again by either form.
TEST_F(SnmpBrowserIPv6, CommandsOverVersion2cAndTheVersionKeptPerHost) {
    SnmpRig<SystemClock> rig;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    rig.settings.IniFile = dir.filePath(QStringLiteral("Korvane.ini"));
    rig.panel.host = QStringLiteral("[%1]").arg(agent->address());
    rig.panel.oid = kSysDescr;
    rig.panel.version = QStringLiteral("2c");
    rig.panel.community = SnmpAgent::V2cCommunity;
    run(rig, &SnmpBrowser::GetCurrent);
    ASSERT_EQ(rig.values(), QStringList({SnmpAgent::Description, "***"}));

    rig.browser->values().clear();
    run(rig, &SnmpBrowser::GetNext10);
    QStringList next10 = agent->walkOids(QStringLiteral("1.3.6.1.2.1.1")).mid(0, 10);
    std::reverse(next10.begin(), next10.end());
    EXPECT_EQ(rig.oids(), next10 + QStringList{QString()});

    rig.browser->values().clear();
    rig.panel.selected = QStringLiteral("1.3.6.1.2.1.2.2.1.2.%1").arg(SnmpAgent::LinkIfIndex);
    run(rig, &SnmpBrowser::GetIFInfo);
    const QStringList shown = rig.values();
    EXPECT_TRUE(shown.contains(agent->peer().link.farIf)) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains(QString::number(SnmpAgent::LinkSpeed)));
    EXPECT_TRUE(shown.contains(agent->peer().address));  // the interface's IPv4 address and mask
    EXPECT_EQ(shown.value(0), QStringLiteral("255.255.255.0"));
    EXPECT_TRUE(rig.dialogs.shown.isEmpty());

    QFile ini(rig.settings.IniFile);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), QByteArray("[SnmpVersion]\r\n") + agent->address().toLatin1() + "=2c\r\n");
    SnmpRig<SystemClock> later;
    later.settings.IniFile = rig.settings.IniFile;
    for (const QString &host : {agent->address(), QStringLiteral(" [%1] ").arg(agent->address())}) {
        later.panel.version.clear();
        later.panel.host = host;
        later.browser->hostChosen();
        EXPECT_EQ(later.panel.version, QStringLiteral("2c")) << host.toStdString();
    }
}

}  // namespace
}  // namespace kox::test
