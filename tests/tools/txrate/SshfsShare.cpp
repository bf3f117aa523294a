#include "SshfsShare.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <chrono>
#include <stdexcept>
#include <thread>

#include <signal.h>

namespace kox::test {

namespace {

// Runs a command to its end (bounded) and throws when it fails.
void run(const QString &program, const QStringList &arguments, int timeoutMs = 20000) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForStarted(5000) && process.waitForFinished(timeoutMs);
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(2000);
        }
        throw std::runtime_error((program + ' ' + arguments.join(' ') + ": " +
                                  QString::fromLocal8Bit(process.readAll()) + process.errorString())
                                     .toStdString());
    }
}

quint16 freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    return probe.serverPort();
}

bool mounted(const QString &mountPoint) {
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray entry = ' ' + QFile::encodeName(QDir::cleanPath(mountPoint)) + " fuse.sshfs ";
    return mounts.readAll().contains(entry);
}

// Every descendant of `root`, by the parent ids in /proc.
QList<qint64> descendantsOf(qint64 root) {
    QMap<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!isPid || !stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1) {
            children[after[1].toLongLong()].append(pid);
        }
    }
    QList<qint64> found;
    QList<qint64> next{root};
    while (!next.isEmpty() && found.size() < 1000) {
        for (qint64 child : children.value(next.takeFirst())) {
            found.append(child);
            next.append(child);
        }
    }
    return found;
}

}  // namespace

SshfsShare::SshfsShare() {
    if (!m_dir.isValid() || !QDir(m_dir.path()).mkpath(QStringLiteral("export")) ||
        !QDir(m_dir.path()).mkpath(QStringLiteral("mnt"))) {
        throw std::runtime_error("cannot make the share's directories");
    }
    // sshd refuses to start without its privilege-separation directory.
    if (!QDir().mkpath(QStringLiteral("/run/sshd"))) {
        throw std::runtime_error("cannot make /run/sshd");
    }
    for (const char *key : {"host_key", "client_key"}) {
        run(QStringLiteral("ssh-keygen"),
            {"-q", "-t", "ed25519", "-N", "", "-f", path(QString::fromLatin1(key))});
    }
    if (!QFile::copy(path("client_key.pub"), path("authorized_keys"))) {
        throw std::runtime_error("cannot write the authorized keys");
    }

    const quint16 port = freePort();
    QFile config(path("sshd_config"));
    if (!config.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("cannot write sshd_config");
    }
    config.write(QStringLiteral("ListenAddress 127.0.0.1\n"
                                "Port %1\n"
                                "HostKey %2\n"
                                "AuthorizedKeysFile %3\n"
                                "PidFile %4\n"
                                "PermitRootLogin prohibit-password\n"
                                "PasswordAuthentication no\n"
                                "KbdInteractiveAuthentication no\n"
                                "UsePAM no\n"
                                "StrictModes no\n"
                                "Subsystem sftp internal-sftp\n")
                     .arg(port)
                     .arg(path("host_key"), path("authorized_keys"), path("sshd.pid"))
                     .toUtf8());
    config.close();

    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::MergedChannels);
    m_server->start(QStringLiteral("/usr/sbin/sshd"), {"-D", "-e", "-f", path("sshd_config")});
    if (!m_server->waitForStarted(5000)) {
        throw std::runtime_error("sshd does not start: " + m_server->errorString().toStdString());
    }
    // Listening once a connection is taken; at most 5 s.
    bool listening = false;
    for (int attempt = 0; attempt < 50 && !listening; ++attempt) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        listening = probe.waitForConnected(100);
        if (!listening) {
            if (m_server->state() == QProcess::NotRunning) {
                break;
            }
            QThread::msleep(100);
        }
    }
    if (!listening) {
        throw std::runtime_error("sshd does not listen: " +
                                 QString::fromLocal8Bit(m_server->readAll()).toStdString());
    }

    run(QStringLiteral("sshfs"), {"-p", QString::number(port), "-o",
                                  "IdentityFile=" + path("client_key") +
                                      ",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes,"
                                      "LogLevel=ERROR",
                                  "root@127.0.0.1:" + path("export"), path("mnt")});
    m_mounted = mounted(path("mnt"));
    if (!m_mounted) {
        throw std::runtime_error("sshfs reported success but nothing is mounted on " +
                                 path("mnt").toStdString());
    }
}

SshfsShare::~SshfsShare() {
    if (m_stalled) {
        resumeServer();
    }
    if (m_mounted) {
        try {
            run(QStringLiteral("fusermount3"), {"-u", path("mnt")});
        } catch (const std::exception &) {
            // Busy: detached now, gone once the last user lets go.
            QProcess::execute(QStringLiteral("fusermount3"), {"-u", "-z", path("mnt")});
        }
    }
    if (m_server && m_server->state() != QProcess::NotRunning) {
        m_server->terminate();
        if (!m_server->waitForFinished(5000)) {
            m_server->kill();
            m_server->waitForFinished(2000);
        }
    }
}

void SshfsShare::stallServer() {
    const QList<qint64> sessions = descendantsOf(m_server->processId());
    if (sessions.isEmpty()) {
        throw std::runtime_error("the SSH server has no session to stall");
    }
    for (qint64 pid : sessions) {
        ::kill(static_cast<pid_t>(pid), SIGSTOP);
    }
    m_stalled = true;
    // A test that hangs and is killed never runs the teardown: the server
    // goes on by itself after a while, so no process stays stopped for good.
    std::thread([sessions] {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        for (qint64 pid : sessions) {
            ::kill(static_cast<pid_t>(pid), SIGCONT);
        }
    }).detach();
}

void SshfsShare::resumeServer() {
    for (qint64 pid : descendantsOf(m_server->processId())) {
        ::kill(static_cast<pid_t>(pid), SIGCONT);
    }
    m_stalled = false;
}

QString SshfsShare::mount() const {
    return path("mnt") + '/';
}

QString SshfsShare::exported() const {
    return path("export") + '/';
}

QString SshfsShare::path(const QString &name) const {
    return m_dir.filePath(name);
}

}  // namespace kox::test
