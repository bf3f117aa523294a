#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

#include <signal.h>

#include <gtest/gtest.h>

namespace kox::test {

// A loopback port free a moment ago.
inline quint16 freeLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The body of GET `path` from a loopback port; empty when nothing answers.
inline QByteArray httpGet(quint16 port, const QByteArray &path) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000)) {
        return {};
    }
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray reply;
    for (int i = 0; i < 100 && socket.state() == QAbstractSocket::ConnectedState; ++i) {
        socket.waitForReadyRead(100);
        reply += socket.readAll();
    }
    reply += socket.readAll();
    const qsizetype body = reply.indexOf("\r\n\r\n");
    return body < 0 ? QByteArray() : reply.mid(body + 4);
}

// The real program as a service runs it: `korvane-ox --headless` on a
// program directory of the test's own, with no display of any kind in its
// environment, its standard output read line by line.
class HeadlessRun {
public:
    HeadlessRun() { EXPECT_TRUE(m_dir.isValid()); }
    ~HeadlessRun() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString dir() const { return m_dir.path(); }

    // Writes a file of the program directory, lines ending in CR LF.
    void write(const QString &name, const QStringList &lines) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QString &line : lines) {
            file.write(line.toUtf8() + "\r\n");
        }
    }
    QByteArray read(const QString &name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void start(QStringList extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"}) {
            env.remove(QString::fromLatin1(name));
        }
        m_process.setProcessEnvironment(env);
        QStringList args{QStringLiteral("--headless"), QStringLiteral("--app-dir"), dir()};
        args += extra;
        m_process.start(QStringLiteral(KOX_PROGRAM), args);
        ASSERT_TRUE(m_process.waitForStarted(10000));
    }

    // Waits until a line of standard output matches `pattern` and returns it;
    // empty after `timeout` or when the program has ended.
    QString waitForLine(const QString &pattern, std::chrono::milliseconds timeout) {
        const QRegularExpression re(pattern);
        QElapsedTimer clock;
        clock.start();
        while (true) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).chopped(1);
                m_lines << line;
                if (re.match(line).hasMatch()) {
                    return line;
                }
            }
            if (clock.elapsed() >= timeout.count() || m_process.state() == QProcess::NotRunning) {
                return {};
            }
            m_process.waitForReadyRead(100);
        }
    }
    const QStringList &lines() const { return m_lines; }

    // Sends `signal` and returns how long the program took to end (-1: it
    // did not within five seconds).
    qint64 signalAndWait(int signal) {
        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(m_process.processId()), signal);
        if (!m_process.waitForFinished(5000)) {
            return -1;
        }
        return clock.elapsed();
    }
    void signal(int signal) { ::kill(static_cast<pid_t>(m_process.processId()), signal); }

    // Runs the program to its end (bounded) and returns its status.
    int runToEnd() {
        if (!m_process.waitForFinished(30000)) {
            return -1;
        }
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    QProcess &process() { return m_process; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QStringList m_lines;
};

}  // namespace kox::test
