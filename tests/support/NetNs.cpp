#include "support/NetNs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

extern char **environ;

namespace kox::test {

namespace {

const char *const kLockDir = "/tmp/korvane-netns";
constexpr int kCommandTimeoutMs = 20000;
// Names are unique within the process across fixtures; the PID makes them
// unique across processes.
std::atomic<int> g_serial{0};

QStringList inNs(const QString &ns, QStringList argv) {
    if (ns.isEmpty()) {
        return argv;
    }
    return QStringList{QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), ns} + argv;
}

QStringList ipIn(const QString &ns, const QStringList &args) {
    QStringList argv{QStringLiteral("ip")};
    if (!ns.isEmpty()) {
        argv << QStringLiteral("-n") << ns;
    }
    return argv + args;
}

// True once the child has ended; it is left for stop() to reap.
bool ended(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

bool interfaceExists(const QString &name) {
    return QFile::exists(QStringLiteral("/sys/class/net/") + name);
}

}  // namespace

NetNs::NetNs() {
    // The safety net for every test address; other processes add it too.
    const QString out = run({"ip", "route", "add", "unreachable", "10.77.0.0/16"}, true);
    if (!out.isEmpty() && !out.contains(QLatin1String("File exists"))) {
        throw std::runtime_error("NetNs: cannot add the safety route: " + out.toStdString());
    }
    removeNamespacesOfDeadProcesses();
}

// A test process killed by a timeout leaves its namespaces behind; their names
// carry its PID, so any process can tell they are orphans.
void NetNs::removeNamespacesOfDeadProcesses() {
    static const QRegularExpression name(QStringLiteral("^kx(\\d+)n\\d+$"));
    const QStringList entries =
        QDir(QStringLiteral("/run/netns")).entryList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        const QRegularExpressionMatch m = name.match(entry);
        if (!m.hasMatch()) {
            continue;
        }
        const auto pid = static_cast<pid_t>(m.captured(1).toLongLong());
        if (pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH) {
            run({"ip", "netns", "del", entry}, true);
        }
    }
}

NetNs::~NetNs() {
    for (qint64 pid : m_pids) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
    }
    if (m_tables.contains(Self)) {
        run({"nft", "delete", "table", "inet", QStringLiteral("kx%1").arg(::getpid())}, true);
    }
    for (const QString &ns : m_namespaces) {
        run({"ip", "netns", "del", ns}, true);
    }
    for (const QString &link : m_hostLinks) {
        if (interfaceExists(link)) {
            run({"ip", "link", "del", link}, true);
        }
    }
    // Namespace deletion finishes asynchronously; the links must be gone before
    // the subnets are handed to the next test.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (const QString &link : m_hostLinks) {
        while (interfaceExists(link) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    for (int k : m_subnets) {
        run({"ip", "route", "flush", "root", QStringLiteral("10.77.%1.0/24").arg(k)}, true);
    }
    for (int fd : m_lockFds) {
        ::close(fd);
    }
}

QString NetNs::run(const QStringList &argv, bool mayFail) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(argv.first(), argv.mid(1));
    if (!p.waitForStarted(kCommandTimeoutMs)) {
        if (mayFail) {
            return QStringLiteral("cannot start");
        }
        throw std::runtime_error("NetNs: cannot start: " + argv.join(' ').toStdString());
    }
    if (!p.waitForFinished(kCommandTimeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        throw std::runtime_error("NetNs: timed out: " + argv.join(' ').toStdString());
    }
    const QString out = QString::fromLocal8Bit(p.readAll()).trimmed();
    if (!mayFail && (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)) {
        throw std::runtime_error("NetNs: failed: " + argv.join(' ').toStdString() + ": " + out.toStdString());
    }
    return out;
}

