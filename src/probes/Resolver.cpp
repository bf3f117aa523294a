#include "probes/Resolver.h"

#include "probes/DottedAddress.h"
#include "probes/HostAddress.h"
#include "probes/NeighbourTable.h"
#include "probes/OffThread.h"

#include <QFile>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace kox {

namespace {

constexpr Millis kNeighbourPoll{20};

std::atomic<quint64> forwardQueries{0};

std::atomic<int> familyOrder{static_cast<int>(AddrFamily::V4First)};

// The answer to a forward lookup that needs no query: a literal address
// stands for itself, and a text that can never be a resolvable name fails at
// once. Nothing when the resolver must be asked.
std::optional<std::optional<QHostAddress>> answerWithoutLookup(const QString &name) {
    if (const auto literal = parseAddressLiteral(name)) {
        return literal;
    }
    if (name.isEmpty() || name.contains(QChar(0)) || isReservedInvalidName(name) ||
        name.contains(QLatin1Char('%')) || name.startsWith(QLatin1Char('['))) {
        // An IPv6 literal whose zone names no interface of this host, or
        // bracketed or zoned text that is no address, is no name either.
        return std::optional<QHostAddress>();
    }
    return std::nullopt;
}

// The first address of one family in the resolver's order; blocks until the
// resolver answers.
std::optional<QHostAddress> lookupFamily(const QByteArray &host, int family) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    if (::getaddrinfo(host.constData(), nullptr, &hints, &list) != 0 || !list) {
        return std::nullopt;
    }
    std::optional<QHostAddress> first;
    for (addrinfo *ai = list; ai && !first; ai = ai->ai_next) {
        if (ai->ai_family == family) {
            first = fromSockaddr(ai->ai_addr, ai->ai_addrlen);
        }
    }
    ::freeaddrinfo(list);
    return first;
}

// Forward lookup in the user's family order: the first address of the first
// family that has one. Each family is asked on its own, so with the default
// order a name with an IPv4 address costs the one IPv4 query it always has.
std::optional<QHostAddress> lookupFirstAddress(const QString &name) {
    if (const auto answer = answerWithoutLookup(name)) {
        return *answer;
    }
    forwardQueries.fetch_add(1, std::memory_order_relaxed);
    const QByteArray host = name.toUtf8();
    for (const int family : addressFamilyOrder(currentAddrFamily())) {
        if (family == AF_UNSPEC) {
            break;
        }
        if (auto address = lookupFamily(host, family)) {
            return address;
        }
    }
    return std::nullopt;
}

// Only a real query goes to the pool: a literal address (every ICMP check of
// one) is answered without suspending.
QCoro::Task<std::optional<QHostAddress>> lookupOffThread(QString name) {
    if (const auto answer = answerWithoutLookup(name)) {
        co_return *answer;
    }
    const auto lookup = [name] { return lookupFirstAddress(name); };
    co_return co_await runOffThread<std::optional<QHostAddress>>(lookup);
}

// The neighbour table entry of an address: the hardware address once the entry
// is complete, nothing while it is resolving or has failed.
std::optional<QByteArray> neighbourEntry(quint32 address) {
    QFile file(QStringLiteral("/proc/net/arp"));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QString wanted = AddressText(address);
    file.readLine();  // column titles
    while (!file.atEnd()) {
        const QList<QByteArray> f = file.readLine().simplified().split(' ');
        // IP address, HW type, Flags, HW address, Mask, Device
        if (f.size() < 4 || QString::fromLatin1(f[0]) != wanted) {
            continue;
        }
        bool ok = false;
        const int flags = f[2].toInt(&ok, 16);
        const QByteArray mac = QByteArray::fromHex(QByteArray(f[3]).replace(':', ""));
        constexpr int kComplete = 0x2;
        if (ok && (flags & kComplete) && mac.size() == 6 && mac != QByteArray(6, '\0')) {
            return mac;
        }
    }
    return std::nullopt;
}

