#include "support/SmtpTestServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace kox::test {

int closedLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// A free loopback port below 32768, since the settings keep the SMTP port as a
// 16-bit number; tried from a start that differs between parallel tests.
int freeSettingsPort() {
    const int span = 32767 - 20000;
    const int start = static_cast<int>(
        (QCoreApplication::applicationPid() * 7919 + QRandomGenerator::global()->bounded(span)) % span);
    for (int i = 0; i < 200; ++i) {
        const int port = 20000 + (start + i * 61) % span;
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) {
            return port;
        }
    }
    return 0;
}

SmtpTestServer::SmtpTestServer(Options options) : m_options(std::move(options)) {
    startWithRetries();
}

SmtpTestServer::SmtpTestServer() {
    startWithRetries();
}

void SmtpTestServer::startWithRetries() {
    // Another test may take the chosen port between the choice and the bind:
    // a server that exits at once is started again on another port.
    for (int attempt = 0; attempt < 3 && !m_ready; ++attempt) {
        start();
    }
}

void SmtpTestServer::start() {
    m_port = freeSettingsPort();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(KOX_SOURCE_DIR "/tests/support"));
    env.insert(QStringLiteral("KOX_SMTP_OUT"), m_dir.path());
    if (m_options) {
        using Mode = Options::Mode;
        const QString mode = m_options->mode == Mode::Plain      ? QStringLiteral("plain")
                             : m_options->mode == Mode::StartTls ? QStringLiteral("starttls")
                                                                 : QStringLiteral("tls");
        if (!m_options->user.isEmpty()) {
            env.insert(QStringLiteral("KOX_SMTP_LOGIN"), m_options->user + ':' + m_options->password);
        }
        if (m_options->loginInTheClear) {
            env.insert(QStringLiteral("KOX_SMTP_AUTH_PLAIN_TEXT"), QStringLiteral("1"));
        }
        env.insert(QStringLiteral("KOX_SMTP_HOST"), m_options->host);
        if (!m_options->mechanisms.isEmpty()) {
            env.insert(QStringLiteral("KOX_SMTP_MECHANISMS"), m_options->mechanisms);
        }
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QFile::remove(QDir(m_dir.path()).filePath(QStringLiteral("ready")));
        QStringList args{QStringLiteral(KOX_SOURCE_DIR "/tests/support/kox_smtp_server.py"),
                         QString::number(m_port), mode};
        if (m_options->mode != Mode::Plain) {
            args << m_options->certificateFile << m_options->keyFile;
        }
        m_process.start(QStringLiteral("/usr/bin/python3"), args);
    } else {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Debian's interpreter: the one that has aiosmtpd.
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"),
                         QStringLiteral("-l"), QStringLiteral("127.0.0.1:%1").arg(m_port),
                         QStringLiteral("-c"), QStringLiteral("kox_smtp_handler.Handler")});
    }
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("aiosmtpd did not start: ") + m_process.errorString();
        return;
    }
    m_ready = waitUntilListening();
    if (m_ready) {
        return;
    }
    m_error = QStringLiteral("aiosmtpd did not listen on port %1").arg(m_port);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

// Ready once it accepts a connection (or, with options, has said so: a probe
// would show in its log); give up after 10 s.
bool SmtpTestServer::waitUntilListening() {
    const QString readyFile = QDir(m_dir.path()).filePath(QStringLiteral("ready"));
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        if (m_options) {
            if (QFile::exists(readyFile)) {
                return true;
            }
        } else {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_port));
            if (probe.waitForConnected(200)) {
                probe.abort();
                return true;
            }
        }
        QThread::msleep(50);
    }
    return false;
}

SmtpTestServer::~SmtpTestServer() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();  // SIGTERM to its own process id
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
}

QList<QJsonObject> SmtpTestServer::messages() const {
    QList<QJsonObject> out;
    for (int n = 1;; ++n) {
        QFile file(QDir(m_dir.path()).filePath(QStringLiteral("msg-%1.json").arg(n)));
        if (!file.open(QIODevice::ReadOnly)) {
            break;
        }
        out << QJsonDocument::fromJson(file.readAll()).object();
    }
    return out;
}

namespace {
QStringList texts(const QJsonValue &list) {
    QStringList out;
    for (const QJsonValue &v : list.toArray()) {
        out << v.toString();
    }
    return out;
}
}  // namespace

MailIds mailIds(const QJsonObject &message) {
    const QJsonObject headers = message.value(QStringLiteral("headers")).toObject();
    MailIds ids;
    ids.dates = texts(headers.value(QStringLiteral("Date")));
    ids.messageIds = texts(headers.value(QStringLiteral("Message-ID")));
    ids.dateUtc = QDateTime::fromString(headers.value(QStringLiteral("date_utc")).toString(), Qt::ISODate);
    ids.idDefects = texts(headers.value(QStringLiteral("message_id_defects")));
    return ids;
}

QString MailIds::leadingLines() const {
    if (dates.size() != 1 || messageIds.size() != 1) {
        return {};
    }
    return QStringLiteral("Date: ") + dates.first() + QStringLiteral("\r\nMessage-ID: ") +
           messageIds.first() + QStringLiteral("\r\n");
}

QStringList SmtpTestServer::commandLines() const {
    QFile file(QDir(m_dir.path()).filePath(QStringLiteral("commands.log")));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace kox::test
