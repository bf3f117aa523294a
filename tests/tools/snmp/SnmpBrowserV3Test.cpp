#include "SnmpRig.h"

#include "common/SimClock.h"
#include "common/SystemClock.h"
#include "desktop/KeychainSecretStore.h"
#include "snmp/SnmpMessage.h"
#include "support/EventLoop.h"
#include "support/NetNs.h"
#include "support/PrivateSessionBus.h"
#include "support/SnmpAgent.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace std::chrono_literals;

namespace kox::test {
namespace {

const QString kSystem = QStringLiteral("1.3.6.1.2.1.1");
const QString kSysUpTime = QStringLiteral("1.3.6.1.2.1.1.3.0");
const QString kSysDescr = QStringLiteral("1.3.6.1.2.1.1.1.0");
const QString kIfXTable = QStringLiteral("1.3.6.1.2.1.31.1.1.1");

SnmpV3Fields fieldsOf(const SnmpAgent::V3User &user, const QString &level) {
    return {user.Name,
            level,
            user.Auth.isEmpty() ? QStringLiteral("SHA") : user.Auth,
            SnmpAgent::V3AuthPassword,
            user.Priv.isEmpty() ? QStringLiteral("AES") : user.Priv,
            SnmpAgent::V3PrivPassword};
}

// A row's value as `snmpwalk -Ox -Ot` writes it: strings as hex bytes,
// TimeTicks as their number.
QString agentForm(const SnmpRow &row) {
    if (row.Description == QLatin1String("STRING")) {
        return QString::fromLatin1(row.Value.toLatin1().toHex().toUpper());
    }
    if (row.Description == QLatin1String("HEX STRING")) {
        return QString(row.Value).remove(QLatin1Char(' '));
    }
    if (row.Description == QLatin1String("TIMETICKS")) {
        return row.Value.section(QLatin1Char(' '), 0, 0);
    }
    return row.Value;
}

// Objects whose values move between two walks: the uptime, the ifXTable's
// traffic counters.
bool moves(const QString &oid) {
    if (oid == kSysUpTime) {
        return true;
    }
    if (!oid.startsWith(kIfXTable + QLatin1Char('.'))) {
        return false;
    }
    const int column = oid.mid(kIfXTable.size() + 1).section(QLatin1Char('.'), 0, 0).toInt();
    return column >= 2 && column <= 13;
}

class SnmpBrowserV3 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        net = std::make_unique<NetNs>();
        agent = std::make_unique<SnmpAgent>(*net);
    }
    static void TearDownTestSuite() {
        agent.reset();
        net.reset();
    }

    template <typename C>
    static void prepare(SnmpRig<C> &rig, const SnmpAgent::V3User &user, const QString &level) {
        rig.panel.host = agent->address();
        rig.panel.version = QStringLiteral("3");
        rig.panel.community = QString();  // not used by version 3
        rig.panel.v3 = fieldsOf(user, level);
    }
    template <typename C>
    static void run(SnmpRig<C> &rig, QCoro::Task<> (SnmpBrowser::*command)()) {
        rig.start(command);
        ASSERT_TRUE(spinUntil([&] { return rig.done; }, 60s));
        EXPECT_FALSE(rig.panel.busy);
    }
    // The rows of a command, oldest first, without its "***".
    static QList<SnmpRow> rowsOf(const SnmpRig<SystemClock> &rig) {
        QList<SnmpRow> rows;
        for (int r = rig.browser->values().size() - 1; r >= 0; --r) {
            rows << rig.browser->values().row(r);
        }
        if (!rows.isEmpty() && rows.first().Value == QLatin1String("***")) {
            rows.removeFirst();
        }
        return rows;
    }
    // Get All of `branch` compared object by object with the agent's own walk.
    static void expectWalkMatches(const SnmpAgent::V3User &user, const QString &level,
                                  const QString &branch) {
        SCOPED_TRACE((user.Name + QLatin1Char(' ') + level + QLatin1Char(' ') + branch).toStdString());
        SnmpRig<SystemClock> rig;
        prepare(rig, user, level);
        rig.panel.oid = branch;
        run(rig, &SnmpBrowser::GetAll);
        const QList<SnmpRow> rows = rowsOf(rig);
        const QList<QPair<QString, QString>> expected = agent->walkV3(branch, user, level);
        ASSERT_GE(expected.size(), 10);
        ASSERT_EQ(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].Oid, expected[i].first);
            if (!moves(expected[i].first)) {
                EXPECT_EQ(agentForm(rows[i]), expected[i].second) << rows[i].Oid.toStdString();
            }
        }
        EXPECT_EQ(rig.log.size(), rows.size());
        // Many objects a request, as over version 2c, with discovery before.
        EXPECT_LE(rig.requestsSent() * 5, rows.size());
        EXPECT_TRUE(rig.dialogs.shown.isEmpty()) << rig.dialogs.texts().join('|').toStdString();
    }

    static inline std::unique_ptr<NetNs> net;
    static inline std::unique_ptr<SnmpAgent> agent;
};