// Makes the kernel resolve the address by sending one datagram towards it.
// False when the address cannot be on a link of ours: no route, a route
// through a gateway, or an address of this host.
bool provokeNeighbourLookup(quint32 address) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);  // discard
    to.sin_addr.s_addr = address;
    bool onLink = ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0;
    if (onLink) {
        sockaddr_in local{};
        socklen_t len = sizeof local;
        onLink = ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &len) == 0 &&
                 local.sin_addr.s_addr != address;
    }
    if (onLink) {
        onLink = ::send(fd, "", 0, 0) >= 0;
    }
    ::close(fd);
    if (!onLink) {
        return false;
    }
    // The main routing table tells a gateway route from a link route.
    QFile routes(QStringLiteral("/proc/net/route"));
    if (!routes.open(QIODevice::ReadOnly)) {
        return true;
    }
    routes.readLine();
    int bestPrefix = -1;
    bool viaGateway = false;
    while (!routes.atEnd()) {
        const QList<QByteArray> f = routes.readLine().simplified().split(' ');
        // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
        if (f.size() < 8) {
            continue;
        }
        bool ok1 = false, ok2 = false, ok3 = false;
        const quint32 dest = f[1].toUInt(&ok1, 16);  // stored in network order, printed as host integer
        const quint32 mask = f[7].toUInt(&ok2, 16);
        const int flags = f[3].toInt(&ok3, 16);
        if (!ok1 || !ok2 || !ok3 || (address & mask) != dest) {
            continue;
        }
        const int prefix = __builtin_popcount(mask);
        if (prefix > bestPrefix) {
            bestPrefix = prefix;
            constexpr int kGateway = 0x2;
            viaGateway = flags & kGateway;
        }
    }
    return !viaGateway;
}

// The same for an IPv6 address: the datagram makes the kernel send its
// neighbour solicitation. False when the address cannot be on a link of ours.
bool provokeNeighbourLookup6(const QHostAddress &address) {
    sockaddr_storage to{};
    const socklen_t toLength = toSockaddr(address, 9, to);  // discard
    const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    bool onLink = ::connect(fd, reinterpret_cast<sockaddr *>(&to), toLength) == 0;
    if (onLink) {
        sockaddr_in6 local{};
        socklen_t len = sizeof local;
        const auto *wanted = reinterpret_cast<const sockaddr_in6 *>(&to);
        onLink = ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &len) == 0 &&
                 std::memcmp(&local.sin6_addr, &wanted->sin6_addr, sizeof local.sin6_addr) != 0;
    }
    if (onLink) {
        onLink = ::send(fd, "", 0, 0) >= 0;
    }
    ::close(fd);
    return onLink && ipv6RoutedOnLink(address);
}

QCoro::Task<std::optional<QString>> ipv6MacAddress(Clock &clock, QHostAddress address, QString separator,
                                                   Millis timeout) {
    // Loopback, multicast, unspecified and IPv4-mapped addresses have no
    // IPv6 neighbour entry.
    bool mapped = false;
    address.toIPv4Address(&mapped);
    if (mapped || address.isLoopback() || address.isMulticast() ||
        address == QHostAddress(QHostAddress::AnyIPv6)) {
        co_return std::nullopt;
    }
    if (!provokeNeighbourLookup6(address)) {
        co_return std::nullopt;
    }
    const Deadline deadline(clock, timeout);
    while (true) {
        if (const auto mac = ipv6NeighbourMac(address)) {
            co_return MacText(*mac, separator);
        }
        if (deadline.expired()) {
            co_return std::nullopt;
        }
        co_await clock.sleep(std::min(kNeighbourPoll, deadline.remaining()));
    }
}

}  // namespace

std::array<int, 2> addressFamilyOrder(AddrFamily family) {
    switch (family) {
        case AddrFamily::V6First: return {AF_INET6, AF_INET};
        case AddrFamily::V4Only: return {AF_INET, AF_UNSPEC};
        case AddrFamily::V6Only: return {AF_INET6, AF_UNSPEC};
        case AddrFamily::V4First: break;
    }
    return {AF_INET, AF_INET6};
}