int NetNs::allocateSubnet() {
    ::mkdir(kLockDir, 0777);
    const int start = static_cast<int>(::getpid() * 7 + g_serial * 13);
    for (int i = 0; i < 254; ++i) {
        const int k = 1 + (start + i) % 254;
        const QByteArray path = QByteArray(kLockDir) + '/' + QByteArray::number(k) + ".lock";
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        // A test process that died without teardown may have left links in
        // this subnet; holding the lock makes them ours to remove.
        const QString subnet = QStringLiteral("10.77.%1.0/24").arg(k);
        const QString stale = run({"ip", "-o", "-4", "addr", "show", "to", subnet}, true);
        for (const QString &line : stale.split('\n', Qt::SkipEmptyParts)) {
            const QStringList words = line.split(' ', Qt::SkipEmptyParts);
            if (words.size() > 1 && words[1].startsWith(QLatin1String("kx"))) {
                run({"ip", "link", "del", words[1].section('@', 0, 0)}, true);
            }
        }
        run({"ip", "route", "flush", "root", subnet}, true);
        m_lockFds.push_back(fd);
        m_subnets.push_back(k);
        return k;
    }
    throw std::runtime_error("NetNs: no free subnet in 10.77.0.0/16");
}

QString NetNs::addNamespace() {
    const QString name = QStringLiteral("kx%1n%2").arg(::getpid()).arg(g_serial++);
    if (QFile::exists(QStringLiteral("/run/netns/") + name)) {
        run({"ip", "netns", "del", name}, true);  // left by a dead process with our PID
    }
    run({"ip", "netns", "add", name}, false);
    m_namespaces << name;
    run(ipIn(name, {"link", "set", "lo", "up"}), false);
    return name;
}

NetNs::Link NetNs::link(const QString &nearNs, const QString &farNs) {
    Link l;
    l.k = allocateSubnet();
    const int id = g_serial++;
    l.nearNs = nearNs;
    l.farNs = farNs;
    l.nearIf = QStringLiteral("kx%1v%2a").arg(::getpid()).arg(id);
    l.farIf = QStringLiteral("kx%1v%2b").arg(::getpid()).arg(id);
    l.nearAddress = QStringLiteral("10.77.%1.1").arg(l.k);
    l.farAddress = QStringLiteral("10.77.%1.2").arg(l.k);
    l.subnet = QStringLiteral("10.77.%1.0/24").arg(l.k);
    for (const QString &name : {l.nearIf, l.farIf}) {
        if (interfaceExists(name)) {
            run({"ip", "link", "del", name}, true);
        }
    }
    // Both ends are created where they live, so the namespace side gets a small
    // interface index (2 next to lo) as on a real host.
    const QString farTarget = farNs.isEmpty() ? QString::number(::getpid()) : farNs;
    run(ipIn(nearNs, {"link", "add", l.nearIf, "type", "veth", "peer", "name", l.farIf, "netns", farTarget}),
        false);
    if (nearNs.isEmpty()) {
        m_hostLinks << l.nearIf;
    }
    if (farNs.isEmpty()) {
        m_hostLinks << l.farIf;
    }
    run(ipIn(nearNs, {"addr", "add", l.nearAddress + "/24", "dev", l.nearIf}), false);
    run(ipIn(farNs, {"addr", "add", l.farAddress + "/24", "dev", l.farIf}), false);
    run(ipIn(nearNs, {"link", "set", l.nearIf, "up"}), false);
    run(ipIn(farNs, {"link", "set", l.farIf, "up"}), false);
    return l;
}

void NetNs::addIPv6(Link &l) {
    // The safety net for every IPv6 test address, as for IPv4.
    const QString out = run({"ip", "-6", "route", "add", "unreachable", "fd77::/16"}, true);
    if (!out.isEmpty() && !out.contains(QLatin1String("File exists"))) {
        throw std::runtime_error("NetNs: cannot add the IPv6 safety route: " + out.toStdString());
    }
    l.nearAddress6 = QStringLiteral("fd77:%1::1").arg(l.k);
    l.farAddress6 = QStringLiteral("fd77:%1::2").arg(l.k);
    run(ipIn(l.nearNs, {"-6", "addr", "add", l.nearAddress6 + "/64", "dev", l.nearIf, "nodad"}), false);
    run(ipIn(l.farNs, {"-6", "addr", "add", l.farAddress6 + "/64", "dev", l.farIf, "nodad"}), false);
}

void NetNs::addIPv6(Peer &p) {
    addIPv6(p.link);
    p.address6 = p.link.farAddress6;
    p.gateway6 = p.link.nearAddress6;
    run(ipIn(p.ns, {"-6", "route", "add", "default", "via", p.gateway6}), false);
}