// At each level, Get All finds what the agent's own version 3 walk finds,
// value for value, Counter64 objects included.
TEST_F(SnmpBrowserV3, WalksAtEveryLevelMatchTheAgentsOwnWalk) {
    for (const QString &level :
         {QStringLiteral("noAuthNoPriv"), QStringLiteral("authNoPriv"), QStringLiteral("authPriv")}) {
        const SnmpAgent::V3User user = SnmpAgent::v3User(level);
        expectWalkMatches(user, level, kSystem);
        expectWalkMatches(user, level, kIfXTable);
    }
}

// Every pair of protocols the agent was given reads the same objects.
TEST_F(SnmpBrowserV3, EveryProtocolPairReadsTheAgent) {
    int pairs = 0;
    for (const SnmpAgent::V3User &user : SnmpAgent::v3Users()) {
        if (user.Level != QLatin1String("authPriv")) {
            continue;
        }
        SCOPED_TRACE(user.Name.toStdString());
        ++pairs;
        SnmpRig<SystemClock> rig;
        prepare(rig, user, user.Level);
        rig.panel.oid = kSysDescr;
        run(rig, &SnmpBrowser::GetNext10);
        const QList<SnmpRow> rows = rowsOf(rig);
        const QList<QPair<QString, QString>> expected = agent->walkV3(kSystem, user, user.Level);
        ASSERT_EQ(rows.size(), 10);
        EXPECT_EQ(rows[0].Value, SnmpAgent::Description);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].Oid, expected[i].first);
        }
    }
    EXPECT_EQ(pairs, 17);
}

