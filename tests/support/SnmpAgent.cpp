#include "support/SnmpAgent.h"

#include <QFile>
#include <QProcess>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace kox::test {

namespace {

constexpr int kToolTimeoutMs = 10000;

// The command-line tools with numeric OIDs only: no MIB files read.
QProcessEnvironment toolEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MIBS"), QString());
    env.insert(QStringLiteral("MIBDIRS"), QString());
    return env;
}

}  // namespace

SnmpAgent::SnmpAgent(NetNs &net, const QStringList &extraConfig, std::optional<qint32> cpuValue,
                     quint32 linkSpeed, Transport transport)
    : m_net(net) {
    if (!m_dir.isValid()) {
        throw std::runtime_error("SnmpAgent: no temporary directory");
    }
    m_peer = net.addPeer();
    const bool udp6 = transport == Transport::Udp6;
    if (udp6) {
        net.addIPv6(m_peer);
    }
    m_address = udp6 ? m_peer.address6 : m_peer.address;
    m_second = QStringLiteral("10.77.%1.200").arg(m_peer.link.k);
    net.exec(m_peer.ns, {"ip", "addr", "add", m_second + "/24", "dev", m_peer.link.farIf});

    QStringList config{
        udp6 ? QStringLiteral("agentaddress  udp6:[%1]:161").arg(m_address)
             : QStringLiteral("agentaddress  udp:%1:161").arg(m_address),
        QStringLiteral("view          testview included .1.3.6.1.2.1.1"),
        QStringLiteral("view          testview included .1.3.6.1.2.1.2"),
        QStringLiteral("view          testview included .1.3.6.1.2.1.4.20"),
        QStringLiteral("view          testview included .1.3.6.1.2.1.31.1.1"),
        QStringLiteral("view          testview included .1.3.6.1.4.1.9.2.1.57"),
        QStringLiteral("%1   %2  default -V testview").arg(udp6 ? "rocommunity6" : "rocommunity", Community),
        QStringLiteral("%1       only2csec default %2").arg(udp6 ? "com2sec6" : "com2sec", V2cCommunity),
        QStringLiteral("group         only2cgroup v2c only2csec"),
        QStringLiteral("access        only2cgroup \"\" v2c noauth exact testview none none"),
        QStringLiteral("sysDescr      %1").arg(Description),
        QStringLiteral("override      .1.3.6.1.2.1.2.2.1.5.%1 uinteger %2").arg(LinkIfIndex).arg(linkSpeed),
    };
    if (cpuValue) {
        config << QStringLiteral("override      .%1 integer %2").arg(CpuOid).arg(*cpuValue);
    }
    for (const V3User &user : v3Users()) {
        QString create = QStringLiteral("createUser    ") + user.Name;
        if (user.Level != QLatin1String("noAuthNoPriv")) {
            create += QStringLiteral(" %1 \"%2\"").arg(user.Auth, V3AuthPassword);
        }
        if (user.Level == QLatin1String("authPriv")) {
            create += QStringLiteral(" %1 \"%2\"").arg(user.Priv, V3PrivPassword);
        }
        const char *least = user.Level == QLatin1String("authPriv")     ? "priv"
                            : user.Level == QLatin1String("authNoPriv") ? "auth"
                                                                        : "noauth";
        config << create
               << QStringLiteral("rouser        %1 %2 -V testview").arg(user.Name, QLatin1String(least));
    }
    config += extraConfig;
    const QString confPath = m_dir.filePath(QStringLiteral("snmpd.conf"));
    QFile conf(confPath);
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        conf.write((config.join('\n') + '\n').toUtf8()) < 0) {
        throw std::runtime_error("SnmpAgent: cannot write " + confPath.toStdString());
    }
    conf.close();

    // -C: only this configuration (the system's own limits "public" to the
    // system group); MIBS empty keeps the log free of MIB-parsing noise.
    m_pid = net.spawn(
        m_peer.ns, {"env", "MIBS=", "SNMP_PERSISTENT_DIR=" + m_dir.filePath("state"), "snmpd", "-f", "-C",
                    "-c", confPath, "-Lf", m_dir.filePath("snmpd.log"), "-p", m_dir.filePath("snmpd.pid")});

    // Ready once it answers (about 0.2 s after its start).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (true) {
        QProcess p;
        p.setProcessEnvironment(toolEnvironment());
        p.start(QStringLiteral("snmpget"),
                {"-v1", "-c", Community, "-On", "-t", "0.3", "-r", "0", toolTarget(), "1.3.6.1.2.1.1.1.0"});
        if (!p.waitForStarted(kToolTimeoutMs)) {
            throw std::runtime_error("SnmpAgent: cannot run snmpget (package snmp)");
        }
        p.waitForFinished(kToolTimeoutMs);
        if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
            break;
        }
        if (std::chrono::steady_clock::now() > end) {
            QFile log(m_dir.filePath(QStringLiteral("snmpd.log")));
            log.open(QIODevice::ReadOnly);
            throw std::runtime_error("SnmpAgent: snmpd does not answer: " + log.readAll().toStdString());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

QString SnmpAgent::toolTarget() const {
    return m_address.contains(QLatin1Char(':')) ? QStringLiteral("udp6:[%1]").arg(m_address) : m_address;
}

SnmpAgent::~SnmpAgent() {
    stop();
}

void SnmpAgent::stop() {
    if (m_pid != 0) {
        m_net.stop(std::exchange(m_pid, 0));
    }
}

QString SnmpAgent::tool(const QStringList &argv) const {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setProcessEnvironment(toolEnvironment());
    p.start(argv.first(), argv.mid(1));
    if (!p.waitForStarted(kToolTimeoutMs) || !p.waitForFinished(kToolTimeoutMs) ||
        p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        throw std::runtime_error("SnmpAgent: failed: " + argv.join(' ').toStdString() + ": " +
                                 p.readAllStandardError().toStdString());
    }
    return QString::fromLatin1(p.readAllStandardOutput());
}

namespace {

QStringList oidsOf(const QString &out) {
    QStringList oids;
    for (const QString &line : out.split('\n', Qt::SkipEmptyParts)) {
        QString oid = line.section(' ', 0, 0);
        if (oid.startsWith('.')) {
            oid.remove(0, 1);
        }
        oids << oid;
    }
    return oids;
}

}  // namespace

QList<SnmpAgent::V3User> SnmpAgent::v3Users() {
    QList<V3User> users{
        {QStringLiteral("kxplain"), QStringLiteral("noAuthNoPriv"), {}, {}},
        {QStringLiteral("kxauth"), QStringLiteral("authNoPriv"), QStringLiteral("SHA-224"), {}},
    };
    for (const char *auth : {"MD5", "SHA", "SHA-256", "SHA-512"}) {
        for (const char *priv : {"DES", "AES", "AES-256", "AES-256-C"}) {
            const QString name = QStringLiteral("kx_%1_%2").arg(QLatin1String(auth), QLatin1String(priv));
            users << V3User{name, QStringLiteral("authPriv"), QLatin1String(auth), QLatin1String(priv)};
        }
    }
    users << V3User{QStringLiteral("kx_SHA-384_AES-192"), QStringLiteral("authPriv"),
                    QStringLiteral("SHA-384"), QStringLiteral("AES-192")};
    return users;
}

SnmpAgent::V3User SnmpAgent::v3User(const QString &level) {
    for (const V3User &user : v3Users()) {
        if (user.Level == level) {
            return user;
        }
    }
    throw std::runtime_error("SnmpAgent: no v3 user at " + level.toStdString());
}

QList<QPair<QString, QString>> SnmpAgent::walkV3(const QString &branch, const V3User &user,
                                                 const QString &level) const {
    QStringList argv{"snmpwalk", "-v3", "-l", level, "-u", user.Name};
    if (level != QLatin1String("noAuthNoPriv")) {
        argv << "-a" << user.Auth << "-A" << V3AuthPassword;
    }
    if (level == QLatin1String("authPriv")) {
        argv << "-x" << user.Priv << "-X" << V3PrivPassword;
    }
    argv << "-On"
         << "-Oq"
         << "-Ox"
         << "-Ot"
         << "-t"
         << "2"
         << "-r"
         << "1" << m_peer.address << branch;
    QList<QPair<QString, QString>> objects;
    for (const QString &line : tool(argv).split('\n', Qt::SkipEmptyParts)) {
        // Long hex strings go on over further lines.
        if (!line.startsWith('.') && !objects.isEmpty()) {
            objects.last().second += QString(line).remove(' ').remove('"');
            continue;
        }
        QString oid = line.section(' ', 0, 0);
        QString value = line.section(' ', 1).trimmed();
        if (oid.startsWith('.')) {
            oid.remove(0, 1);
        }
        if (value.startsWith('.')) {
            value.remove(0, 1);
        }
        value.remove(' ');
        value.remove('"');
        objects << qMakePair(oid, value);
    }
    return objects;
}

QStringList SnmpAgent::walkOids(const QString &branch) const {
    return oidsOf(
        tool({"snmpwalk", "-v1", "-c", Community, "-On", "-t", "2", "-r", "1", toolTarget(), branch}));
}

QList<std::pair<QString, QString>> SnmpAgent::walk(const QString &branch) const {
    const QString out = tool({"snmpwalk", "-v1", "-c", Community, "-On", "-Oq", "-Ot", "-t", "2", "-r", "1",
                              toolTarget(), branch});
    QList<std::pair<QString, QString>> objects;
    for (const QString &line : out.split('\n', Qt::SkipEmptyParts)) {
        QString oid = line.section(' ', 0, 0);
        if (oid.startsWith('.')) {
            oid.remove(0, 1);
        }
        objects.append({oid, line.section(' ', 1)});
    }
    return objects;
}

QStringList SnmpAgent::bulkWalkOids(const QString &branch) const {
    return oidsOf(
        tool({"snmpbulkwalk", "-v2c", "-c", Community, "-On", "-t", "2", "-r", "1", toolTarget(), branch}));
}

QList<SnmpAgent::Walked> SnmpAgent::bulkWalk(const QString &branch) const {
    const QString out =
        tool({"snmpbulkwalk", "-v2c", "-c", Community, "-On", "-t", "2", "-r", "1", m_peer.address, branch});
    QList<Walked> walked;
    // ".1.3.6.1.2.1.1.1.0 = STRING: \"text\"", further lines of a long hex
    // string after it.
    for (const QString &line : out.split('\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith('.')) {
            if (walked.isEmpty()) {
                throw std::runtime_error("SnmpAgent: unexpected walk line: " + line.toStdString());
            }
            walked.last().text = (walked.last().text + ' ' + line).simplified();
            continue;
        }
        Walked w;
        w.oid = line.section(QStringLiteral(" = "), 0, 0).mid(1);
        const QString value = line.section(QStringLiteral(" = "), 1);
        if (value == QLatin1String("\"\"")) {
            w.text = value;
        } else {
            w.type = value.section(QStringLiteral(": "), 0, 0);
            w.text = value.section(QStringLiteral(": "), 1).trimmed();
        }
        walked << w;
    }
    return walked;
}

QString SnmpAgent::get(const QString &oid, const QStringList &options) const {
    return tool(QStringList{"snmpget", "-v1", "-c", Community, "-On", "-Oqv"} + options +
                QStringList{"-t", "2", "-r", "1", toolTarget(), oid})
        .trimmed();
}

}  // namespace kox::test