QString NetNs::reserveSubnet() {
    return QStringLiteral("10.77.%1.0/24").arg(allocateSubnet());
}

NetNs::Peer NetNs::addPeer(const QString &origin) {
    Peer p;
    p.ns = addNamespace();
    p.link = link(origin, p.ns);
    p.address = p.link.farAddress;
    p.gateway = p.link.nearAddress;
    addRoute(p.ns, QStringLiteral("default"), p.gateway);
    return p;
}

NetNs::RouterChain NetNs::addRouterChain(const QString &origin) {
    RouterChain c;
    c.r1 = addPeer(origin);
    c.l1 = c.r1.link;
    c.r2 = addNamespace();
    c.l2 = link(c.r1.ns, c.r2);
    c.targetNs = addNamespace();
    c.l3 = link(c.r2, c.targetNs);
    c.r2Address = c.l2.farAddress;
    c.target = c.l3.farAddress;
    addRoute(origin, c.l2.subnet, c.l1.farAddress);
    addRoute(origin, c.l3.subnet, c.l1.farAddress);
    addRoute(c.r1.ns, c.l3.subnet, c.l2.farAddress);
    addRoute(c.r2, QStringLiteral("default"), c.l2.nearAddress);
    addRoute(c.targetNs, QStringLiteral("default"), c.l3.nearAddress);
    for (const QString &r : {c.r1.ns, c.r2}) {
        sysctl(r, QStringLiteral("net.ipv4.ip_forward"), QStringLiteral("1"));
        sysctl(r, QStringLiteral("net.ipv4.icmp_ratelimit"), QStringLiteral("0"));
    }
    return c;
}

void NetNs::ensureTable(const QString &ns) {
    if (m_tables.contains(ns)) {
        return;
    }
    // In our own namespace the table gets a name of its own, since other test
    // processes share that namespace.
    const QString table = ns.isEmpty() ? QStringLiteral("kx%1").arg(::getpid()) : QStringLiteral("kox");
    run(inNs(ns, {"nft", "add", "table", "inet", table}), false);
    m_tables << ns;
    run(inNs(ns, {"nft", "add", "chain", "inet", table, "input", "{", "type", "filter", "hook", "input",
                  "priority", "0", ";", "policy", "accept", ";", "}"}),
        false);
    run(inNs(ns, {"nft", "add", "chain", "inet", table, "forward", "{", "type", "filter", "hook", "forward",
                  "priority", "0", ";", "policy", "accept", ";", "}"}),
        false);
}

void NetNs::nftRule(const QString &ns, const QString &chain, const QStringList &rule) {
    ensureTable(ns);
    const QString table = ns.isEmpty() ? QStringLiteral("kx%1").arg(::getpid()) : QStringLiteral("kox");
    run(inNs(ns, QStringList{"nft", "add", "rule", "inet", table, chain} + rule), false);
}

void NetNs::makeSilent(const QString &ns) {
    // Neighbour discovery is IPv6's ARP: it still answers, as ARP does.
    nftRule(ns, QStringLiteral("input"),
            {"icmpv6", "type", "{", "nd-neighbor-solicit,", "nd-neighbor-advert", "}", "accept"});
    nftRule(ns, QStringLiteral("input"), {QStringLiteral("drop")});
}

void NetNs::dropTcpPort(const QString &ns, int port) {
    nftRule(ns, QStringLiteral("input"), {"tcp", "dport", QString::number(port), "drop"});
}

void NetNs::countSyns(const QString &ns, int port) {
    ensureTable(ns);
    const QString table = ns.isEmpty() ? QStringLiteral("kx%1").arg(::getpid()) : QStringLiteral("kox");
    const QString counter = QStringLiteral("syn%1").arg(port);
    run(inNs(ns, {"nft", "add", "counter", "inet", table, counter}), false);
    nftRule(ns, QStringLiteral("input"),
            {"tcp", "dport", QString::number(port), "tcp", "flags", "syn", "counter", "name", counter});
}