// What the agent refuses shows as its own row and tools-log row: never an
// empty reply. (An agent drops what it cannot decrypt: the row after the wait
// says which settings to check.)
TEST_F(SnmpBrowserV3, EachRefusalShowsItsOwnMessage) {
    const SnmpAgent::V3User priv = SnmpAgent::v3User(QStringLiteral("authPriv"));
    const SnmpAgent::V3User authOnly = SnmpAgent::v3User(QStringLiteral("authNoPriv"));
    struct Case {
        const char *name;
        SnmpAgent::V3User user;
        QString level;
        QString authPassword;
        QString privPassword;
        QString message;
    };
    const Case cases[] = {
        {"unknown user",
         {QStringLiteral("kxnobody"), {}, QStringLiteral("SHA"), {}},
         QStringLiteral("authNoPriv"),
         SnmpAgent::V3AuthPassword,
         {},
         QStringLiteral("SNMPv3 unknown user name: check the user name")},
        {"wrong authentication password", priv, QStringLiteral("authPriv"),
         QStringLiteral("not-the-password"), SnmpAgent::V3PrivPassword,
         QStringLiteral("SNMPv3 wrong digest: check the authentication password and protocol")},
        {"wrong privacy password", priv, QStringLiteral("authPriv"), SnmpAgent::V3AuthPassword,
         QStringLiteral("not-the-password"),
         QStringLiteral("SNMPv3: the agent does not answer the encrypted request: check the privacy password "
                        "and protocol")},
        {"a level without the user's keys", authOnly, QStringLiteral("authPriv"), SnmpAgent::V3AuthPassword,
         SnmpAgent::V3PrivPassword,
         QStringLiteral(
             "SNMPv3 unsupported security level: the user has no keys for this level at the agent")},
        {"a level below the user's access",
         priv,
         QStringLiteral("noAuthNoPriv"),
         {},
         {},
         QStringLiteral(
             "SNMPv3 authorization error: the user may not read this object at this security level")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SnmpRig<SystemClock> rig;
        prepare(rig, c.user, c.level);
        rig.panel.v3.AuthPassword = c.authPassword;
        rig.panel.v3.PrivPassword = c.privPassword;
        rig.panel.oid = kSysDescr;
        run(rig, &SnmpBrowser::GetCurrent);
        ASSERT_TRUE(spinUntil([&] { return rig.values().size() >= 2; }, 10s));
        const QStringList values = rig.values();
        ASSERT_EQ(values.size(), 2) << values.join('|').toStdString();
        EXPECT_EQ(values[0], c.message);
        EXPECT_EQ(values[1], QStringLiteral("***"));
        ASSERT_EQ(rig.log.size(), 1);
        EXPECT_EQ(rig.log[0].cells, QStringList({c.message, kSysDescr, agent->address(), QString()}));
    }
}

// The session follows the agent's clock from its replies; when ours has run
// far ahead (here the simulated clock, 20 minutes on), the agent's Report of
// time brings its clock and the request goes once more, unseen by the user.
TEST_F(SnmpBrowserV3, ARequestOutsideTheTimeWindowGoesOnceMore) {
    for (const QString &level : {QStringLiteral("authNoPriv"), QStringLiteral("authPriv")}) {
        SCOPED_TRACE(level.toStdString());
        SnmpRig<SimClock> rig;
        prepare(rig, SnmpAgent::v3User(level), level);
        rig.panel.oid = kSysDescr;
        run(rig, &SnmpBrowser::GetCurrent);
        ASSERT_TRUE(spinUntil([&] { return rig.values().size() == 2; }, 10s));
        EXPECT_EQ(rig.requestsSent(), 2);  // discovery, then the request
        rig.clock.advance(std::chrono::minutes(20));
        run(rig, &SnmpBrowser::GetCurrent);
        ASSERT_TRUE(spinUntil([&] { return rig.values().size() == 4; }, 10s));
        EXPECT_EQ(rig.values()[0], SnmpAgent::Description);
        EXPECT_EQ(rig.requestsSent(), 4);  // refused as out of time, then answered
        EXPECT_EQ(rig.log.size(), 2);
        // In step again: one request.
        run(rig, &SnmpBrowser::GetCurrent);
        ASSERT_TRUE(spinUntil([&] { return rig.values().size() == 6; }, 10s));
        EXPECT_EQ(rig.requestsSent(), 5);
    }
}

// The user and protocols are kept per host in the settings file, only once
// changed; the passwords only in the secret store, and a command with empty
// password boxes takes them from there.
TEST_F(SnmpBrowserV3, PasswordsGoToTheSecretStoreAndChoicesToTheSettings) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("KorvaneOX.ini"));
    const SnmpAgent::V3User user = SnmpAgent::v3User(QStringLiteral("authPriv"));
    SnmpRig<SystemClock> rig;
    rig.settings.IniFile = ini;
    prepare(rig, user, user.Level);
    rig.panel.oid = kSysDescr;
    run(rig, &SnmpBrowser::GetCurrent);
    ASSERT_TRUE(spinUntil([&] { return rig.values().size() == 2; }, 10s));
    EXPECT_EQ(rig.values()[0], SnmpAgent::Description);
    EXPECT_EQ(rig.secrets.secrets.value(SnmpV3Keeper::authKey(agent->address(), user.Name)),
              SnmpAgent::V3AuthPassword);
    EXPECT_EQ(rig.secrets.secrets.value(SnmpV3Keeper::privKey(agent->address(), user.Name)),
              SnmpAgent::V3PrivPassword);
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    EXPECT_TRUE(kept.contains(("[SnmpV3User]\r\n" + agent->address() + "=" + user.Name).toUtf8()))
        << kept.data();
    EXPECT_TRUE(kept.contains(("[SnmpV3Priv]\r\n" + agent->address() + "=" + user.Priv).toUtf8()))
        << kept.data();
    EXPECT_FALSE(kept.contains(SnmpAgent::V3AuthPassword.toUtf8()));
    EXPECT_FALSE(kept.contains(SnmpAgent::V3PrivPassword.toUtf8()));

    // Chosen again for the host: the boxes as kept, the passwords empty; a
    // command reads them from the store.
    rig.panel.v3 = {};
    rig.browser->hostChosen();
    EXPECT_EQ(rig.panel.v3.User, user.Name);
    EXPECT_EQ(rig.panel.v3.Level, QStringLiteral("authPriv"));
    EXPECT_EQ(rig.panel.v3.Auth, user.Auth);
    EXPECT_TRUE(rig.panel.v3.AuthPassword.isEmpty());
    EXPECT_EQ(rig.panel.version, QStringLiteral("3"));
    rig.secrets.calls.clear();
    run(rig, &SnmpBrowser::GetCurrent);
    ASSERT_TRUE(spinUntil([&] { return rig.values().size() == 4; }, 10s));
    EXPECT_EQ(rig.values()[0], SnmpAgent::Description);
    EXPECT_FALSE(rig.secrets.calls.join(' ').contains(QStringLiteral("write")));

    // Nothing typed and nothing kept: a message, and nothing is sent.
    rig.secrets.secrets.clear();
    const int sent = rig.requestsSent();
    run(rig, &SnmpBrowser::GetCurrent);
    EXPECT_EQ(rig.dialogs.texts(), QStringList{"Please enter the SNMPv3 authentication password"});
    EXPECT_EQ(rig.requestsSent(), sent);
}

