#include "probes/IcmpNotice.h"

#include <QCoreApplication>
#include <QFile>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace kox {

namespace {

// True when the kernel refuses an ICMP socket of this type for lack of
// permission; a socket it grants is closed again at once.
bool refused(int type) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EACCES || errno == EPERM;
}

QString pingGroupRange() {
    QFile file(QStringLiteral("/proc/sys/net/ipv4/ping_group_range"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLatin1(file.readAll()).simplified();
}

}  // namespace

bool IcmpNotice::icmpDenied() {
    return refused(SOCK_DGRAM) && refused(SOCK_RAW);
}

QString IcmpNotice::text(const QString &programPath) {
    const QString range = pingGroupRange();
    const QString rangeNote =
        range.isEmpty() ? QString() : QStringLiteral(" (ping_group_range is ") + range + ")";
    return QStringLiteral("X ICMP echo not allowed: no datagram ICMP sockets for your group") + rangeNote +
           QStringLiteral(
               " and no raw-socket capability for the program. Allow one: "
               "sysctl -w net.ipv4.ping_group_range=\"0 2147483647\", or setcap cap_net_raw+ep ") +
           programPath;
}

QString IcmpNotice::take() {
    if (m_said || !icmpDenied()) {
        return {};
    }
    m_said = true;
    return text(QCoreApplication::applicationFilePath());
}

}  // namespace kox
