#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kox::test {

// A real SMTP server for a test: Debian's aiosmtpd on a free loopback port,
// with the handler beside this file. Started in the constructor, stopped (by its
// process id) in the destructor.
class SmtpTestServer {
public:
    SmtpTestServer();
    ~SmtpTestServer();

    bool isReady() const { return m_ready; }
    QString startError() const { return m_error; }
    int port() const { return m_port; }

    // The messages stored so far, oldest first: "from", "to", "helo", "content".
    QList<QJsonObject> messages() const;

private:
    void start();

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    bool m_ready = false;
    QString m_error;
};

// A loopback port with nothing listening on it.
int closedLoopbackPort();
// A free loopback port below 32768 (the settings keep ports as 16-bit numbers).
int freeSettingsPort();

}  // namespace kox::test