// With no secret store running, the typed passwords still serve every
// command; that they were not kept is said once, not at every command.
TEST_F(SnmpBrowserV3, AStoreThatCannotKeepThePasswordsIsNamedOnce) {
    const SnmpAgent::V3User user = SnmpAgent::v3User(QStringLiteral("authPriv"));
    SnmpRig<SystemClock> rig;
    rig.secrets.down = SecretStore::Status::NoService;
    prepare(rig, user, user.Level);
    rig.panel.oid = kSysDescr;
    for (int command = 1; command <= 3; ++command) {
        run(rig, &SnmpBrowser::GetCurrent);
        ASSERT_TRUE(spinUntil([&] { return rig.values().size() == 2 * command; }, 10s)) << command;
        EXPECT_EQ(rig.values()[0], SnmpAgent::Description) << command;
    }
    const QStringList said = rig.dialogs.texts();
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    EXPECT_TRUE(
        said[0].startsWith(QStringLiteral("The SNMPv3 authentication password was used but not kept")))
        << said[0].toStdString();
}

// The desktop's real keyring holds the passwords, as another client of it
// finds them; no file under the test's home or settings folder holds them.
TEST_F(SnmpBrowserV3, TheDesktopsKeyringHoldsThePasswordsAndNoFileDoes) {
    if (!onPrivateSessionBus(SessionBus::WithKeyring)) {
        return;
    }
    QTemporaryDir config(privateHome() + QStringLiteral("/kox-config-XXXXXX"));
    ASSERT_TRUE(config.isValid());
    KeychainSecretStore keychain;
    const SnmpAgent::V3User user = SnmpAgent::v3User(QStringLiteral("authPriv"));
    SnmpRig<SystemClock> rig(&keychain);
    rig.settings.IniFile = config.filePath(QStringLiteral("KorvaneOX.ini"));
    prepare(rig, user, user.Level);
    rig.panel.oid = kSysDescr;
    run(rig, &SnmpBrowser::GetCurrent);
    ASSERT_TRUE(spinUntil([&] { return rig.values().size() == 2; }, 10s));
    EXPECT_EQ(rig.values()[0], SnmpAgent::Description);

    const auto keyringHolds = [](const QString &key) {
        QProcess lookup;
        lookup.start(QStringLiteral("secret-tool"),
                     {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("Korvane-OX"),
                      QStringLiteral("user"), key});
        EXPECT_TRUE(lookup.waitForFinished(20000));
        return QString::fromUtf8(lookup.readAllStandardOutput());
    };
    EXPECT_EQ(keyringHolds(SnmpV3Keeper::authKey(agent->address(), user.Name)), SnmpAgent::V3AuthPassword);
    EXPECT_EQ(keyringHolds(SnmpV3Keeper::privKey(agent->address(), user.Name)), SnmpAgent::V3PrivPassword);
    QStringList holding;
    for (const QString &root : {privateHome(), config.path()}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = file.readAll();
                if (bytes.contains(SnmpAgent::V3AuthPassword.toUtf8()) ||
                    bytes.contains(SnmpAgent::V3PrivPassword.toUtf8())) {
                    holding << file.fileName();
                }
            }
        }
    }
    EXPECT_EQ(holding, QStringList());
    EXPECT_TRUE(QFile::exists(rig.settings.IniFile));
}

}  // namespace
}  // namespace kox::test
