#pragma once

// A real network share for the transfer-rate test: an SSH server of our own on
// 127.0.0.1 (a free port, its own host and client keys, key login only), and
// an SSHFS mount of a directory it exports. Needs root (the server's
// privilege-separation directory), /dev/fuse and the right to mount, as CI
// has. Every step that the system refuses throws std::runtime_error with the
// command and its output, so a missing tool or privilege fails the test.
//
// Teardown: unmounts (which ends the SSHFS client), then stops the server by
// its process id.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kox::test {

class SshfsShare {
public:
    SshfsShare();
    ~SshfsShare();
    SshfsShare(const SshfsShare &) = delete;
    SshfsShare &operator=(const SshfsShare &) = delete;

    // The mounted share, with a closing separator.
    QString mount() const;
    // The exported directory on the server's side, with a closing separator:
    // what is really on the share, past the client's caches.
    QString exported() const;

    // Stops (SIGSTOP) and continues (SIGCONT) the server's session processes,
    // the children of the server this share started: the share then stalls
    // as one whose server hangs, every request on it waiting. The teardown
    // continues a stalled server first.
    void stallServer();
    void resumeServer();

private:
    QString path(const QString &name) const;

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_server;
    bool m_mounted = false;
    bool m_stalled = false;
};

}  // namespace kox::test
