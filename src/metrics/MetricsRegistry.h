#pragma once

#include "alerts/AlertActions.h"
#include "common/Clock.h"
#include "store/HostFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

namespace kox {

// The monitor's results as metrics, and their text in the exposition format
// 0.0.4 that a scraper reads (text/plain; version=0.0.4):
//
//   probe_success{host,description}              1 or 0 from the host's last check
//   probe_duration_seconds{host,description}     how long that check took
//   korvane_host_last_check_timestamp_seconds{host}
//   korvane_host_failures_total{host}            failed checks since the entry appeared
//   korvane_passes_total                         completed passes
//   korvane_pass_duration_seconds                the last completed pass
//   korvane_failing_passes                       failing passes in a row toward an alert
//   korvane_alerts_total{channel}                alerts raised, by "mail", "pager", "sms"
//   korvane_alert_failures_total{channel}        of them, those not delivered
//   korvane_build_info{version,qt_version}       always 1
//
// Each entry of the host file is a series of its own. A host listed more than
// once keeps its first listing under the plain labels; its later listings
// carry the label listing="2", "3", ... (counted in file order over the whole
// host file, ticked or not), so that every series is distinct and a host
// listed once has the labels anyone would expect. An entry that has not been
// checked yet has no per-host series. An entry whose host, description or
// listing changes between passes starts afresh (its failure count too);
// entries beyond the end of a shorter host file are dropped.
//
// Not thread-safe: fed and read on the thread of the event loop.
class MetricsRegistry {
public:
    MetricsRegistry();

    // The host file the pass read, before its first check.
    void beginPass(const QList<HostEntry> &entries);
    // Entry `index` (from 0) was checked. An index beyond the entries of the
    // last beginPass is ignored.
    void hostChecked(int index, bool failed, Millis duration, const QDateTime &finished);
    void passCompleted(Millis duration);
    using Channel = AlertActions::Channel;
    void alertSent(Channel channel, bool delivered);
    // Where korvane_failing_passes is read at each exposition; 0 without one.
    void setFailingPasses(std::function<qint64()> source) { m_failingPasses = std::move(source); }

    // The whole exposition, with HELP and TYPE lines for every family.
    QByteArray exposition() const;

    // A label value in the format's escaping: backslash, double quote and line
    // feed as \\, \" and \n; the text is UTF-8.
    static QByteArray escapeLabelValue(const QString &value);

private:
    struct Entry {
        QString host;
        QString description;
        int listing = 1;
        // The label sets, escaped once when the entry appears.
        QByteArray hostLabels;   // host="..."[,listing="n"]
        QByteArray probeLabels;  // host="...",description="..."[,listing="n"]
        bool checked = false;
        bool failed = false;
        qint64 durationMs = 0;
        qint64 finishedMs = 0;  // since 1970 UTC
        quint64 failures = 0;
    };
    static void setLabels(Entry &entry);

    QList<Entry> m_entries;
    quint64 m_passes = 0;
    qint64 m_passDurationMs = 0;
    std::array<quint64, 3> m_alerts{};
    std::array<quint64, 3> m_alertFailures{};
    std::function<qint64()> m_failingPasses;
};

}  // namespace kox