void setAddrFamily(AddrFamily family) {
    familyOrder.store(static_cast<int>(family), std::memory_order_relaxed);
}

AddrFamily currentAddrFamily() {
    return addrFamilyFromSetting(familyOrder.load(std::memory_order_relaxed));
}

QCoro::Task<QString> GetIPFromHostName(QString name) {
    const std::optional<QHostAddress> address = co_await lookupOffThread(name);
    co_return address ? addressText(*address) : QString();
}

QCoro::Task<QString> ResolveHostAddress(QString name) {
    co_return co_await GetIPFromHostName(std::move(name));
}

void lookupHostAddress(const QString &name, QObject *context,
                       std::function<void(std::optional<QHostAddress>)> done) {
    if (const auto answer = answerWithoutLookup(name)) {
        // Still from the event loop, as a query's answer would come.
        QMetaObject::invokeMethod(
            context, [done = std::move(done), address = *answer] { done(address); }, Qt::QueuedConnection);
        return;
    }
    const auto lookup = [name] { return lookupFirstAddress(name); };
    runOffThreadThen(lookup, context, std::move(done));
}

QCoro::Task<QString> GetHostNameFromIP(QString address) {
    std::optional<QHostAddress> a = parseAddressLiteral(address);
    if (!a || *a == QHostAddress(QHostAddress::Broadcast)) {
        co_return QString();
    }
    const QHostAddress value = *a;
    const auto reverseLookup = [value] {
        sockaddr_storage sa{};
        const socklen_t length = toSockaddr(value, 0, sa);
        char host[NI_MAXHOST];
        if (length == 0 || ::getnameinfo(reinterpret_cast<sockaddr *>(&sa), length, host, sizeof host,
                                         nullptr, 0, NI_NAMEREQD) != 0) {
            return QString();
        }
        return QString::fromUtf8(host);
    };
    co_return co_await runOffThread<QString>(reverseLookup);
}

quint64 forwardLookupsAsked() {
    return forwardQueries.load(std::memory_order_relaxed);
}

QString AddressText(quint32 networkOrderAddress) {
    in_addr a{};
    a.s_addr = networkOrderAddress;
    char text[INET_ADDRSTRLEN];
    return QString::fromLatin1(::inet_ntop(AF_INET, &a, text, sizeof text));
}

QCoro::Task<std::optional<QString>> GetMacAddress(Clock &clock, QString address, QString separator,
                                                  Millis timeout) {
    const std::optional<quint32> a = parseDottedAddress(address);
    if (!a) {
        const std::optional<QHostAddress> v6 = parseAddressLiteral(address);
        if (v6 && v6->protocol() == QAbstractSocket::IPv6Protocol) {
            co_return co_await ipv6MacAddress(clock, *v6, std::move(separator), timeout);
        }
    }
    if (!a || *a == 0) {
        co_return std::nullopt;
    }
    const quint32 value = *a;
    const unsigned char first = reinterpret_cast<const unsigned char *>(&value)[0];
    // Loopback, multicast and broadcast addresses have no neighbour entry.
    if (first == 127 || first >= 224) {
        co_return std::nullopt;
    }
    if (!provokeNeighbourLookup(value)) {
        co_return std::nullopt;
    }
    const Deadline deadline(clock, timeout);
    while (true) {
        if (const auto mac = neighbourEntry(value)) {
            co_return MacText(*mac, separator);
        }
        if (deadline.expired()) {
            co_return std::nullopt;
        }
        co_await clock.sleep(std::min(kNeighbourPoll, deadline.remaining()));
    }
}

QString MacText(const QByteArray &bytes, const QString &separator) {
    if (bytes.size() != 6) {
        return QString();
    }
    QStringList pairs;
    for (char b : bytes) {
        pairs << QStringLiteral("%1").arg(static_cast<unsigned char>(b), 2, 16, QLatin1Char('0')).toUpper();
    }
    return pairs.join(separator);
}

}  // namespace kox
