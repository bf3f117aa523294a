#include "tools/discover/AddressWalk.h"

#include "common/TextNumbers.h"

#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace kox {

std::optional<quint32> AddressWalk::parse(const QString &text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() < 4) {
        return std::nullopt;
    }
    quint32 address = 0;
    for (int i = 0; i < 4; ++i) {
        const double value = leadingNumber(parts.at(i));
        if (!(value >= 0.0 && value <= 255.0)) {
            return std::nullopt;
        }
        address = (address << 8) | static_cast<quint32>(value);
    }
    return address;
}

QString AddressWalk::text(quint32 address) {
    return QString::number((address >> 24) & 0xff) + QLatin1Char('.') +
           QString::number((address >> 16) & 0xff) + QLatin1Char('.') +
           QString::number((address >> 8) & 0xff) + QLatin1Char('.') + QString::number(address & 0xff);
}

AddressWalk::AddressWalk(quint32 start, quint32 end) : m_start(start), m_next(start), m_end(end) {}

AddressWalk::AddressWalk(const IPv6Bytes &prefix, quint16 first, quint16 last, const QString &zone)
    : m_start(first), m_next(first), m_end(last), m_prefix(prefix), m_zone(zone) {}

std::optional<QString> AddressWalk::next() {
    if (m_prefix) {
        if (m_next > m_end) {
            return std::nullopt;
        }
        IPv6Bytes bytes = *m_prefix;
        bytes[14] = static_cast<quint8>(m_next >> 8);
        bytes[15] = static_cast<quint8>(m_next & 0xff);
        ++m_next;
        char text[INET6_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET6, bytes.data(), text, sizeof text);
        QString address = QString::fromLatin1(text);
        if (!m_zone.isEmpty()) {
            address += QLatin1Char('%') + m_zone;
        }
        return address;
    }
    while (m_next <= m_end) {
        const auto address = static_cast<quint32>(m_next++);
        if ((address & 0xff) != 0 || address == m_start) {
            return text(address);
        }
    }
    return std::nullopt;
}

}  // namespace kox
