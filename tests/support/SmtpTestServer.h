#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace kox::test {

// A real SMTP server for a test: Debian's aiosmtpd on a free loopback port,
// with the handler beside this file. Started in the constructor, stopped (by its
// process id) in the destructor. With options other than the defaults it runs
// kox_smtp_server.py, which adds TLS, logins and a log of the command lines.
class SmtpTestServer {
public:
    struct Options {
        enum class Mode { Plain, StartTls, Tls };
        Mode mode = Mode::Plain;
        QString certificateFile, keyFile;            // the server's, for StartTls and Tls
        QString user, password;                      // a login required before mail; empty: none
        bool loginInTheClear = false;                // AUTH offered without TLS too
        QString mechanisms;                          // offered logins; empty: "PLAIN LOGIN"
        QString host = QStringLiteral("127.0.0.1");  // the loopback address listened on, or "::1"
    };

    SmtpTestServer();
    explicit SmtpTestServer(Options options);
    ~SmtpTestServer();

    bool isReady() const { return m_ready; }
    QString startError() const { return m_error; }
    int port() const { return m_port; }

    // The messages stored so far, oldest first: "from", "to", "helo", "content".
    QList<QJsonObject> messages() const;
    // Every command line the server has read, oldest first (AUTH arguments
    // masked by the server); only with options.
    QStringList commandLines() const;

private:
    void startWithRetries();
    void start();
    bool waitUntilListening();

    std::optional<Options> m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    bool m_ready = false;
    QString m_error;
};

// The "Date" and "Message-ID" headers of a stored message as the server's mail
// parser read them.
struct MailIds {
    QStringList dates;       // every Date value, as sent
    QStringList messageIds;  // every Message-ID value, as sent
    QDateTime dateUtc;       // the first Date as parsed; invalid when it did not parse
    QStringList idDefects;   // what the parser found wrong in the first Message-ID

    // The "Date:" and "Message-ID:" lines the client sends ahead of the other
    // headers, with their values as sent; empty unless there is one of each.
    QString leadingLines() const;
};
MailIds mailIds(const QJsonObject &message);

// A loopback port with nothing listening on it.
int closedLoopbackPort();
// A free loopback port below 32768 (the settings keep ports as 16-bit numbers).
int freeSettingsPort();

}  // namespace kox::test
