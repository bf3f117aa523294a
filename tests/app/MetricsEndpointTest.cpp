#include "ApplicationFixture.h"

#include "metrics/MetricsServer.h"
#include "setup/gui/FrmSetup.h"
#include "store/IniFile.h"
#include "support/PrometheusServer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>

namespace kox::test {
namespace {

using namespace std::chrono_literals;

quint16 freeLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The desktop program serving its results while "Metrics" names an address.
class MetricsEndpointTest : public ApplicationFixture {
protected:
    QTcpServer answering;  // 127.0.0.1 answers on this port, 127.0.0.2 refuses it
    quint16 metricsPort = freeLoopbackPort();

    void SetUp() override {
        ASSERT_TRUE(answering.listen(QHostAddress::LocalHost, 0));
        writeHosts({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1")});
    }
    void writeSettings(const QString &metrics) {
        QByteArray ini = QStringLiteral("[Setup]\r\nPing=False\r\nLog=True\r\nPortA=%1\r\nPortB=%1\r\n")
                             .arg(answering.serverPort())
                             .toUtf8();
        if (!metrics.isEmpty()) {
            ini += "Metrics=" + metrics.toUtf8() + "\r\n";
        }
        writeFile(QStringLiteral("Korvane.ini"), ini);
    }
    QString status() const { return view->findChild<QLabel *>(QStringLiteral("Text2"))->text(); }
    void runOnce() {
        triggerAction(QStringLiteral("run1"));
        ASSERT_TRUE(runSimUntil(
            clock, [&] { return status() == QStringLiteral("* Test Completed *"); }, 60s, 5ms));
    }
};

// A real Prometheus scrapes the program over loopback: each host's check, the
// host listed twice as its own series, and the target up.
TEST_F(MetricsEndpointTest, PrometheusScrapesEveryHostsLastCheck) {
    writeSettings(QStringLiteral("127.0.0.1:%1").arg(metricsPort));
    start();
    ASSERT_NE(program->metricsServer(), nullptr);
    EXPECT_EQ(program->metricsServer()->port(), metricsPort);
    runOnce();

    PrometheusServer prometheus;
    ASSERT_TRUE(prometheus.start("  - job_name: korvane\n    static_configs:\n      - targets: ['127.0.0.1:" +
                                 QByteArray::number(metricsPort) + "']\n"))
        << prometheus.error().toStdString();
    EXPECT_TRUE(prometheus.waitForSamples(QStringLiteral("up"), {QStringLiteral("job=korvane")},
                                          QStringLiteral("1"), 30s))
        << prometheus.error().toStdString();
    EXPECT_TRUE(prometheus.waitForSamples(
        QStringLiteral("probe_success"),
        {QStringLiteral("host=127.0.0.1,description=about 127.0.0.1,listing=")}, QStringLiteral("1"), 30s));
    EXPECT_TRUE(prometheus.waitForSamples(QStringLiteral("probe_success"), {QStringLiteral("host=127.0.0.2")},
                                          QStringLiteral("0"), 30s));
    EXPECT_TRUE(prometheus.waitForSamples(QStringLiteral("probe_success"),
                                          {QStringLiteral("host=127.0.0.1,listing=2")}, QStringLiteral("1"),
                                          30s));
    EXPECT_TRUE(prometheus.waitForSamples(QStringLiteral("korvane_host_failures_total"),
                                          {QStringLiteral("host=127.0.0.2")}, QStringLiteral("1"), 30s));
    const std::optional<QJsonArray> all = prometheus.query(QStringLiteral("probe_success"));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 3);
    EXPECT_TRUE(prometheus.waitForSamples(QStringLiteral("korvane_passes_total"),
                                          {QStringLiteral("job=korvane")}, QStringLiteral("1"), 30s));
}

// The registry follows the run loop's streak and the alerts it raises, served
// or not: a mail alert that cannot reach its server counts as raised and failed.
TEST_F(MetricsEndpointTest, StreakAndAlertsAreCounted) {
    writeHosts({QStringLiteral("127.0.0.2")});
    writeFile(
        QStringLiteral("Korvane.ini"),
        QStringLiteral("[Setup]\r\nPing=False\r\nLog=False\r\nPortA=%1\r\nPortB=%1\r\nRunInt=1\r\nNTFY=2\r\n"
                       "Email=1\r\nMyName=admin@example.com\r\nSMTPserv=127.0.0.1\r\nSMTPml=%2\r\n")
            .arg(answering.serverPort())
            .arg(freeLoopbackPort())
            .toUtf8());
    start();
    const auto has = [this](const char *line) { return program->metrics().exposition().contains(line); };
    triggerAction(QStringLiteral("RunL"));
    ASSERT_TRUE(runSimUntil(
        clock, [&] { return has("korvane_failing_passes 1\n"); }, 60s, 5ms));
    EXPECT_TRUE(has("korvane_alerts_total{channel=\"mail\"} 0\n"));
    ASSERT_TRUE(runSimUntil(
        clock, [&] { return has("korvane_alert_failures_total{channel=\"mail\"} 1\n"); }, 5min, 10ms));
    EXPECT_TRUE(has("korvane_alerts_total{channel=\"mail\"} 1\n"));
    EXPECT_TRUE(has("korvane_alerts_total{channel=\"pager\"} 0\n"));
    EXPECT_TRUE(has("korvane_failing_passes 0\n"));
    EXPECT_TRUE(has("korvane_passes_total 2\n"));
    EXPECT_TRUE(has("korvane_host_failures_total{host=\"127.0.0.2\"} 2\n"));
}

// Without the key nothing is served and nothing is written; an address that
// cannot be bound is said in the event log and the program goes on.
TEST_F(MetricsEndpointTest, NoAddressServesNoneAndABusyOneIsLogged) {
    writeSettings({});
    start();
    EXPECT_EQ(program->metricsServer(), nullptr);
    runOnce();
    EXPECT_FALSE(IniFile::load(path(QStringLiteral("Korvane.ini")))
                     .value(QStringLiteral("Setup"), QStringLiteral("Metrics")));

    QTcpServer busy;
    ASSERT_TRUE(busy.listen(QHostAddress::LocalHost, 0));
    writeSettings(QStringLiteral("127.0.0.1:%1").arg(busy.serverPort()));
    start();
    EXPECT_EQ(program->metricsServer(), nullptr);
    ASSERT_GE(eventLog().size(), 1);
    bool said = false;
    for (int row = 0; row < eventLog().size(); ++row) {
        said = said || eventLog().at(row).Status.startsWith(
                           QStringLiteral("The metrics cannot be served: 127.0.0.1:%1 cannot be bound: ")
                               .arg(busy.serverPort()));
    }
    EXPECT_TRUE(said);
    runOnce();
}

// The field on Setup's General tab: saved under "Metrics", and the endpoint
// follows it when the dialog is left.
TEST_F(MetricsEndpointTest, SetupsFieldSetsTheAddressServed) {
    writeSettings({});
    start();
    FrmSetup *setup = &program->setup();
    action(QStringLiteral("Setup"))->trigger();
    ASSERT_TRUE(fastForwardUntil(
        clock, [&] { return setup->isVisible(); }, 1min));
    auto *field = setup->findChild<QLineEdit *>(QStringLiteral("txtMetrics"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Serve metrics at"));
    EXPECT_TRUE(field->text().isEmpty());
    field->setText(QStringLiteral(" 127.0.0.1:%1 ").arg(metricsPort));
    setup->findChild<QPushButton *>(QStringLiteral("CMDSave"))->click();
    ASSERT_TRUE(fastForwardUntil(
        clock, [&] { return !dialogs.shown.isEmpty(); }, 1min));
    EXPECT_EQ(IniFile::load(path(QStringLiteral("Korvane.ini")))
                  .value(QStringLiteral("Setup"), QStringLiteral("Metrics")),
              QStringLiteral("127.0.0.1:%1").arg(metricsPort));
    EXPECT_EQ(program->metricsServer(), nullptr) << "served from when the dialog is left";
    setup->findChild<QPushButton *>(QStringLiteral("cmdExit"))->click();
    ASSERT_NE(program->metricsServer(), nullptr);
    EXPECT_EQ(program->metricsServer()->port(), metricsPort);

    // Emptied again: the key stays, empty, and nothing is served.
    action(QStringLiteral("Setup"))->trigger();
    ASSERT_TRUE(fastForwardUntil(
        clock, [&] { return setup->isVisible(); }, 1min));
    field->clear();
    setup->findChild<QPushButton *>(QStringLiteral("CMDSave"))->click();
    setup->findChild<QPushButton *>(QStringLiteral("cmdExit"))->click();
    EXPECT_EQ(program->metricsServer(), nullptr);
    EXPECT_EQ(IniFile::load(path(QStringLiteral("Korvane.ini")))
                  .value(QStringLiteral("Setup"), QStringLiteral("Metrics")),
              QString());
}

}  // namespace
}  // namespace kox::test
