#include "tools/discover/AddressWalk.h"

#include "common/TextNumbers.h"

#include <QStringList>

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

std::optional<QString> AddressWalk::next() {
    while (m_next <= m_end) {
        const auto address = static_cast<quint32>(m_next++);
        if ((address & 0xff) != 0 || address == m_start) {
            return text(address);
        }
    }
    return std::nullopt;
}

}  // namespace kox
