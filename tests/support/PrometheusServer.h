#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <optional>

namespace kox::test {

// A real Prometheus server (/usr/bin/prometheus) of the test's own, on a free
// loopback port with a temporary configuration and storage folder, ended by
// its PID when the fixture goes. Its queries run on the event loop, so a
// program of the same process can be scraped meanwhile.
class PrometheusServer {
public:
    PrometheusServer() = default;
    ~PrometheusServer();
    PrometheusServer(const PrometheusServer &) = delete;
    PrometheusServer &operator=(const PrometheusServer &) = delete;

    // Starts it with `scrapeConfigs`, the entries of scrape_configs as YAML
    // (each "  - job_name: ..." with its lines indented below it), and waits
    // until it is ready. Files the configuration names may be put in folder()
    // first. On failure, error() says why.
    bool start(const QByteArray &scrapeConfigs);
    QString folder() const { return m_dir.path(); }
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }

    // The instant query's result vector, once the server answers; nullopt on
    // failure (error() says why).
    std::optional<QJsonArray> query(const QString &expression,
                                    std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Runs the event loop until `expression` has a sample whose value is
    // `value` for every one of `series` (label sets as "key=value" joined by
    // ","); false when that has not come within `limit`.
    bool waitForSamples(const QString &expression, const QStringList &series, const QString &value,
                        std::chrono::milliseconds limit);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

}  // namespace kox::test