int NetNs::synsSeen(const QString &ns, int port) {
    const QString table = ns.isEmpty() ? QStringLiteral("kx%1").arg(::getpid()) : QStringLiteral("kox");
    const QString listing =
        run(inNs(ns, {"nft", "list", "counter", "inet", table, QStringLiteral("syn%1").arg(port)}), false);
    const QRegularExpressionMatch packets =
        QRegularExpression(QStringLiteral("packets (\\d+)")).match(listing);
    if (!packets.hasMatch()) {
        throw std::runtime_error("NetNs: no SYN counter in: " + listing.toStdString());
    }
    return packets.captured(1).toInt();
}

void NetNs::addRouteType(const QString &ns, const QString &type, const QString &prefix) {
    run(ipIn(ns, {"route", "add", type, prefix}), false);
}

void NetNs::addRoute(const QString &ns, const QString &prefix, const QString &via) {
    run(ipIn(ns, {"route", "add", prefix, "via", via}), false);
}

void NetNs::sysctl(const QString &ns, const QString &key, const QString &value) {
    run(inNs(ns, {"sysctl", "-q", "-w", key + "=" + value}), false);
}

void NetNs::allowPingSockets(const QString &ns) {
    sysctl(ns, QStringLiteral("net.ipv4.ping_group_range"), QStringLiteral("0 2147483647"));
}

QString NetNs::macOf(const QString &ns, const QString &ifName) {
    return run(inNs(ns, {"cat", "/sys/class/net/" + ifName + "/address"}), false).trimmed();
}

QString NetNs::exec(const QString &ns, const QStringList &argv, bool mayFail) {
    return run(inNs(ns, argv), mayFail);
}

qint64 NetNs::spawn(const QString &ns, const QStringList &argv) {
    // `ip netns exec` and setpriv exec the command themselves, so the PID is the
    // command's. The parent-death signal ends the command with this process
    // even when it is killed before its teardown (a test timeout); it is bound
    // to the spawning thread, the test's main thread.
    const QStringList full = inNs(ns, QStringList{QStringLiteral("setpriv"), QStringLiteral("--pdeathsig"),
                                                  QStringLiteral("KILL"), QStringLiteral("--")} +
                                          argv);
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
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Only the standard streams: an inherited pipe (a death test's) would keep
    // its reader waiting for as long as the process runs.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        throw std::runtime_error("NetNs: cannot spawn: " + full.join(' ').toStdString());
    }
    m_pids.push_back(pid);
    // The death signal holds once setpriv has run: wait (bounded) until the
    // command itself runs, or has ended already.
    const QString cmdline = QStringLiteral("/proc/%1/cmdline").arg(pid);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        QFile f(cmdline);
        if (!f.open(QIODevice::ReadOnly)) {
            break;
        }
        // Empty while an exec is under way, and for a process that has ended.
        const QByteArray program = f.readAll().split('\0').first();
        if (program == argv.first().toLocal8Bit() || (program.isEmpty() && ended(pid))) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pid;
}

void NetNs::stop(qint64 pid) {
    auto it = std::find(m_pids.begin(), m_pids.end(), pid);
    if (it == m_pids.end()) {
        return;  // only processes this fixture started
    }
    m_pids.erase(it);
    const auto p = static_cast<pid_t>(pid);
    ::kill(p, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(p, nullptr, WNOHANG) == p) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(p, SIGKILL);
    ::waitpid(p, nullptr, 0);
}

void NetNs::inNamespace(const QString &ns, const std::function<void()> &fn) {
    if (ns.isEmpty()) {
        fn();
        return;
    }
    const QByteArray own =
        "/proc/self/task/" + QByteArray::number(static_cast<qint64>(::syscall(SYS_gettid))) + "/ns/net";
    const int back = ::open(own.constData(), O_RDONLY | O_CLOEXEC);
    const int target = ::open(("/run/netns/" + ns.toLocal8Bit()).constData(), O_RDONLY | O_CLOEXEC);
    if (back < 0 || target < 0 || ::setns(target, CLONE_NEWNET) != 0) {
        if (back >= 0) {
            ::close(back);
        }
        if (target >= 0) {
            ::close(target);
        }
        throw std::runtime_error("NetNs: cannot enter namespace " + ns.toStdString());
    }
    ::close(target);
    try {
        fn();
    } catch (...) {
        ::setns(back, CLONE_NEWNET);
        ::close(back);
        throw;
    }
    ::setns(back, CLONE_NEWNET);
    ::close(back);
}

}  // namespace kox::test
