#include "metrics/MetricsRegistry.h"

#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace kox::test {
namespace {

QDateTime at(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

QByteArray withoutQtVersion(QByteArray text) {
    return text.replace(QByteArray("qt_version=\"") + qVersion() + '"', "qt_version=\"Q\"");
}

// A small registry: a host listed twice (and a third time with another
// description), label values with every character the format escapes, an
// entry never checked, counts of passes and alerts.
class MetricsRegistryTest : public ::testing::Test {
protected:
    MetricsRegistry registry;
    qint64 streak = 2;

    void SetUp() override {
        registry.setFailingPasses([this] { return streak; });
        registry.beginPass({
            {QStringLiteral("router"), QStringLiteral("Main \"core\" router")},
            {QStringLiteral("a\\b"), QStringLiteral("line one\nline two")},
            {QStringLiteral("router"), QStringLiteral("Main \"core\" router")},
            {QStringLiteral("never"), QStringLiteral("unticked")},
            {QStringLiteral("router"), QStringLiteral("backup path")},
        });
        registry.hostChecked(0, false, Millis{12}, at(1704380000123));
        registry.hostChecked(1, true, Millis{2000}, at(1704380002125));
        registry.hostChecked(2, true, Millis{4005}, at(1704380006130));
        registry.hostChecked(4, false, Millis{0}, at(1704380006200));
        registry.passCompleted(Millis{6150});
        registry.alertSent(MetricsRegistry::Channel::Mail, true);
        registry.alertSent(MetricsRegistry::Channel::Sms, false);
    }
};

TEST_F(MetricsRegistryTest, ExpositionIsTheFormatsTextWithEscapedDistinctSeries) {
    const QByteArray expected =
        "# HELP probe_success Whether the host's last check succeeded (1) or failed (0).\n"
        "# TYPE probe_success gauge\n"
        "probe_success{host=\"router\",description=\"Main \\\"core\\\" router\"} 1\n"
        "probe_success{host=\"a\\\\b\",description=\"line one\\nline two\"} 0\n"
        "probe_success{host=\"router\",description=\"Main \\\"core\\\" router\",listing=\"2\"} 0\n"
        "probe_success{host=\"router\",description=\"backup path\",listing=\"3\"} 1\n"
        "# HELP probe_duration_seconds How long the host's last check took, in seconds.\n"
        "# TYPE probe_duration_seconds gauge\n"
        "probe_duration_seconds{host=\"router\",description=\"Main \\\"core\\\" router\"} 0.012\n"
        "probe_duration_seconds{host=\"a\\\\b\",description=\"line one\\nline two\"} 2\n"
        "probe_duration_seconds{host=\"router\",description=\"Main \\\"core\\\" router\",listing=\"2\"} "
        "4.005\n"
        "probe_duration_seconds{host=\"router\",description=\"backup path\",listing=\"3\"} 0\n"
        "# HELP korvane_host_last_check_timestamp_seconds When the host's last check ended, in seconds since "
        "1970 UTC.\n"
        "# TYPE korvane_host_last_check_timestamp_seconds gauge\n"
        "korvane_host_last_check_timestamp_seconds{host=\"router\"} 1704380000.123\n"
        "korvane_host_last_check_timestamp_seconds{host=\"a\\\\b\"} 1704380002.125\n"
        "korvane_host_last_check_timestamp_seconds{host=\"router\",listing=\"2\"} 1704380006.13\n"
        "korvane_host_last_check_timestamp_seconds{host=\"router\",listing=\"3\"} 1704380006.2\n"
        "# HELP korvane_host_failures_total Failed checks of the host.\n"
        "# TYPE korvane_host_failures_total counter\n"
        "korvane_host_failures_total{host=\"router\"} 0\n"
        "korvane_host_failures_total{host=\"a\\\\b\"} 1\n"
        "korvane_host_failures_total{host=\"router\",listing=\"2\"} 1\n"
        "korvane_host_failures_total{host=\"router\",listing=\"3\"} 0\n"
        "# HELP korvane_passes_total Completed passes over the host file.\n"
        "# TYPE korvane_passes_total counter\n"
        "korvane_passes_total 1\n"
        "# HELP korvane_pass_duration_seconds How long the last completed pass took, in seconds.\n"
        "# TYPE korvane_pass_duration_seconds gauge\n"
        "korvane_pass_duration_seconds 6.15\n"
        "# HELP korvane_failing_passes Failing passes in a row counted toward the next alert.\n"
        "# TYPE korvane_failing_passes gauge\n"
        "korvane_failing_passes 2\n"
        "# HELP korvane_alerts_total Alerts raised, by channel.\n"
        "# TYPE korvane_alerts_total counter\n"
        "korvane_alerts_total{channel=\"mail\"} 1\n"
        "korvane_alerts_total{channel=\"pager\"} 0\n"
        "korvane_alerts_total{channel=\"sms\"} 1\n"
        "# HELP korvane_alert_failures_total Alerts that could not be delivered, by channel.\n"
        "# TYPE korvane_alert_failures_total counter\n"
        "korvane_alert_failures_total{channel=\"mail\"} 0\n"
        "korvane_alert_failures_total{channel=\"pager\"} 0\n"
        "korvane_alert_failures_total{channel=\"sms\"} 1\n"
        "# HELP korvane_build_info The program's version, always 1.\n"
        "# TYPE korvane_build_info gauge\n"
        "korvane_build_info{version=\"" KOX_VERSION "\",qt_version=\"Q\"} 1\n";
    EXPECT_EQ(withoutQtVersion(registry.exposition()).toStdString(), expected.toStdString());
}

// Between passes: an entry whose host or place in the file changes starts
// afresh, one that stays keeps its count, and the entries a shorter file no
// longer has are gone.
TEST_F(MetricsRegistryTest, ChangedEntriesStartAfreshAndDroppedOnesGo) {
    registry.beginPass({
        {QStringLiteral("router"), QStringLiteral("Main \"core\" router")},
        {QStringLiteral("a\\b"), QStringLiteral("line one\nline two")},
        {QStringLiteral("switch"), QStringLiteral("new")},
    });
    registry.hostChecked(1, true, Millis{5}, at(1704380100000));
    registry.hostChecked(3, true, Millis{5}, at(1704380100000));  // beyond the file: ignored
    const QByteArray text = registry.exposition();
    EXPECT_TRUE(text.contains("korvane_host_failures_total{host=\"a\\\\b\"} 2\n")) << text.constData();
    EXPECT_TRUE(text.contains("korvane_host_failures_total{host=\"router\"} 0\n"));
    EXPECT_FALSE(text.contains("host=\"switch\"")) << "not checked yet";
    EXPECT_FALSE(text.contains("listing=")) << text.constData();
}

// The format's own checker accepts what the registry writes.
TEST_F(MetricsRegistryTest, PromtoolAcceptsTheExposition) {
    QProcess promtool;
    promtool.setProcessChannelMode(QProcess::MergedChannels);
    promtool.start(QStringLiteral("/usr/bin/promtool"), {QStringLiteral("check"), QStringLiteral("metrics")});
    ASSERT_TRUE(promtool.waitForStarted(10000)) << promtool.errorString().toStdString();
    promtool.write(registry.exposition());
    promtool.closeWriteChannel();
    ASSERT_TRUE(promtool.waitForFinished(30000));
    const QByteArray output = promtool.readAll();
    EXPECT_EQ(promtool.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.trimmed().isEmpty()) << "no lint findings either: " << output.constData();
}

}  // namespace
}  // namespace kox::test
