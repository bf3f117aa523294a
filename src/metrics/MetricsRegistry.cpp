#include "metrics/MetricsRegistry.h"

#include <QHash>
#include <QtGlobal>

namespace kox {

namespace {

constexpr const char *kChannelNames[] = {"mail", "pager", "sms"};

// Milliseconds as decimal seconds, exactly: "12", "0.25", "1704380000.123".
void appendSeconds(QByteArray &out, qint64 ms) {
    if (ms < 0) {
        out += '-';
        ms = -ms;
    }
    out += QByteArray::number(ms / 1000);
    qint64 fraction = ms % 1000;
    if (fraction == 0) {
        return;
    }
    char digits[4] = {char('0' + fraction / 100), char('0' + fraction / 10 % 10), char('0' + fraction % 10),
                      0};
    int length = 3;
    while (digits[length - 1] == '0') {
        --length;
    }
    out += '.';
    out.append(digits, length);
}

void appendFamily(QByteArray &out, const char *name, const char *type, const char *help) {
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
}

void appendSample(QByteArray &out, const char *name, const QByteArray &labels, const QByteArray &value) {
    out += name;
    if (!labels.isEmpty()) {
        out += '{';
        out += labels;
        out += '}';
    }
    out += ' ';
    out += value;
    out += '\n';
}

}  // namespace

MetricsRegistry::MetricsRegistry() = default;

QByteArray MetricsRegistry::escapeLabelValue(const QString &value) {
    const QByteArray utf8 = value.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    return out;
}

void MetricsRegistry::setLabels(Entry &entry) {
    QByteArray listing;
    if (entry.listing > 1) {
        listing = ",listing=\"" + QByteArray::number(entry.listing) + '"';
    }
    const QByteArray host = "host=\"" + escapeLabelValue(entry.host) + '"';
    entry.hostLabels = host + listing;
    entry.probeLabels = host + ",description=\"" + escapeLabelValue(entry.description) + '"' + listing;
}

void MetricsRegistry::beginPass(const QList<HostEntry> &entries) {
    QHash<QString, int> listings;
    listings.reserve(entries.size());
    if (m_entries.size() > entries.size()) {
        m_entries.resize(entries.size());
    }
    m_entries.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const HostEntry &file = entries.at(i);
        const int listing = ++listings[file.Host];
        if (i < m_entries.size()) {
            const Entry &known = m_entries.at(i);
            if (known.host == file.Host && known.description == file.Description &&
                known.listing == listing) {
                continue;
            }
            m_entries[i] = Entry{};
        } else {
            m_entries.append(Entry{});
        }
        Entry &entry = m_entries[i];
        entry.host = file.Host;
        entry.description = file.Description;
        entry.listing = listing;
        setLabels(entry);
    }
}

void MetricsRegistry::hostChecked(int index, bool failed, Millis duration, const QDateTime &finished) {
    if (index < 0 || index >= m_entries.size()) {
        return;
    }
    Entry &entry = m_entries[index];
    entry.checked = true;
    entry.failed = failed;
    entry.durationMs = duration.count();
    entry.finishedMs = finished.toMSecsSinceEpoch();
    if (failed) {
        ++entry.failures;
    }
}

void MetricsRegistry::passCompleted(Millis duration) {
    ++m_passes;
    m_passDurationMs = duration.count();
}

void MetricsRegistry::alertSent(Channel channel, bool delivered) {
    const auto i = static_cast<std::size_t>(channel);
    if (i >= m_alerts.size()) {
        return;
    }
    ++m_alerts[i];
    if (!delivered) {
        ++m_alertFailures[i];
    }
}

QByteArray MetricsRegistry::exposition() const {
    QByteArray out;
    // Four per-host lines of some 60 bytes of labels and values each.
    out.reserve(2048 + m_entries.size() * 4 * 96);

    appendFamily(out, "probe_success", "gauge", "Whether the host's last check succeeded (1) or failed (0).");
    for (const Entry &entry : m_entries) {
        if (entry.checked) {
            appendSample(out, "probe_success", entry.probeLabels, entry.failed ? "0" : "1");
        }
    }
    appendFamily(out, "probe_duration_seconds", "gauge", "How long the host's last check took, in seconds.");
    QByteArray value;
    for (const Entry &entry : m_entries) {
        if (entry.checked) {
            value.clear();
            appendSeconds(value, entry.durationMs);
            appendSample(out, "probe_duration_seconds", entry.probeLabels, value);
        }
    }
    appendFamily(out, "korvane_host_last_check_timestamp_seconds", "gauge",
                 "When the host's last check ended, in seconds since 1970 UTC.");
    for (const Entry &entry : m_entries) {
        if (entry.checked) {
            value.clear();
            appendSeconds(value, entry.finishedMs);
            appendSample(out, "korvane_host_last_check_timestamp_seconds", entry.hostLabels, value);
        }
    }
    appendFamily(out, "korvane_host_failures_total", "counter", "Failed checks of the host.");
    for (const Entry &entry : m_entries) {
        if (entry.checked) {
            appendSample(out, "korvane_host_failures_total", entry.hostLabels,
                         QByteArray::number(entry.failures));
        }
    }

    appendFamily(out, "korvane_passes_total", "counter", "Completed passes over the host file.");
    appendSample(out, "korvane_passes_total", {}, QByteArray::number(m_passes));
    appendFamily(out, "korvane_pass_duration_seconds", "gauge",
                 "How long the last completed pass took, in seconds.");
    value.clear();
    appendSeconds(value, m_passDurationMs);
    appendSample(out, "korvane_pass_duration_seconds", {}, value);
    appendFamily(out, "korvane_failing_passes", "gauge",
                 "Failing passes in a row counted toward the next alert.");
    appendSample(out, "korvane_failing_passes", {},
                 QByteArray::number(m_failingPasses ? m_failingPasses() : 0));

    appendFamily(out, "korvane_alerts_total", "counter", "Alerts raised, by channel.");
    for (std::size_t i = 0; i < m_alerts.size(); ++i) {
        appendSample(out, "korvane_alerts_total", QByteArray("channel=\"") + kChannelNames[i] + '"',
                     QByteArray::number(m_alerts[i]));
    }
    appendFamily(out, "korvane_alert_failures_total", "counter",
                 "Alerts that could not be delivered, by channel.");
    for (std::size_t i = 0; i < m_alertFailures.size(); ++i) {
        appendSample(out, "korvane_alert_failures_total", QByteArray("channel=\"") + kChannelNames[i] + '"',
                     QByteArray::number(m_alertFailures[i]));
    }

    appendFamily(out, "korvane_build_info", "gauge", "The program's version, always 1.");
    appendSample(out, "korvane_build_info",
                 QByteArray("version=\"") + escapeLabelValue(QStringLiteral(KOX_VERSION)) +
                     "\",qt_version=\"" + escapeLabelValue(QString::fromLatin1(qVersion())) + '"',
                 "1");
    return out;
}

}  // namespace kox
