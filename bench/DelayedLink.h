#pragma once

// A link that holds every frame a while in each direction, between this
// namespace and a peer's (the kernel here has no delay queue of its own): a
// tap device on each side, joined through a hub of Debian's vde_switch and
// its wirefilter (package vde2), which delays what passes it. Both programs
// read commands from their standard input and end when it ends, so each
// reads a pipe this object holds open: they end with it, and with this
// process. Needs root.
//
//     kox::bench::DelayedLink slow(net, agent.ns(), 10);
//     slow.route(agent.address());   // this namespace reaches the agent through it
//
// The destructor takes the routes back and stops both programs by their PIDs.
// Failures throw std::runtime_error.

#include "support/NetNs.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

extern char **environ;

namespace kox::bench {

class DelayedLink {
public:
    DelayedLink(kox::test::NetNs &net, const QString &peerNs, int delayMs) : m_net(net) {
        if (!m_dir.isValid() || ::pipe2(m_input, O_CLOEXEC) != 0) {
            throw std::runtime_error("DelayedLink: no temporary directory or pipe");
        }
        const QString subnet = net.reserveSubnet();  // 10.77.m.0/24
        const QString prefix = subnet.section(QLatin1Char('.'), 0, 2);
        nearAddress = prefix + QStringLiteral(".1");
        farAddress = prefix + QStringLiteral(".2");
        m_nearTap = QStringLiteral("kx%1d%2a").arg(::getpid()).arg(prefix.section(QLatin1Char('.'), 2));
        m_farTap = QStringLiteral("kx%1d%2b").arg(::getpid()).arg(prefix.section(QLatin1Char('.'), 2));
        const QString hub = m_dir.filePath(QStringLiteral("hub"));

        m_pids.push_back(start({"vde_switch", "--hub", "--tap", m_nearTap, "--sock", hub}));
        waitFor([&] { return QFile::exists(hub + QStringLiteral("/ctl")); }, "the hub does not start");
        m_pids.push_back(start({"ip", "netns", "exec", peerNs, "wirefilter", "-v",
                                hub + QStringLiteral(":tap://") + m_farTap, "-d", QString::number(delayMs)}));
        waitFor(
            [&] {
                return net.exec(peerNs, {"ip", "link", "show", m_farTap}, /*mayFail=*/true)
                    .contains(m_farTap + ':');
            },
            "the delaying filter does not start");
        net.exec(kox::test::NetNs::Self, {"ip", "addr", "add", nearAddress + "/24", "dev", m_nearTap});
        net.exec(kox::test::NetNs::Self, {"ip", "link", "set", m_nearTap, "up"});
        net.exec(peerNs, {"ip", "addr", "add", farAddress + "/24", "dev", m_farTap});
        net.exec(peerNs, {"ip", "link", "set", m_farTap, "up"});
    }

    ~DelayedLink() {
        for (const QString &address : m_routes) {
            m_net.exec(kox::test::NetNs::Self, {"ip", "route", "del", address + "/32"}, /*mayFail=*/true);
        }
        ::close(m_input[1]);  // the end of both programs' input
        for (pid_t pid : m_pids) {
            ::kill(pid, SIGTERM);
        }
        for (pid_t pid : m_pids) {
            stop(pid);
        }
        ::close(m_input[0]);
    }

    DelayedLink(const DelayedLink &) = delete;
    DelayedLink &operator=(const DelayedLink &) = delete;

    // Packets of this namespace to `address` (one of the peer's) go over the delayed link.
    void route(const QString &address) {
        m_net.exec(kox::test::NetNs::Self, {"ip", "route", "add", address + "/32", "via", farAddress});
        m_routes << address;
    }

    QString nearAddress;  // 10.77.m.1, here
    QString farAddress;   // 10.77.m.2, in the peer's namespace

private:
    // Runs argv with the pipe as its standard input and nothing else of ours;
    // the parent-death signal ends it with this process.
    pid_t start(const QStringList &argv) {
        const QStringList full = QStringList{"setpriv", "--pdeathsig", "KILL", "--"} + argv;
        std::vector<QByteArray> store;
        for (const QString &a : full) {
            store.push_back(a.toLocal8Bit());
        }
        std::vector<char *> args;
        for (QByteArray &a : store) {
            args.push_back(a.data());
        }
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, m_input[0], 0);
        // Their words go to a log, which a failure to start shows.
        const QByteArray log = m_dir.filePath(QStringLiteral("log")).toLocal8Bit();
        posix_spawn_file_actions_addopen(&actions, 1, log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            throw std::runtime_error("DelayedLink: cannot start " + argv.join(' ').toStdString());
        }
        return pid;
    }

    static void stop(pid_t pid) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }

    template <typename Ready>
    void waitFor(Ready ready, const char *failure) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!ready()) {
            if (std::chrono::steady_clock::now() > end) {
                QFile log(m_dir.filePath(QStringLiteral("log")));
                log.open(QIODevice::ReadOnly);
                throw std::runtime_error(std::string("DelayedLink: ") + failure + ": " +
                                         log.readAll().toStdString());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    kox::test::NetNs &m_net;
    QTemporaryDir m_dir;
    int m_input[2] = {-1, -1};
    QString m_nearTap, m_farTap;
    QStringList m_routes;
    std::vector<pid_t> m_pids;
};

}  // namespace kox::bench
