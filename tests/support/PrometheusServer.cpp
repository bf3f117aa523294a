#include "PrometheusServer.h"

#include "EventLoop.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>

#include <sys/types.h>
#include <csignal>

namespace kox::test {

namespace {

quint16 freeLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The body of a GET on the event loop, or nullopt after `limit`.
std::optional<QByteArray> fetch(const QUrl &url, std::chrono::milliseconds limit, int *status = nullptr) {
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(int(limit.count()));
    QNetworkReply *reply = manager.get(request);
    const bool done = spinUntil([reply] { return reply->isFinished(); }, limit + std::chrono::seconds(1));
    std::optional<QByteArray> body;
    if (done) {
        if (status) {
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        }
        if (reply->error() == QNetworkReply::NoError) {
            body = reply->readAll();
        }
    }
    reply->abort();
    delete reply;
    return body;
}

}  // namespace

PrometheusServer::~PrometheusServer() {
    if (m_process.state() != QProcess::NotRunning) {
        const qint64 pid = m_process.processId();
        if (pid > 0) {
            ::kill(static_cast<pid_t>(pid), SIGTERM);
        }
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool PrometheusServer::start(const QByteArray &scrapeConfigs) {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    QFile config(m_dir.filePath(QStringLiteral("prometheus.yml")));
    if (!config.open(QIODevice::WriteOnly)) {
        m_error = config.errorString();
        return false;
    }
    config.write(
        "global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n  evaluation_interval: 1s\n"
        "scrape_configs:\n" +
        scrapeConfigs);
    config.close();
    m_port = freeLoopbackPort();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("prometheus.log")));
    m_process.start(QStringLiteral("/usr/bin/prometheus"),
                    {QStringLiteral("--config.file=") + config.fileName(),
                     QStringLiteral("--storage.tsdb.path=") + m_dir.filePath(QStringLiteral("data")),
                     QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(m_port)});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("/usr/bin/prometheus does not start: ") + m_process.errorString();
        return false;
    }
    const QUrl ready(QStringLiteral("http://127.0.0.1:%1/-/ready").arg(m_port));
    const bool up = spinUntil(
        [&] {
            if (m_process.state() == QProcess::NotRunning) {
                return true;
            }
            int status = 0;
            return fetch(ready, std::chrono::milliseconds(500), &status).has_value() && status == 200;
        },
        std::chrono::seconds(30));
    if (!up || m_process.state() == QProcess::NotRunning) {
        QFile log(m_dir.filePath(QStringLiteral("prometheus.log")));
        log.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("Prometheus is not ready: ") + QString::fromUtf8(log.readAll().right(2000));
        return false;
    }
    return true;
}

std::optional<QJsonArray> PrometheusServer::query(const QString &expression,
                                                  std::chrono::milliseconds limit) {
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/api/v1/query?query=").arg(m_port) +
                   QString::fromLatin1(QUrl::toPercentEncoding(expression)));
    const std::optional<QByteArray> body = fetch(url, limit);
    if (!body) {
        m_error = QStringLiteral("the query %1 has no answer").arg(expression);
        return std::nullopt;
    }
    const QJsonObject answer = QJsonDocument::fromJson(*body).object();
    if (answer.value(QStringLiteral("status")).toString() != QLatin1String("success")) {
        m_error = QStringLiteral("the query %1 failed: %2").arg(expression, QString::fromUtf8(*body));
        return std::nullopt;
    }
    return answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("result")).toArray();
}

bool PrometheusServer::waitForSamples(const QString &expression, const QStringList &series,
                                      const QString &value, std::chrono::milliseconds limit) {
    return spinUntil(
        [&] {
            const std::optional<QJsonArray> result = query(expression);
            if (!result) {
                return false;
            }
            for (const QString &wanted : series) {
                bool found = false;
                for (const QJsonValue &sample : *result) {
                    const QJsonObject metric = sample.toObject().value(QStringLiteral("metric")).toObject();
                    bool all = true;
                    for (const QString &pair : wanted.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                        const qsizetype eq = pair.indexOf(QLatin1Char('='));
                        all = all && metric.value(pair.left(eq)).toString() == pair.mid(eq + 1);
                    }
                    const QJsonArray point = sample.toObject().value(QStringLiteral("value")).toArray();
                    if (all && point.size() == 2 && point.at(1).toString() == value) {
                        found = true;
                        break;
                    }
                }
                if (!found) {
                    return false;
                }
            }
            return true;
        },
        limit);
}

}  // namespace kox::test
