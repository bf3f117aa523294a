#include "EngineFixture.h"

#include "common/SimClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace std::chrono_literals;

namespace kox::test {
namespace {

const QStringList kHosts{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"),
                         QStringLiteral("127.0.0.4")};

// Three hosts a, b and c on loopback addresses of their own. Each pass has a
// word: a host whose letter is in it answers (its listener is up), a host whose
// capital letter is in it is unticked, any other fails (its port is refused).
class RecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            servers[i] = std::make_unique<QTcpServer>();
            QTcpServer *server = servers[i].get();
            QObject::connect(server, &QTcpServer::newConnection, [server] {
                while (QTcpSocket *s = server->nextPendingConnection()) {
                    s->deleteLater();
                }
            });
        }
        // One port free on all three addresses.
        ASSERT_TRUE(servers[0]->listen(QHostAddress(kHosts.at(0))));
        port = servers[0]->serverPort();
        servers[0]->close();
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(servers[i]->listen(QHostAddress(kHosts.at(i)), port)) << i;
            servers[i]->close();
        }

        rig.settings.Ping = QStringLiteral("False");
        rig.settings.Log = QStringLiteral("False");
        rig.settings.PortA = port;
        rig.settings.PortB = port;
        rig.settings.RunInt = 1;
        rig.settings.NTFY = 1;
        rig.settings.Email = 1;
        rig.settings.Page = 0;
        rig.settings.Recover = 1;
        rig.panel.waittime = QStringLiteral("2000");
        rig.hosts({{kHosts.at(0), QStringLiteral("a")},
                   {kHosts.at(1), QStringLiteral("b")},
                   {kHosts.at(2), QStringLiteral("c")}});
        rig.panel.onPassStart = [this](int n) {
            const QString word = passes.value(n - 1, passes.isEmpty() ? QString() : passes.last());
            for (int i = 0; i < 3; ++i) {
                const QChar letter(QLatin1Char(char('a' + i)));
                rig.panel.rows.setTicked(i, !word.contains(letter.toUpper()));
                if (word.contains(letter)) {
                    if (!servers[i]->isListening()) {
                        servers[i]->listen(QHostAddress(kHosts.at(i)), port);
                    }
                } else {
                    servers[i]->close();
                }
            }
        };
        rig.panel.onStatus = [this](const QString &text) {
            if (text == QLatin1String("* Test Completed *")) {
                ++completed;
            }
        };
    }

    void runMonitor() {
        rig.settings.Schedule = 2;
        rig.loop->clearForRunMonitor();
        rig.loop->StartRunLoop();
    }

    // Simulated time runs fast between passes and in small steps during one,
    // so that the loopback connections get to answer before their time limit.
    bool untilCompleted(int count) {
        const QDeadlineTimer deadline(30s);
        const Millis simEnd = clock.monotonic() + count * 10min;
        QCoreApplication::processEvents();
        while (completed < count) {
            if (deadline.hasExpired() || clock.monotonic() > simEnd) {
                return false;
            }
            if (rig.engine->passRunning()) {
                clock.advance(1ms);
                QThread::usleep(100);
            } else if (!clock.step()) {
                return false;
            }
            QCoreApplication::processEvents();
        }
        return true;
    }

    static QStringList hosts(const char *letters) {
        QStringList list;
        for (const char *c = letters; *c; ++c) {
            list << kHosts.at(*c - 'a');
        }
        return list;
    }

    SimClock clock;
    EngineRig rig{clock};
    std::array<std::unique_ptr<QTcpServer>, 3> servers;
    quint16 port = 0;
    QStringList passes;
    int completed = 0;
};

struct RecoveryCase {
    const char *name;
    qint16 ntfy, oneMail, email, page, recover;
    QStringList passes;
    int recoveryPass;       // 0: no notice
    const char *hostsBack;  // letters of the hosts the notice names
    friend void PrintTo(const RecoveryCase &c, std::ostream *os) { *os << c.name; }
};

class Recovery : public RecoveryTest, public ::testing::WithParamInterface<RecoveryCase> {};

TEST_P(Recovery, FirstCleanPassAfterAnAlertNamesTheHostsBack) {
    const RecoveryCase &c = GetParam();
    rig.settings.NTFY = c.ntfy;
    rig.settings.oneMail = c.oneMail;
    rig.settings.Email = c.email;
    rig.settings.Page = c.page;
    rig.settings.Recover = c.recover;
    passes = c.passes;
    runMonitor();
    ASSERT_TRUE(untilCompleted(int(passes.size())));
    QList<std::pair<int, QStringList>> expected;
    if (c.recoveryPass != 0) {
        expected << std::pair{c.recoveryPass, hosts(c.hostsBack)};
    }
    EXPECT_EQ(rig.alerts.recoveries, expected);
    EXPECT_FALSE(rig.loop->recoveryPending());
    rig.panel.Reset();
}

INSTANTIATE_TEST_SUITE_P(
    RunMonitor, Recovery,
    ::testing::Values(
        // The second clean pass sends nothing.
        RecoveryCase{"AlertThenTwoCleanPasses", 1, 0, 1, 0, 1, {"a", "abc", "abc"}, 2, "bc"},
        // c failed before the alert only; a at the alert, b after it (under
        // "Only send first alert", without an alert of its own).
        RecoveryCase{"EveryHostThatFailedSinceTheAlert", 2, 1, 1, 0, 1, {"ab", "bc", "c", "abc"}, 4, "ab"},
        RecoveryCase{"PagerAlertAlsoLeadsToTheNotice", 1, 0, 0, 1, 1, {"b", "abc"}, 2, "ac"},
        RecoveryCase{"RecoverOffSendsNothing", 1, 0, 1, 0, 0, {"a", "abc", "abc"}, 0, ""},
        RecoveryCase{"NoAlertNoNotice", 3, 0, 1, 0, 1, {"a", "a", "abc"}, 0, ""},
        RecoveryCase{"NothingSentNoNotice", 1, 0, 0, 0, 1, {"a", "abc"}, 0, ""},
        // An unticked host has not come back; with none back nothing is sent.
        RecoveryCase{"UntickedHostIsNotBack", 1, 0, 1, 0, 1, {"a", "abC"}, 2, "b"},
        RecoveryCase{"NoHostBack", 1, 0, 1, 0, 1, {"a", "aBC", "abc"}, 0, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RecoveryTest, StopForgetsThePendingNotice) {
    passes = {QStringLiteral("a")};
    runMonitor();
    ASSERT_TRUE(untilCompleted(1));
    EXPECT_EQ(rig.alerts.mails, (QList<int>{1}));
    EXPECT_TRUE(rig.loop->recoveryPending());
    rig.panel.Reset();
    EXPECT_FALSE(rig.loop->recoveryPending());

    passes << QStringLiteral("abc");
    runMonitor();
    ASSERT_TRUE(untilCompleted(2));
    EXPECT_TRUE(rig.alerts.recoveries.isEmpty());
    rig.panel.Reset();
}

}  // namespace
}  // namespace kox::test
